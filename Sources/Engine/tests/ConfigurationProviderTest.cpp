/*
 * Pins down which answers a configuration provider passes through and which it derives. Before
 * initialisation the getters give empty strings; afterwards the metadata root and the download
 * root serve as prefixes for fixed suffixes, and the other arguments come back as given.
 * Initialising again replaces the values, finalising keeps them, and a reader on another thread
 * sees either the old or the new string. A small helper varies the two roots and fixes the rest.
 */
#include <Chartfix/CChartfixConfigurationProvider.h>

#include <gtest/gtest.h>

#include <thread>

using NChartfix::CChartfixConfigurationProvider;

namespace {

void Initialise(CChartfixConfigurationProvider& aProvider, const std::string& aMetaData,
                const std::string& aDownload)
{
    aProvider.Initialise(aMetaData, aDownload, "/stick", "/stick/info/", "https://service/?key=k", "/ca.pem",
                         "eng", "GBR");
}

} // namespace

TEST(ConfigurationProvider, EmptyBeforeInitialise)
{
    const CChartfixConfigurationProvider provider;
    for (const std::string& value :
         {provider.GetUpdateSourceURI(), provider.GetMetaDataRootPath(), provider.GetMapRootPath(),
          provider.GetDownloadLocationRootPath(), provider.GetDownloadLocationUpdatePackagesRootPath(),
          provider.GetGeneralFilePath(), provider.GetActionsFilePath(), provider.GetCertificatesBundlePath(),
          provider.GetDiskLocation(), provider.GetCacheFilePath(), provider.GetLanguageCode(),
          provider.GetCountryCode()})
        EXPECT_EQ(value, "");
}

TEST(ConfigurationProvider, DerivesEveryPathOfTheStick)
{
    CChartfixConfigurationProvider provider;
    EXPECT_TRUE(provider.Initialise("/stick/VeltorNDSUpdate/meta_data", "/stick/VeltorNDSUpdate/packages",
                                    "/stick", "/stick/VeltorNDSUpdate/packages/downloaded_packages_info/",
                                    "https://service/update?key=k", "/app/Resources/cacert.pem", "ger",
                                    "DEU"));
    EXPECT_EQ(provider.GetMetaDataRootPath(), "/stick/VeltorNDSUpdate/meta_data");
    EXPECT_EQ(provider.GetMapRootPath(), "/stick/VeltorNDSUpdate/meta_data/nds_meta_data");
    EXPECT_EQ(provider.GetGeneralFilePath(), "/stick/VeltorNDSUpdate/meta_data/GENERAL.JSON");
    EXPECT_EQ(provider.GetDownloadLocationRootPath(), "/stick/VeltorNDSUpdate/packages");
    EXPECT_EQ(provider.GetDownloadLocationUpdatePackagesRootPath(),
              "/stick/VeltorNDSUpdate/packages/nds_update_packages");
    // No file name is appended here, unlike the general file's path: the answer is the download
    // root itself.
    EXPECT_EQ(provider.GetActionsFilePath(), "/stick/VeltorNDSUpdate/packages");
    EXPECT_EQ(provider.GetDiskLocation(), "/stick");
    EXPECT_EQ(provider.GetCacheFilePath(), "/stick/VeltorNDSUpdate/packages/downloaded_packages_info/");
    EXPECT_EQ(provider.GetUpdateSourceURI(), "https://service/update?key=k");
    EXPECT_EQ(provider.GetCertificatesBundlePath(), "/app/Resources/cacert.pem");
    EXPECT_EQ(provider.GetLanguageCode(), "ger");
    EXPECT_EQ(provider.GetCountryCode(), "DEU");
    EXPECT_TRUE(provider.Finalise());
    // Finalising does not clear the values, so the paths stay readable afterwards.
    EXPECT_EQ(provider.GetMapRootPath(), "/stick/VeltorNDSUpdate/meta_data/nds_meta_data");
}

TEST(ConfigurationProvider, DerivedPathsArePlainConcatenations)
{
    CChartfixConfigurationProvider provider;
    Initialise(provider, "/m/", "/d/");
    // Nothing normalises the slash: "/m/" plus "/nds_meta_data" gives "/m//nds_meta_data".
    EXPECT_EQ(provider.GetMapRootPath(), "/m//nds_meta_data");
    EXPECT_EQ(provider.GetDownloadLocationUpdatePackagesRootPath(), "/d//nds_update_packages");
    Initialise(provider, "/other", "/d");
    EXPECT_EQ(provider.GetGeneralFilePath(), "/other/GENERAL.JSON");
}

// Getters on one thread while another initialises: each answer is one whole value.
TEST(ConfigurationProvider, GettersRaceWithInitialise)
{
    CChartfixConfigurationProvider provider;
    // Initialised once before the writer starts, or the reader could see the path of an empty
    // provider, which is neither of the two expected values.
    Initialise(provider, "/a", "/d");
    std::thread writer([&provider] {
        // The two roots differ in length and letters, so a mix of old and new would match neither;
        // the long one also exceeds the inline buffer of common std::string implementations, so
        // replacing it touches heap memory.
        for (int i = 0; i < 2000; ++i)
            Initialise(provider, i % 2 ? "/a" : "/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "/d");
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string root = provider.GetMapRootPath();
        EXPECT_TRUE(root == "/a/nds_meta_data" ||
                    root == "/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/nds_meta_data")
            << root;
    }
    writer.join();
}
