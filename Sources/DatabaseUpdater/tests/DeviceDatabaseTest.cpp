/*
 * Opens RootDatabase and ProductDatabase on real SQLite files and checks what they read, what they
 * write and which errors they raise. The root database leads from a product to its file; the
 * product database holds the regions with their versions, texts and key ids. Tables are prepared
 * with SQL, and writes are checked with the sqlite command line after the object is destroyed. The
 * boolean given to the constructors is false where a test writes.
 */
#include "databases/ProductDatabase.h"
#include "databases/RootDatabase.h"
#include "files/FileLayout.h"

#include <Veltor/Nds/Update/Exception.h>

#include "NdsDatabases.h"
#include "NdsFixture.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "CaseName.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::sqliteCli;
using TestSupport::TempDir;

namespace {

const Product kProduct(1, 2, 3);

} // namespace

TEST(RootDatabase, ListsProductsAndFindsTheirDatabase)
{
    NdsFixture fixture;
    RootDatabase root(fixture.rootDatabasePath(), true);
    // The list starts with an unrelated product, so a size of 1 afterwards shows that getProducts
    // replaces the content instead of adding to it.
    std::list<ProductInfo> products{ProductInfo(Product(9, 9, 9), 9, true)};
    root.getProducts(products);
    ASSERT_EQ(products.size(), 1u);
    const ProductInfo& info = products.front();
    EXPECT_EQ(info.getProduct(), NdsFixture::product());
    EXPECT_EQ(info.getProduct().getInternalName(), "EUROPE");
    EXPECT_EQ(info.getProduct().getTypeMask(), 1);
    EXPECT_EQ(info.getProduct().getGroupId(), 7);
    EXPECT_EQ(info.getVersion(), 1);
    EXPECT_FALSE(info.isDirty());
    EXPECT_EQ(root.getProductUri(NdsFixture::product()), "PRODUCT/PRODUCT.NDS");
    EXPECT_THROW(root.getProductUri(Product(1, 2, 4)), Exception::ProductNotFoundError);
}

// Both rows have the key (1, 2, 3) but name different files. Neither can be chosen, so the URI and
// the version lookup fail as for an unknown product.
TEST(RootDatabase, ProductListedTwiceIsNotFound)
{
    TempDir folder;
    TestSupport::makeRootDatabase(folder.file("ROOT.NDS"),
                                  "INSERT INTO productDbTable VALUES (1, 2, 3, 'A', 1, 1, 4, 0, 'A/A.NDS');"
                                  "INSERT INTO productDbTable VALUES (1, 2, 3, 'B', 1, 1, 5, 0, 'B/B.NDS');");
    RootDatabase root(folder.file("ROOT.NDS"), true);
    TestSupport::expectThrow<Exception::ProductNotFoundError>(
        [&] { root.getProductUri(kProduct); },
        [&](const Exception::ProductNotFoundError& error) { EXPECT_EQ(error.getProduct(), kProduct); });
    EXPECT_THROW(root.getProductVersion(kProduct), Exception::ProductNotFoundError);
}

TEST(RootDatabase, VersionBookkeepingWritesNumbers)
{
    NdsFixture fixture;
    {
        RootDatabase root(fixture.rootDatabasePath(), false);
        root.setProductVersion(NdsFixture::product(), 3, true);
        const VersionState state = root.getProductVersion(NdsFixture::product());
        EXPECT_EQ(state.versionId, 3);
        EXPECT_TRUE(state.dirty);
    }
    // The block above has destroyed the database object, so this reads what is stored in the file:
    // version 3 and the dirty mark as 1.
    EXPECT_EQ(sqliteCli(fixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"),
              "3|1\n");
}

TEST(ProductDatabase, RegionVersionsAndBlockVersions)
{
    NdsFixture fixture;
    // makeDatabase also runs SQL on a file that exists already. Here region 2 loses its block
    // versions, and the rows kept under region -1 get the highest version.
    TestSupport::makeDatabase(fixture.productDatabasePath(),
                              "DELETE FROM bBlockCompVersionTable WHERE updateRegionId = 2;"
                              "UPDATE bBlockCompVersionTable SET versionId = 4 "
                              "WHERE updateRegionId = -1;");
    {
        ProductDatabase database(NdsFixture::product(), fixture.productDatabasePath(), false);
        EXPECT_EQ(database.getUpdateRegionIds(), (std::vector<int>{1, 2}));
        // Region 1 has 1, region 2 has no rows left and gives 0, and the call without a region
        // also counts the rows under -1, hence 4.
        EXPECT_EQ(database.getMaxBlockVersion(1), 1);
        EXPECT_EQ(database.getMaxBlockVersion(2), 0);
        EXPECT_EQ(database.getMaxBlockVersion(), 4);
        TestSupport::expectThrow<Exception::UpdateRegionNotFoundError>(
            [&] { database.getUpdateRegionVersion(7); },
            [&](const Exception::UpdateRegionNotFoundError& error) {
                EXPECT_EQ(error.getUpdateRegion(), NdsFixture::region(7));
            });
        database.setUpdateRegionVersion(2, 3, true);
        const VersionState state = database.getUpdateRegionVersion(2);
        EXPECT_EQ(state.versionId, 3);
        EXPECT_TRUE(state.dirty);
        EXPECT_EQ(database.getUpdateRegionVersions().size(), 2u);
    }
    EXPECT_EQ(sqliteCli(fixture.productDatabasePath(),
                        "SELECT versionId, isDirty FROM updateRegionTable WHERE updateRegionId = 2"),
              "3|1\n");
}

TEST(ProductDatabase, KeyIdsMatchTheInstallersDestinationPaths)
{
    TempDir folder;
    // One layout builds both the database path and the expected keys, so the key ids can be looked
    // up with the path an installer writes to.
    const FileLayout layout(folder.file("fetch"), folder.file("root"));
    const std::string path = layout.databasePath("PRODUCT/PRODUCT.NDS");
    // Names are taken relative to the folder of the product database and normalised. The rows with
    // a NULL name or a NULL key id give no entry, C.NDS is listed twice and ends with 7,
    // ./D//d.NDS becomes D/d.NDS, and ../E.NDS and . are dropped because they name no file inside
    // the folder.
    TestSupport::makeProductDatabase(path, "INSERT INTO urBuildingBlockVersionTable VALUES ('sub/A.NDS', 4), "
                                           "('B.NDS', NULL), (NULL, 5), ('C.NDS', 6), ('C.NDS', 7), "
                                           "('./D//d.NDS', 8), ('../E.NDS', 9), ('.', 10);");
    ProductDatabase database(kProduct, path, true);
    // Other spellings of a name find the same destination; names leaving the folder none.
    const std::map<std::string, int> expected{{layout.databasePath("PRODUCT/sub/A.NDS"), 4},
                                              {layout.databasePath("PRODUCT/C.NDS"), 7},
                                              {layout.databasePath("PRODUCT/D/d.NDS"), 8}};
    EXPECT_EQ(database.getEncryptionKeyIds(), expected);
}

// --- region names in the configured language -------------------------------------------------

struct TextCase
{
    const char* name;
    const char* country;
    const char* language;
    // Each entry also ends with a slash and the release date, as in 1:One@V1/d1, and one space
    // separates the entries.
    const char* expected; // "id:name@version" in ascending region id
};

// Builds one product database for the whole suite, which is enough because the cases only read it.
// Each case names a country and a language and lists the texts that result, including those taken
// from the default language.
class RegionTexts : public testing::TestWithParam<TextCase>
{
protected:
    static void SetUpTestSuite()
    {
        // German has a name for region 1, none for region 3 and an empty one for region 4, so each
        // takes another path to its text. Italian has a code but no names at all.
        sFolder = new TempDir;
        // Code 5 is listed first, so that a query matching every language row would pick it.
        TestSupport::makeProductDatabase(
            sFolder->file("PRODUCT.NDS"),
            "INSERT INTO languagetable VALUES (5, 'DEU', 'ger'), (22, 'GBR', 'eng'), (9, 'ITA', 'ita');"
            "INSERT INTO versionTable VALUES (1, 'V1', '2016-01-01');"
            "INSERT INTO updateRegionTable VALUES (1, 1, 0, 'd1'), (3, 1, 0, 'd3'), (4, 1, 0, 'd4'), (6, 99, "
            "0, 'd6');"
            "INSERT INTO updateRegionNameTable VALUES (1, 22, 'One'), (1, 5, 'Eins'), (3, 22, 'Three'), "
            "(4, 22, 'Four'), (4, 5, ''), (6, 22, 'Six'), (6, 5, 'Sechs');");
    }
    static void TearDownTestSuite() { delete sFolder; }

    static TempDir* sFolder;
};

TempDir* RegionTexts::sFolder = nullptr;

TEST_P(RegionTexts, FallBackToTheDefaultLanguage)
{
    const TextCase& c = GetParam();
    ProductDatabase database(kProduct, sFolder->file("PRODUCT.NDS"), true);
    std::map<int, UpdateRegionTexts> texts;
    // Country comes first, then language; both are strings, so a swap would compile and only give
    // the wrong texts.
    database.getUpdateRegionTexts(texts, c.country, c.language);
    std::ostringstream out;
    for (const auto& [id, text] : texts)
        out << (out.tellp() > 0 ? " " : "") << id << ":" << text.regionName << "@" << text.versionName << "/"
            << text.mapDataReleaseDate;
    EXPECT_EQ(out.str(), c.expected) << c.country << "/" << c.language;
}

// Region 6 names a version that versionTable lacks: it never gets texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionTexts,
    testing::Values(
        TextCase{"default language", "GBR", "eng", "1:One@V1/d1 3:Three@V1/d3 4:Four@V1/d4"},
        // found: unnamed regions added, empty names completed from the default language
        TextCase{"found language completed", "DEU", "ger", "1:Eins@V1/d1 3:Three@V1/d3 4:Four@V1/d4"},
        // the country has no row, the language has: its code is used
        TextCase{"language of another country", "AUT", "ger", "1:Eins@V1/d1 3:Three@V1/d3 4:Four@V1/d4"},
        // the language has no row at all: the default language
        TextCase{"unknown language", "FRA", "fre", "1:One@V1/d1 3:Three@V1/d3 4:Four@V1/d4"},
        // a language without any names takes the default language's texts
        TextCase{"language without names", "ITA", "ita", "1:One@V1/d1 3:Three@V1/d3 4:Four@V1/d4"},
        // configuration texts stay SQL text values
        TextCase{"quote in the language", "DEU", "x' OR '1'='1", "1:One@V1/d1 3:Three@V1/d3 4:Four@V1/d4"}),
    TestSupport::CaseName());

// German is requested: region 1 has a German name, while region 2 comes back as the English
// Saxony. The dirty mark set on region 2 must not show up on region 1.
TEST(ProductDatabase, InstalledRegionsCarryTextsVersionsAndDirtyMarks)
{
    NdsFixture fixture;
    TestSupport::makeDatabase(fixture.productDatabasePath(),
                              "UPDATE updateRegionTable SET isDirty = 1 WHERE updateRegionId = 2;");
    ProductDatabase database(NdsFixture::product(), fixture.productDatabasePath(), true);
    std::list<UpdateRegionInfo> regions;
    database.getUpdateRegionInfos(regions, "DEU", "ger");
    ASSERT_EQ(regions.size(), 2u);
    const UpdateRegionInfo& bavaria = regions.front();
    const UpdateRegionInfo& saxony = regions.back();
    EXPECT_EQ(bavaria.getUpdateRegion(), NdsFixture::region(1));
    EXPECT_EQ(bavaria.getUpdateRegion().getRegionName(), "Bayern");
    EXPECT_EQ(bavaria.getUpdateRegion().getMapDataReleaseDate(), "2016-01");
    EXPECT_EQ(bavaria.getVersion().getId(), 1);
    EXPECT_EQ(bavaria.getVersion().getName(), "2016.Q1");
    EXPECT_EQ(bavaria.getVersion().getDateTime(), "2016-01-15 00:00:00");
    EXPECT_FALSE(bavaria.isDirty());
    EXPECT_EQ(saxony.getUpdateRegion().getRegionName(), "Saxony");
    EXPECT_TRUE(saxony.isDirty());
}

// Without name rows a region is still listed. Its name and version name become empty, yet the
// version id 1 survives, as it does not depend on the texts.
TEST(ProductDatabase, RegionWithoutTextsGetsEmptyStrings)
{
    NdsFixture fixture;
    TestSupport::makeDatabase(fixture.productDatabasePath(), "DELETE FROM updateRegionNameTable;");
    ProductDatabase database(NdsFixture::product(), fixture.productDatabasePath(), true);
    std::list<UpdateRegionInfo> regions;
    database.getUpdateRegionInfos(regions, "GBR", "eng");
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions.front().getUpdateRegion().getRegionName(), "");
    EXPECT_EQ(regions.front().getVersion().getName(), "");
    EXPECT_EQ(regions.front().getVersion().getId(), 1);
}
