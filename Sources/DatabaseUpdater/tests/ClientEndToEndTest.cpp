#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsFixture.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Veltor::Nds::Update;
using TestSupport::MirrorTransaction;
using TestSupport::NdsFixture;

namespace {

std::string sha3(const std::string& path)
{
    return TestSupport::sqliteCli(path, ".sha3sum");
}

std::string cli(const std::string& path, const std::string& sql)
{
    return TestSupport::sqliteCli(path, sql);
}

std::vector<std::string> names(const std::list<VersionInfo>& versions)
{
    std::vector<std::string> result;
    for (const auto& v : versions)
        result.push_back(std::to_string(v.getId()) + " " + v.getName());
    return result;
}

// Folds the product-level 1 -> 2 update into region 1's metadata block, so that installing region 1
// to version 2 is a single run: block 1 executes first, the product database with the metadata last.
bool foldProductLevelIntoRegionOne(MirrorTransaction& t)
{
    if (t.regionId == -1 && t.fromVersion == 1) {
        t.regionId = 1;
        return true;
    }
    return false;
}

// The catalog carries no signature: a hostile service can give the step 2 -> 3 the signature of the
// signed summary of 1 -> 2, serve that summary as 2 -> 3, and the update files of 1 -> 2 from the
// folder of version 2, so that every signature check passes.
void replaySummaryOneToTwoAsTwoToThree(const NdsFixture& fixture)
{
    const std::string mirror = fixture.mirrorDir() + "/";
    std::filesystem::copy_file(mirror + NdsFixture::summaryRelativePath(1, 2),
                               mirror + NdsFixture::summaryRelativePath(2, 3),
                               std::filesystem::copy_options::overwrite_existing);
    TestSupport::makeDatabase(
        mirror + NdsFixture::catalogRelativePath(),
        "UPDATE catalog SET checksum = (SELECT checksum FROM catalog WHERE fromVersionId = 1) "
        "WHERE fromVersionId = 2;");
    const auto versionOne =
        std::filesystem::path(mirror + NdsFixture::resourceRelativePath(1, "")).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(versionOne))
        std::filesystem::copy_file(
            entry.path(), mirror + NdsFixture::resourceRelativePath(2, entry.path().filename().string()),
            std::filesystem::copy_options::overwrite_existing);
}

// Every file and folder below a folder with the MD5 of each file, by the md5sum tool.
std::string contentOf(const std::string& folder)
{
    std::string listing;
    TestSupport::run("cd " + TestSupport::shellQuote(folder) + " && find . -exec md5sum {} + 2>&1 | sort",
                     &listing);
    return listing;
}

} // namespace

// The whole road through the facade: list, fetch the catalog, choose, size, fetch, install a
// region, install the product, delete, trim.
TEST(ClientEndToEnd, UpdatesAStickFromVersionOneToThree)
{
    NdsFixture fixture;
    const Client client(fixture.config());
    const Product product = NdsFixture::product();

    std::list<ProductInfo> products;
    client.getInstalledProducts(products);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products.front().getProduct(), product);
    EXPECT_EQ(products.front().getProduct().getInternalName(), "EUROPE");
    EXPECT_EQ(products.front().getVersion(), 1);
    EXPECT_FALSE(products.front().isDirty());

    std::list<UpdateRegionInfo> regions;
    client.getInstalledUpdateRegions(product, regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions.front().getUpdateRegion().getRegionName(), "Bavaria");
    EXPECT_EQ(regions.back().getVersion().getName(), "2016.Q1");

    client.fetchCatalog(product);
    std::list<VersionInfo> versions;
    client.getAvailableVersions(product, versions);
    EXPECT_EQ(names(versions), (std::vector<std::string>{"2 2016.Q2", "3 2016.Q3"}));

    UpdateInfo info;
    client.getUpdateInfo(product, 3, info);
    EXPECT_FALSE(info.isFetched());
    EXPECT_EQ(info.getFetchedDataSize(), 0u);
    EXPECT_TRUE(info.isPartial());
    EXPECT_GT(info.getNumOperations(), 0u);

    // One region first: its row moves on, the product stays dirty until the whole product is done.
    const std::string blockBefore = fixture.deviceDir() + "/../block-before.NDS";
    TestSupport::writeFile(blockBefore, TestSupport::readFile(fixture.blockDatabasePath(1)));
    client.fetchUpdate(NdsFixture::region(1), 2);
    client.installUpdate(NdsFixture::region(1), 2);
    EXPECT_EQ(cli(fixture.productDatabasePath(),
                  "SELECT updateRegionId, versionId, isDirty FROM updateRegionTable ORDER BY 1"),
              "1|2|0\n2|1|0\n");
    EXPECT_EQ(cli(fixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "1|1\n");

    // The block database equals the same SQL applied by the sqlite3 tool.
    const std::string sql = fixture.fetchedPath(NdsFixture::resourceRelativePath(1, "R1_BB1.SQL"));
    ASSERT_EQ(TestSupport::run("(echo 'BEGIN;'; cat " + TestSupport::shellQuote(sql) +
                               "; echo 'COMMIT;') | sqlite3 " + TestSupport::shellQuote(blockBefore)),
              0);
    EXPECT_EQ(sha3(fixture.blockDatabasePath(1)), sha3(blockBefore));

    client.fetchUpdate(product, 3);
    client.getUpdateInfo(product, 3, info);
    EXPECT_TRUE(info.isFetched());
    EXPECT_EQ(info.getFetchedDataSize(), info.getDataSize());
    client.installUpdate(product, 3);
    EXPECT_EQ(cli(fixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "3|0\n");
    EXPECT_EQ(cli(fixture.productDatabasePath(), "SELECT DISTINCT versionId, isDirty FROM updateRegionTable"),
              "3|0\n");
    EXPECT_EQ(cli(fixture.blockDatabasePath(2), "SELECT name FROM roadTable WHERE id = 3"), "Bypass\n");
    EXPECT_FALSE(TestSupport::exists(fixture.deviceDir() + "/PRODUCT/R2/OBSOLETE.NDS"));

    // Withdraw the fetched files of 2 -> 3, then trim: the catalog no longer offers that step.
    client.deleteUpdate(product, 2, 3);
    const std::string summary = fixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3));
    EXPECT_TRUE(TestSupport::exists(summary));
    EXPECT_FALSE(TestSupport::exists(fixture.fetchedPath(NdsFixture::resourceRelativePath(2, "R1_BB1.NDS"))));
    client.trimCatalog(product);
    const std::string catalog = fixture.fetchedPath(NdsFixture::catalogRelativePath());
    EXPECT_EQ(cli(catalog, "SELECT DISTINCT isAvailable FROM statistics WHERE fromVersionId = 2"), "0\n");
    EXPECT_EQ(cli(catalog, "SELECT DISTINCT isAvailable FROM statistics WHERE fromVersionId = 1"), "1\n");
}

TEST(ClientEndToEnd, FailureWhileExecutingChangesNothing)
{
    NdsFixture fixture([](MirrorTransaction& t) {
        foldProductLevelIntoRegionOne(t);
        if (t.sourceUri == "R1_BB1.SQL" && t.fromVersion == 1)
            t.content += "INSERT INTO noSuchTable VALUES (1);\n";
    });
    const Client client(fixture.config());
    const std::string block = sha3(fixture.blockDatabasePath(1));
    const std::string productDb = sha3(fixture.productDatabasePath());
    const std::string root = sha3(fixture.rootDatabasePath());
    client.fetchCatalog(NdsFixture::product());
    client.fetchUpdate(NdsFixture::region(1), 2);

    EXPECT_THROW(client.installUpdate(NdsFixture::region(1), 2), Exception::DatabaseError);
    EXPECT_EQ(sha3(fixture.blockDatabasePath(1)), block);
    EXPECT_EQ(sha3(fixture.productDatabasePath()), productDb);
    EXPECT_EQ(sha3(fixture.rootDatabasePath()), root);
}

TEST(ClientEndToEnd, FailureWhileCommittingLeavesTheMarks)
{
    NdsFixture fixture([](MirrorTransaction& t) {
        foldProductLevelIntoRegionOne(t);
        if (t.sourceUri == "R1_META.SQL" && t.fromVersion == 1)
            t.content += "INSERT INTO noSuchTable VALUES (1);\n";
    });
    const Client client(fixture.config());
    const std::string block = sha3(fixture.blockDatabasePath(1));
    client.fetchCatalog(NdsFixture::product());
    client.fetchUpdate(NdsFixture::region(1), 2);

    EXPECT_THROW(client.installUpdate(NdsFixture::region(1), 2), Exception::DatabaseError);
    EXPECT_EQ(sha3(fixture.blockDatabasePath(1)), block);
    EXPECT_EQ(cli(fixture.productDatabasePath(), "SELECT count(*) FROM versionTable WHERE versionId = 2"),
              "0\n");
    EXPECT_EQ(cli(fixture.productDatabasePath(),
                  "SELECT updateRegionId, versionId, isDirty FROM updateRegionTable ORDER BY 1"),
              "1|1|1\n2|1|0\n");
    EXPECT_EQ(cli(fixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "1|1\n");

    // A dirty region can still be planned: the marks name the version its blocks really have.
    std::list<ProductInfo> products;
    client.getInstalledProducts(products);
    EXPECT_TRUE(products.front().isDirty());
}

// The metadata block's last transaction replaces a whole file, so the product database's update is
// not the last operation of its run; the installer's own marks on that database must not wait for it.
TEST(ClientEndToEnd, RunEndingWithAPartialUpdateInstalls)
{
    MirrorTransaction notes;
    notes.fromVersion = 2;
    notes.toVersion = 3;
    notes.regionId = 2;
    notes.blockId = -1;
    notes.sourceUri = "R2_NOTES.TXT";
    notes.content = "release notes";
    notes.destinationUri = "PRODUCT/R2/NOTES.TXT";
    notes.transactionType = 0;
    // The same database named in other spellings must still be recognised as the installer's own.
    for (const char* productDatabase : {"PRODUCT/PRODUCT.NDS", "./PRODUCT//PRODUCT.NDS"}) {
        SCOPED_TRACE(productDatabase);
        NdsFixture fixture(
            [productDatabase](MirrorTransaction& t) {
                if (t.destinationUri == "PRODUCT/PRODUCT.NDS")
                    t.destinationUri = productDatabase;
            },
            {notes});
        const Client client(fixture.config());
        client.fetchCatalog(NdsFixture::product());
        client.fetchUpdate(NdsFixture::product(), 3);
        client.installUpdate(NdsFixture::product(), 3);
        EXPECT_EQ(TestSupport::readFile(fixture.deviceDir() + "/PRODUCT/R2/NOTES.TXT"), "release notes");
        EXPECT_EQ(cli(fixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "3|0\n");
    }
}

// In move mode a run killed after a partial update's execute has moved the fetched file to
// "<destination>.part", or, after that operation's commit, over the destination, while the rest of
// the run is not committed. The retried installation must find the file again instead of asking
// for a new fetch.
TEST(ClientEndToEnd, MoveModeRetryAfterAKillFindsTheFetchedFile)
{
    const struct
    {
        const char* name;
        bool alreadyRenamed;
    } cases[] = {{"fetched file left as .part", false}, {"fetched file already over the destination", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NdsFixture fixture;
        ClientConfig config = fixture.config();
        config.setMovePartialUpdates(true);
        const Client client(config);
        client.fetchCatalog(NdsFixture::product());
        client.fetchUpdate(NdsFixture::region(1), 3);
        client.installUpdate(NdsFixture::region(1), 2);

        // The state the killed 2 -> 3 run of region 1 leaves: marks written, metadata not committed.
        const std::string fetched = fixture.fetchedPath(NdsFixture::resourceRelativePath(2, "R1_BB1.NDS"));
        const std::string block = fixture.blockDatabasePath(1);
        const std::string content = TestSupport::readFile(fetched);
        std::filesystem::rename(fetched, c.alreadyRenamed ? block : block + ".part");
        cli(fixture.productDatabasePath(),
            "UPDATE updateRegionTable SET isDirty = 1 WHERE updateRegionId = 1");

        EXPECT_NO_THROW(client.installUpdate(NdsFixture::region(1), 3));
        EXPECT_EQ(TestSupport::readFile(block), content);
        EXPECT_FALSE(TestSupport::exists(block + ".part"));
        EXPECT_EQ(cli(fixture.productDatabasePath(),
                      "SELECT versionId, isDirty FROM updateRegionTable WHERE updateRegionId = 1"),
                  "3|0\n");
    }
}

TEST(ClientEndToEnd, SummaryReplayedAsAnotherStepIsRefused)
{
    {
        NdsFixture fixture;
        replaySummaryOneToTwoAsTwoToThree(fixture);
        const Client client(fixture.config());
        client.fetchCatalog(NdsFixture::product());
        EXPECT_THROW(client.fetchUpdate(NdsFixture::product(), 3), Exception::SanityError);
        EXPECT_FALSE(TestSupport::exists(fixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3))));
    }
    {
        // Already on the stick: neither counted as fetched nor installed.
        NdsFixture fixture;
        replaySummaryOneToTwoAsTwoToThree(fixture);
        fixture.prefetch();
        const Client client(fixture.config());
        const std::string root = sha3(fixture.rootDatabasePath());
        UpdateInfo info;
        EXPECT_THROW(client.getUpdateInfo(NdsFixture::product(), 3, info), Exception::SanityError);
        EXPECT_THROW(client.installUpdate(NdsFixture::product(), 3), Exception::SanityError);
        EXPECT_EQ(sha3(fixture.rootDatabasePath()), root);
    }
}

// A hostile name in the last run of a plan must stop the installation before its first run.
TEST(ClientEndToEnd, HostileDestinationIsRefusedBeforeTheFirstRun)
{
    NdsFixture fixture([](MirrorTransaction& t) {
        if (t.sourceUri == "R2_BB1.SQL" && t.fromVersion == 1)
            t.destinationUri = "../outside.NDS";
    });
    const Client client(fixture.config());
    client.fetchCatalog(NdsFixture::product());
    client.fetchUpdate(NdsFixture::product(), 2);
    const std::vector<std::string> databases = {fixture.rootDatabasePath(), fixture.productDatabasePath(),
                                                fixture.blockDatabasePath(1), fixture.blockDatabasePath(2)};
    std::vector<std::string> before;
    for (const std::string& database : databases)
        before.push_back(sha3(database));

    EXPECT_THROW(client.installUpdate(NdsFixture::product(), 2), Exception::SanityError);
    for (std::size_t i = 0; i < databases.size(); ++i)
        EXPECT_EQ(sha3(databases[i]), before[i]) << databases[i];
}

// A stick can carry symbolic links; following one would let an installation or a fetch change
// files anywhere on the computer.
TEST(ClientEndToEnd, SymbolicLinksBelowTheMapRootOrTheFetchFolderAreNeverFollowed)
{
    const struct
    {
        const char* name;
        std::function<std::string(const NdsFixture&)> linked; // the path that becomes a link
        bool fetchFirst;
        std::function<void(const Client&)> call;
    } cases[] = {
        {"region folder", [](const NdsFixture& f) { return f.deviceDir() + "/PRODUCT/R1"; }, true,
         [](const Client& client) { client.installUpdate(NdsFixture::region(1), 2); }},
        {"block database", [](const NdsFixture& f) { return f.blockDatabasePath(1); }, true,
         [](const Client& client) { client.installUpdate(NdsFixture::region(1), 2); }},
        {"ROOT.NDS", [](const NdsFixture& f) { return f.rootDatabasePath(); }, true,
         [](const Client& client) { client.installUpdate(NdsFixture::region(1), 2); }},
        {"file a partial update deletes",
         [](const NdsFixture& f) { return f.deviceDir() + "/PRODUCT/R2/OBSOLETE.NDS"; }, true,
         [](const Client& client) { client.installUpdate(NdsFixture::product(), 3); }},
        {"fetch folder of the supplier", [](const NdsFixture& f) { return f.fetchDir() + "/00000001"; },
         false, [](const Client& client) { client.fetchCatalog(NdsFixture::product()); }},
        {"fetch folder when deleting", [](const NdsFixture& f) { return f.fetchDir() + "/00000001"; }, true,
         [](const Client& client) { client.deleteUpdate(NdsFixture::product(), 1, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NdsFixture fixture;
        const Client client(fixture.config());
        if (c.fetchFirst) {
            client.fetchCatalog(NdsFixture::product());
            client.fetchUpdate(NdsFixture::product(), 3);
        } else {
            std::filesystem::create_directories(fixture.fetchDir() + "/00000001");
        }
        // The real file or folder moves outside both trees; a link takes its place.
        TestSupport::TempDir outside;
        const std::string linked = c.linked(fixture);
        const std::string target = outside.file("target");
        std::filesystem::rename(linked, target);
        std::filesystem::create_symlink(target, linked);
        const std::string before = contentOf(outside.path());

        EXPECT_THROW(c.call(client), Exception::SanityError);
        EXPECT_EQ(contentOf(outside.path()), before);
    }
}
