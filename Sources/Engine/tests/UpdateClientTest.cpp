// The update client adapter: configuration and the fetch-folder probe, the client over the
// database updater, the key provider and the updater's log bridge.
#include "ErrorCapture.h"
#include "RecordingFetchObserver.h"
#include "RecordingLogger.h"
#include "ScopedPublicKey.h"

#include "sources/CChartfixSourceCloud.h"
#include "sources/CChartfixSourceDir.h"
#include "sources/CUpdateClient.h"
#include "sources/CZELKOLogger.h"

#include "FaultInjection.h"
#include "Files.h"
#include "NdsFixture.h"
#include "ServedMirror.h"
#include "TempDir.h"
#include "TestKeys.h"

#include <Chartfix/CKeyProvider.h>
#include <Chartfix/CUpdateClientConfig.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace NChartfix;
using ChartfixTest::ScopedRecordingLogger;
using ChartfixTest::Thrown;
using TestSupport::NdsFixture;

namespace {

// Only the map root and the fetch directory differ between the tests that use this. Constructing
// the config already probes the fetch directory, so a call touches the disk and may create the
// folder.
CUpdateClientConfig ConfigFor(const std::string& aMapRoot, const std::string& aFetchDirectory)
{
    return CUpdateClientConfig(aMapRoot, aFetchDirectory, "/stick", "/stick/packages", "/stick/info/", "eng",
                               "GBR");
}

} // namespace

// --- the fetch folder ----------------------------------------------------------------------------

TEST(UpdateClientConfig, KeepsItsSettings)
{
    TestSupport::TempDir folder;
    // Each of the seven strings is different, so two settings swapped on their way through the
    // constructor would show up below.
    const CUpdateClientConfig config(folder.file("map"), folder.path(), "/stick", "/stick/packages",
                                     "/stick/info/", "ger", "DEU");
    EXPECT_EQ(config.MapRootPath(), folder.file("map"));
    EXPECT_EQ(config.FetchDirectoryPath(), folder.path());
    EXPECT_EQ(config.DiskLocationPath(), "/stick");
    EXPECT_EQ(config.ActionsFilePath(), "/stick/packages");
    EXPECT_EQ(config.CacheFilePath(), "/stick/info/");
    EXPECT_EQ(config.LanguageCode(), "ger");
    EXPECT_EQ(config.CountryCode(), "DEU");
    EXPECT_TRUE(config.IsFetchDirectoryAvailable());
    EXPECT_FALSE(TestSupport::exists(folder.file("testdir"))) << "the probe leaves nothing behind";
}

TEST(UpdateClientConfig, MissingFetchFolderIsCreated)
{
    TestSupport::TempDir folder;
    // Just the last folder is missing here and its parent exists. That is the case in which the
    // probe may create it; with a missing parent it must refuse, as UnusableFetchFolders checks.
    const std::string fetch = folder.file("nds_update_packages");
    EXPECT_TRUE(ConfigFor("", fetch).IsFetchDirectoryAvailable());
    EXPECT_TRUE(std::filesystem::is_directory(fetch));
}

TEST(UpdateClientConfig, LeftoverProbeFolderIsRemovedFirst)
{
    TestSupport::TempDir folder;
    // These are the names the probe itself uses, as an interrupted run would leave them. The probe
    // has to clear them, report the folder as usable and leave no testdir behind.
    TestSupport::writeFile(folder.file("testdir/testfile.txt"), "ABCD");
    EXPECT_TRUE(ConfigFor("", folder.path()).IsFetchDirectoryAvailable());
    EXPECT_FALSE(TestSupport::exists(folder.file("testdir")));
}

TEST(UpdateClientConfig, UnusableFetchFolders)
{
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("file"), "x");
    // Three ways to fail: the parent folder is missing, the path itself is a file, and the parent
    // is a file. The first must not be mended by creating the whole chain.
    for (const std::string& fetch : {folder.file("pulled/nds_update_packages"), folder.file("file"),
                                     folder.file("file/nds_update_packages")}) {
        ScopedRecordingLogger logger;
        const CUpdateClientConfig config = ConfigFor("", fetch);
        EXPECT_FALSE(config.IsFetchDirectoryAvailable()) << fetch;
        EXPECT_TRUE(
            logger->Contains("E CheckDownloadLocationAvailability: Map updates download directory is not "
                             "available (" +
                             fetch + ")"))
            << logger->Dump();
        // A copy has to carry the probe's negative result along, and Create must refuse it with an
        // error that names the folder.
        const CUpdateClientConfig copy = config;
        EXPECT_FALSE(copy.IsFetchDirectoryAvailable());
        EXPECT_EQ(Thrown([&] { CUpdateClient::Create(copy); }),
                  "NoWriteAccessError: Cannot access map update fetch directory: " + fetch);
    }
    EXPECT_FALSE(TestSupport::exists(folder.file("pulled"))) << "a missing stick gets no folders on the host";
}

TEST(UpdateClientConfig, WriteProtectedFetchFolder)
{
    // Root may write regardless of the mode bits, so the expectation could not hold; the fault
    // shim test below covers that case.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    TestSupport::TempDir folder;
    const std::string fetch = folder.file("fetch");
    std::filesystem::create_directory(fetch);
    ::chmod(fetch.c_str(), 0555);
    // Mode 0555 allows listing and entering the folder but not creating anything in it. The folder
    // exists, so the refusal comes from the attempt to write and not from a missing path.
    EXPECT_FALSE(ConfigFor("", fetch).IsFetchDirectoryAvailable());
    ::chmod(fetch.c_str(), 0755);
}

// The same as root, as CI runs: a write-protected stick answers EROFS to every new folder and file
// (the fault shim, where permissions would not bind).
TEST(UpdateClientConfig, WriteProtectedStickAlsoForRoot)
{
    // Outside the child process that runs with the fault shim the test returns at once and counts
    // as passed, so a pass there says nothing about write protection.
    if (!TestSupport::FaultInjection::InChild())
        return;
    TestSupport::TempDir folder;
    const std::string fetch = folder.file("stick/fetch");
    // The first pass has no fetch folder, the second an existing one. It is created before the
    // fault is set up, because the shim would refuse that folder too.
    for (const bool existing : {false, true}) {
        if (existing)
            std::filesystem::create_directories(fetch);
        ScopedRecordingLogger logger;
        // A pointer, so that the config can be built inside the block with the fault and still be
        // used after it.
        std::unique_ptr<CUpdateClientConfig> config;
        {
            // The fault lasts only while the config is constructed. The checks after the block run
            // on a writable folder again, so they pass only if the probe's result was stored at
            // construction and is not worked out anew, by IsFetchDirectoryAvailable or by Create.
            TestSupport::FaultInjection readOnly(
                folder.file("stick"),
                {TestSupport::FaultInjection::EMakeFolder, TestSupport::FaultInjection::EOpenForWriting},
                EROFS);
            config = std::make_unique<CUpdateClientConfig>(ConfigFor("", fetch));
        }
        EXPECT_FALSE(config->IsFetchDirectoryAvailable()) << "existing " << existing;
        EXPECT_TRUE(logger->Contains("Map updates download directory is not available (" + fetch + ")"));
        EXPECT_EQ(Thrown([&] { CUpdateClient::Create(*config); }),
                  "NoWriteAccessError: Cannot access map update fetch directory: " + fetch);
        EXPECT_FALSE(TestSupport::exists(fetch + "/testdir"));
    }
}

// --- the client over the database updater ---------------------------------------------------------

TEST(UpdateClient, FetchesThroughTheEnginesSourceAndChecksWithTheConfiguredKey)
{
    NdsFixture fixture;
    // Set before the client is created and held to the end of the test, so the key is in place
    // whenever a fetched file is checked.
    ChartfixTest::ScopedPublicKey key(TestSupport::TestKeys::shared().publicKeyBase64());
    const CUpdateClientConfig config = ConfigFor(fixture.deviceDir(), fixture.fetchDir());
    // The source and the observer are handed over as plain pointers. Declaring them before the
    // client means they are destroyed after it.
    CChartfixSourceDir source(fixture.mirrorDir());
    ChartfixTest::RecordingFetchObserver progress;
    const auto client = CUpdateClient::Create(config, &source, &progress, nullptr, true);

    // The adapter's names map onto the updater's: the fetch directory becomes the fetch dir and
    // the map root becomes the root dir. The write buffer size is 1024 * 1024 = 1048576.
    const auto& updaterConfig = client->getConfig();
    EXPECT_EQ(updaterConfig.getFetchDir(), fixture.fetchDir());
    EXPECT_EQ(updaterConfig.getRootDir(), fixture.deviceDir());
    EXPECT_EQ(updaterConfig.getIsoLanguageCode(), "eng");
    EXPECT_EQ(updaterConfig.getIsoCountryCode(), "GBR");
    EXPECT_TRUE(updaterConfig.isDeleteAfterInstall());
    EXPECT_TRUE(updaterConfig.isForcePartialUpdates());
    EXPECT_EQ(updaterConfig.getWriteBufferSize(), 1048576u);

    std::list<Veltor::Nds::Update::ProductInfo> products;
    client->getInstalledProducts(products);
    // Fatal, because front() on an empty list is undefined behaviour; the same goes for back() on
    // the versions further down.
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products.front().getProduct(), NdsFixture::product());
    std::list<Veltor::Nds::Update::UpdateRegionInfo> regions;
    client->getInstalledUpdateRegions(NdsFixture::product(), regions);
    EXPECT_EQ(regions.size(), 2u);

    // Fetching the catalog must put it into the fetch folder before the versions are asked for.
    // Two versions are then expected, with version 3 at the end of the list.
    client->fetchCatalog(NdsFixture::product());
    EXPECT_TRUE(TestSupport::exists(fixture.fetchedPath(NdsFixture::catalogRelativePath())));
    std::list<Veltor::Nds::Update::VersionInfo> versions;
    client->getAvailableVersions(NdsFixture::region(1), versions);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions.back().getId(), 3);

    // Fetches a single step for a single region, from version 1 to 2. The update info is asked for
    // afterwards, so it has to reflect the finished fetch.
    client->fetchUpdate(NdsFixture::region(1), 1, 2);
    Veltor::Nds::Update::UpdateInfo info;
    client->getUpdateInfo(NdsFixture::region(1), 1, 2, info);
    EXPECT_TRUE(info.isFetched());
    // The intermediate values are left open. There must be at least one report, which back() needs
    // as well, and the last must be 100.
    EXPECT_FALSE(progress.Progress().empty());
    EXPECT_EQ(progress.Progress().back(), 100);
}

// The same through the update service over HTTP: every fetched file is the service's, byte for byte.
TEST(UpdateClient, FetchesFromTheUpdateService)
{
    NdsFixture fixture;
    // Serves the same mirror folder that the directory source reads, so the files on disk can act
    // as the reference for what came over HTTP.
    TestSupport::ServedMirror served(fixture.mirrorDir());
    ChartfixTest::ScopedPublicKey key(TestSupport::TestKeys::shared().publicKeyBase64());
    CChartfixSourceCloud source(served.sourceUri(), "", "", fixture.fetchDir());
    const auto client = CUpdateClient::Create(ConfigFor(fixture.deviceDir(), fixture.fetchDir()), &source);
    client->fetchCatalog(NdsFixture::product());
    // Unlike the test above, this fetches for the whole product and from version 1 straight to 3.
    client->fetchUpdate(NdsFixture::product(), 1, 3);
    Veltor::Nds::Update::UpdateInfo info;
    client->getUpdateInfo(NdsFixture::product(), 1, 3, info);
    EXPECT_TRUE(info.isFetched());

    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture.fetchDir())) {
        if (!entry.is_regular_file())
            continue;
        // The fetch folder and the mirror share one layout, so the path relative to the first
        // finds the counterpart in the second. A file that exists only in the fetch folder fails
        // the comparison too, unless it is empty.
        const std::string relative = std::filesystem::relative(entry.path(), fixture.fetchDir()).string();
        EXPECT_EQ(TestSupport::readFile(entry.path().string()),
                  TestSupport::readFile(fixture.mirrorDir() + "/" + relative))
            << relative;
        ++compared;
    }
    // Guards against an empty comparison: with nothing fetched the loop would pass without
    // checking a file. At least six files are required.
    EXPECT_GT(compared, 5);
    // Each logged request must carry status 200, so a fetch that first asks for files the service
    // does not have would fail here.
    for (const auto& line : served.server().requestLines())
        EXPECT_NE(line.find(" 200"), std::string::npos) << line;
}

TEST(UpdateClient, AnotherKeyRefusesTheServicesFiles)
{
    NdsFixture fixture;
    TestSupport::TempDir keys;
    // A second key pair, while the mirror's files belong to the shared test keys. The client
    // therefore gets a well-formed public key that does not match them.
    const TestSupport::TestKeys otherKeys(keys.path(), 1024);
    ChartfixTest::ScopedPublicKey key(otherKeys.publicKeyBase64());
    CChartfixSourceDir source(fixture.mirrorDir());
    const auto client = CUpdateClient::Create(ConfigFor(fixture.deviceDir(), fixture.fetchDir()), &source);
    // The refusal is expected from fetchUpdate. The catalog fetch stands outside EXPECT_THROW, so
    // an exception from it would fail the test.
    client->fetchCatalog(NdsFixture::product());
    EXPECT_THROW(client->fetchUpdate(NdsFixture::region(1), 1, 2), Veltor::Nds::Update::Exception);
    Veltor::Nds::Update::UpdateInfo info;
    // The refused update must not count as fetched afterwards, whatever the attempt left in the
    // fetch folder.
    client->getUpdateInfo(NdsFixture::region(1), 1, 2, info);
    EXPECT_FALSE(info.isFetched());
}

// --- the key provider ----------------------------------------------------------------------------

TEST(KeyProvider, PublicKeyComesFromTheDeployment)
{
    ScopedRecordingLogger logger;
    // One provider serves all the checks, so the key has to be looked up at each call; a value
    // cached by the first call would fail the later ones.
    const CKeyProvider provider;
    ::unsetenv("CHARTFIX_PUBLIC_KEY");
    // With neither the variable nor a setter in place the call does not throw; it reports the
    // missing key through the log.
    EXPECT_EQ(provider.getPublicKey(), "") << "no key is built in unless the build is given one";
    EXPECT_TRUE(logger->Contains("E CKeyProvider::getPublicKey: no public key is configured"));

    ::setenv("CHARTFIX_PUBLIC_KEY", "FROMENVIRONMENT", 1);
    EXPECT_EQ(provider.getPublicKey(), "FROMENVIRONMENT");
    {
        ChartfixTest::ScopedPublicKey key("FROMSETTER");
        // A key from the setter wins over the environment. When the scoped key ends, the variable
        // counts again, which the next check outside the block confirms.
        EXPECT_EQ(provider.getPublicKey(), "FROMSETTER");
    }
    EXPECT_EQ(provider.getPublicKey(), "FROMENVIRONMENT");
    ::unsetenv("CHARTFIX_PUBLIC_KEY");
    // Both test keys start with FROM, so a single search covers the two of them.
    EXPECT_FALSE(logger->Contains("FROM")) << "the key itself is never logged";

    EXPECT_EQ(provider.getDatabasePassword(3), "");
    EXPECT_EQ(provider.getDatabasePassword(NdsFixture::region(1)), "");
    EXPECT_EQ(provider.getKeyStoreId(), 0);
    EXPECT_EQ(provider.getKeyStorePath(), "");
    EXPECT_EQ(provider.getKeyStorePassword(), "");
}

// --- the updater's log lines ---------------------------------------------------------------------

TEST(ZelkoLogger, LinesReachTheEngineLogWithTheirLevelsPrefix)
{
    using Veltor::Nds::Update::Log;
    ScopedRecordingLogger logger;
    // The level is global to the updater's log, so it is saved here and put back before the
    // comparison; otherwise later tests would run with debug lines switched on.
    const Log::Level level = Log::getLevel();
    Log::setPrinter(CZELKOLogger::GetInstance());
    // The debug level lets all four kinds of line through to the bridge.
    Log::setLevel(Log::LevelDebug);
    // The parts of one statement arrive as one line: "e" and 1 become "e1".
    Log::error() << "e" << 1;
    Log::warning() << "w";
    Log::info() << "i";
    Log::debug() << "d";
    Log::setLevel(level);
    // Comparing the full list also checks the order and that nothing else was logged. Debug lines
    // carry the prefix T.
    EXPECT_EQ(logger->Lines(),
              (std::vector<std::string>{"E CZELKOLogger::onError: e1", "W CZELKOLogger::onWarning: w",
                                        "I CZELKOLogger::onInfo: i", "T CZELKOLogger::onDebug: d"}));
}
