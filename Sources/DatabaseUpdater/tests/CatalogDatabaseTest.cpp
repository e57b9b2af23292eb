/*
 * Exercises CatalogDatabase and SummaryDatabase on small SQLite files that each test writes into a
 * temporary folder. Most checks run twice, on the file itself and on a DatabaseImage made from it,
 * and expect the same answers from both. The catalog tests share a fixture that writes the
 * product's metadata and seven versions and then adds the rows of the test. Query results are
 * turned into short strings, so that an expected list or set of steps reads as one line.
 */
#include "databases/CatalogDatabase.h"
#include "databases/SummaryDatabase.h"
#include "sqlite/Database.h"
#include "sqlite/DatabaseImage.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsDatabases.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "CaseName.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace Veltor::Nds::Update;
using TestSupport::catalogMetadataSql;
using TestSupport::makeCatalog;
using TestSupport::RecordingPrinter;
using TestSupport::TempDir;

namespace {

// Must agree with the numbers make() passes to catalogMetadataSql; a catalog of another product is
// refused on opening.
const Product kProduct(1, 2, 3);

// Versions are inserted newest first, so that only an explicit order lists them ascending.
const std::string kVersions = "INSERT INTO version VALUES (7, 'V7', 't7'), (6, 'V6', 't6'), (5, 'V5', 't5'), "
                              "(4, 'V4', 't4'), (3, 'V3', 't3'), (2, 'V2', 't2'), (1, 'V1', 't1');\n";

// Wraps row tuples in an INSERT with the columns named. For example (4,5,1,-1,1,1,0,1) is the step
// from version 4 to 5 for region 1, block -1, with 1 operation, size 1, not partial, available.
std::string statistics(const std::string& rows)
{
    return "INSERT INTO statistics (fromVersionId, toVersionId, updateRegionId, buildingBlockId, "
           "numOperations, "
           "dataSize, partialUpdate, isAvailable) VALUES " +
           rows + ";\n";
}

// Joins the version ids in list order, so the result shows the order as well as the content:
// versions 2 and 3 give "2 3". The stream position is 0 before the first id, which keeps a leading
// space away.
std::string ids(const std::list<VersionInfo>& versions)
{
    std::ostringstream out;
    for (const VersionInfo& version : versions)
        out << (out.tellp() > 0 ? " " : "") << version.getId();
    return out.str();
}

// Writes each step as region, block, from and to: region 1, block 1, from 0 to 6 is "R1B1:0>6".
// The steps are taken by value and sorted first, so a test compares which steps came back, not
// their order, and the caller's vector keeps its own.
std::string describe(std::vector<UpdateStep> steps)
{
    std::sort(steps.begin(), steps.end(), [](const UpdateStep& a, const UpdateStep& b) {
        return std::tie(a.updateRegionId, a.buildingBlockId, a.fromVersion, a.toVersion) <
               std::tie(b.updateRegionId, b.buildingBlockId, b.fromVersion, b.toVersion);
    });
    std::ostringstream out;
    for (const UpdateStep& s : steps)
        out << (out.tellp() > 0 ? " " : "") << "R" << s.updateRegionId << "B" << s.buildingBlockId << ":"
            << s.fromVersion << ">" << s.toVersion;
    return out.str();
}

// Runs the check on the catalog file and on an indexed image of it, which must answer alike.
void onFileAndImage(const std::string& path, const std::function<void(CatalogDatabase&)>& check)
{
    {
        // The inner scope closes this catalog before the file is opened again for the image. The
        // trace names the source in a failure message, since the same check runs for both. A check
        // must therefore give the same result when run a second time.
        SCOPED_TRACE("file");
        CatalogDatabase file(kProduct, path);
        check(file);
    }
    Database database(path, true);
    const DatabaseImage image = DatabaseImage::of(database, CatalogDatabase::kImageIndexes);
    SCOPED_TRACE("image");
    CatalogDatabase fromImage(kProduct, path, image);
    check(fromImage);
}

// GoogleTest builds a new fixture object for each test, so every test starts with a folder and a
// catalog path of its own.
class CatalogTest : public testing::Test
{
protected:
    // Writes the catalog at mPath and returns that path, so the call can stand directly as an
    // argument. With withIsAvailable false the statistics table lacks its last column, and rows
    // inserted without column names carry seven values instead of eight.
    std::string make(const std::string& sql, bool withIsAvailable = true)
    {
        makeCatalog(mPath, catalogMetadataSql(1, 2, 3) + kVersions + sql, withIsAvailable);
        return mPath;
    }

    // Declared before mPath, whose initializer calls it; members are initialized in the order of
    // declaration.
    TempDir mFolder;
    std::string mPath = mFolder.file("PRODUCT.NUC");
};

} // namespace

TEST_F(CatalogTest, BelongsToItsProductAndLibraryVersion)
{
    // The third number differs from kProduct. The error must name the product asked for, not the
    // one found in the file.
    makeCatalog(mPath, catalogMetadataSql(1, 2, 4));
    TestSupport::expectThrow<Exception::CatalogNotFoundError>(
        [&] { CatalogDatabase catalog(kProduct, mPath); },
        [&](const Exception::CatalogNotFoundError& error) { EXPECT_EQ(error.getProduct(), kProduct); });

    // The two values sit on either side of the limit: 20170124 is refused and reported as the
    // required version, 20170123 still opens.
    const std::string newer = mFolder.file("newer.NUC");
    makeCatalog(newer, catalogMetadataSql(1, 2, 3, 20170124));
    TestSupport::expectThrow<Exception::UnsupportedUpdateError>(
        [&] { CatalogDatabase catalog(kProduct, newer); },
        [&](const Exception::UnsupportedUpdateError& error) {
            EXPECT_EQ(error.getRequiredVersion(), 20170124);
        });

    const std::string current = mFolder.file("current.NUC");
    makeCatalog(current, catalogMetadataSql(1, 2, 3, 20170123));
    EXPECT_NO_THROW(CatalogDatabase(kProduct, current));
    EXPECT_THROW(CatalogDatabase(kProduct, mFolder.file("missing.NUC")),
                 Exception::DatabaseError::OpenDatabaseError);
}

TEST_F(CatalogTest, OldCatalogGainsAvailabilityOnce)
{
    // Seven values, since the table is created without isAvailable. Opening the catalog must add
    // the column and count the existing row as available, which makes version 5 reachable.
    make("INSERT INTO statistics VALUES (4, 5, 1, 1, 1, 10, 0);", false);
    RecordingPrinter log;
    {
        CatalogDatabase catalog(kProduct, mPath);
        std::list<VersionInfo> versions;
        catalog.getAvailableVersions(versions, false);
        EXPECT_EQ(ids(versions), "5");
    }
    EXPECT_EQ(log.count("W Fixing missing isAvailable column in the catalog"), 1);
    EXPECT_EQ(TestSupport::sqliteCli(mPath, "SELECT isAvailable FROM statistics"), "1\n");
    // The column is in the file by now, so a second opening must not log the message again: the
    // count stays at 1.
    CatalogDatabase again(kProduct, mPath);
    EXPECT_EQ(log.count("Fixing missing isAvailable"), 1);
}

struct VersionCase
{
    const char* name;
    const char* rows; // statistics: from, to, region, block, operations, size, partial, available
    int region;       // -1: the whole product
    bool forcePartial;
    const char* expected;
};

// CatalogTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class AvailableVersions : public CatalogTest, public testing::WithParamInterface<VersionCase>
{};

TEST_P(AvailableVersions, ListReachableVersionsAscending)
{
    const VersionCase& c = GetParam();
    onFileAndImage(make(statistics(c.rows)), [&c](CatalogDatabase& catalog) {
        // Version 9 is in no catalog here. It must be gone afterwards, which shows that the call
        // replaces the list instead of appending to it.
        std::list<VersionInfo> versions{VersionInfo(9, "stale", "")};
        if (c.region == -1)
            catalog.getAvailableVersions(versions, c.forcePartial);
        else
            catalog.getRegionAvailableVersions(c.region, versions, c.forcePartial);
        EXPECT_EQ(ids(versions), c.expected) << c.name;
    });
}

// Most cases turn on which rows of a version pair must be available. In the first, 3 to 5 has an
// unavailable row but 4 to 5 has none, so 5 is listed, and once. With force partial, 6 to 7 has
// block 2 unavailable and passes by the second reading alone, which gives 7. When 4 to 5 already
// passes the first reading, the same 6 to 7 rows add nothing and the answer is 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AvailableVersions,
    testing::Values(
        VersionCase{"one available pair suffices",
                    "(4,5,1,1,1,1,0,1), (4,5,1,-1,1,1,0,1), (3,5,1,1,1,1,0,0), (3,5,1,-1,1,1,0,1)", -1, false,
                    "5"},
        VersionCase{"ascending whatever the table order",
                    "(2,3,1,1,1,1,0,1), (1,2,1,1,1,1,0,1), (1,3,1,1,1,1,0,1)", -1, false, "2 3"},
        VersionCase{"one unavailable row spoils its pair", "(6,7,1,1,1,1,0,1), (6,7,2,1,1,1,0,0)", -1, false,
                    ""},
        VersionCase{"force partial: metadata unavailable", "(5,6,1,1,1,1,1,1), (5,6,1,-1,1,1,0,0)", -1, true,
                    ""},
        VersionCase{"force partial: second reading, one available row per region",
                    "(6,7,1,1,1,1,1,1), (6,7,1,2,1,1,1,0), (6,7,1,-1,1,1,0,1)", -1, true, "7"},
        VersionCase{"force partial: a first result keeps the second reading away",
                    "(4,5,1,1,1,1,1,1), (4,5,1,-1,1,1,0,1), (6,7,1,1,1,1,1,1), (6,7,1,2,1,1,1,0), "
                    "(6,7,1,-1,1,1,0,1)",
                    -1, true, "5"},
        VersionCase{"region: only its own rows count", "(4,5,1,1,1,1,0,1), (4,5,2,1,1,1,0,0)", 1, false, "5"},
        VersionCase{"region: another region's rows do not count", "(4,5,1,1,1,1,0,1), (4,5,2,1,1,1,0,0)", 2,
                    false, ""},
        VersionCase{"region, force partial: second reading takes any available row",
                    "(6,7,1,1,1,1,1,1), (6,7,1,2,1,1,1,0), (6,7,1,-1,1,1,0,1)", 1, true, "7"},
        VersionCase{"region, force partial: both data and metadata needed", "(6,7,1,1,1,1,1,1)", 1, true,
                    ""}),
    TestSupport::CaseName());

TEST_F(CatalogTest, VersionPairs)
{
    onFileAndImage(make(""), [](CatalogDatabase& catalog) {
        EXPECT_TRUE(catalog.hasVersions(7, 7));
        EXPECT_TRUE(catalog.hasVersions(3, 5));
        // Statistics rows may start from 0, but the version table holds 1 to 7, so 0 does not
        // count as a version. Both ends must be present; they may be equal, as 7 and 7 above.
        EXPECT_FALSE(catalog.hasVersions(0, 7));
        EXPECT_FALSE(catalog.hasVersions(8, 8));
    });
}

TEST_F(CatalogTest, CandidateStepsPerBlock)
{
    // Region 1 holds a forward chain plus a row from 0, region 2 mainly backward rows, and region
    // 3 a single row that starts too late for an update from 3.
    make(statistics("(0,6,1,1,1,1,0,1), (2,4,1,1,1,1,0,1), (4,5,1,1,1,1,0,1), "
                    "(5,6,1,1,1,1,0,1), (6,7,1,1,1,1,0,1), (1,2,1,1,1,1,0,1), "
                    "(0,4,2,1,1,1,0,1), (6,5,2,1,1,1,0,1), (5,4,2,1,1,1,0,1), "
                    "(6,3,2,1,1,1,0,1), (4,6,3,1,1,1,0,1)"));
    onFileAndImage(mPath, [](CatalogDatabase& catalog) {
        // The default step must not survive the first call. The same vector then serves the later
        // calls, so each of them has to replace what the one before left.
        std::vector<UpdateStep> steps{UpdateStep()};
        // Forward 3 -> 6: region 1 starts at 2; region 3 has no row from 3 or below.
        catalog.getUpdateSteps(3, 6, steps);
        // Of region 1, 1 to 2 ends before version 3 and 6 to 7 goes past 6, so both are left out,
        // while 0 to 6 stays beside the chain. Region 2 keeps its row from 0; its backward rows do
        // not serve a forward update.
        EXPECT_EQ(describe(steps), "R1B1:0>6 R1B1:2>4 R1B1:4>5 R1B1:5>6 R2B1:0>4");
        // Backward 6 -> 4: region 2 ends at 4, 6 -> 3 goes below it.
        catalog.getRegionUpdateSteps(2, 6, 4, steps);
        EXPECT_EQ(describe(steps), "R2B1:0>4 R2B1:5>4 R2B1:6>5");
        // Asked for by region, the answer must equal the region 1 part of the whole-product result
        // above.
        catalog.getRegionUpdateSteps(1, 3, 6, steps);
        EXPECT_EQ(describe(steps), "R1B1:0>6 R1B1:2>4 R1B1:4>5 R1B1:5>6");
    });
}

TEST_F(CatalogTest, StepsCarry64BitSizes)
{
    // 5000000000 exceeds 4294967296, the range of 32 bits; cut to 32 bits it would read 705032704.
    // The 7 operations differ from the other values in the row, so a mixed-up column would show.
    onFileAndImage(make(statistics("(1,2,1,1,7,5000000000,1,1)")), [](CatalogDatabase& catalog) {
        std::vector<UpdateStep> steps;
        catalog.getUpdateSteps(1, 2, steps);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].dataSize, 5000000000);
        EXPECT_EQ(steps[0].numOperations, 7);
        EXPECT_EQ(steps[0].partial, 1);
    });
}

TEST_F(CatalogTest, SummarySignatures)
{
    // Two rows for the same pair, with different types and texts: the second must win, and type
    // and text must come from the same row.
    make("INSERT INTO catalog VALUES (1, 2, 'old', 1), (1, 2, 'new', 2);");
    onFileAndImage(mPath, [](CatalogDatabase& catalog) {
        const Signature found = catalog.getChecksum(1, 2);
        EXPECT_EQ(found.type, 2);
        EXPECT_EQ(found.text, "new");
        // A pair without a row is no error; it yields a signature of type 0.
        const Signature none = catalog.getChecksum(2, 3);
        EXPECT_EQ(none.type, 0);
        EXPECT_EQ(none.text, "");
    });
}

TEST_F(CatalogTest, ImageChecksItsProductToo)
{
    make("");
    Database database(mPath, true);
    const DatabaseImage image = DatabaseImage::of(database, CatalogDatabase::kImageIndexes);
    // The metadata in the image names product 1, 2, 3. Opening from an image must compare it with
    // the requested product just as opening the file does.
    EXPECT_THROW(CatalogDatabase(Product(1, 2, 4), mPath, image), Exception::CatalogNotFoundError);
}

TEST(SummaryDatabase, TransactionsInTableOrderAppended)
{
    TempDir folder;
    const std::string path = folder.file("00000002.NUS");
    // An index on the queried columns would hand rows out in index order; table order must win.
    TestSupport::makeSummary(
        path,
        "CREATE INDEX byBlock ON transactionDefinition (updateRegionId, buildingBlockId, sourceUri);"
        "INSERT INTO transactionDefinition VALUES ('B.SQL', 'sb', 2, 5000000000, 3, 1, 2, 1, 1, 'P/B.NDS', "
        "2, 0);"
        "INSERT INTO transactionDefinition VALUES ('A.SQL', 'sa', 1, 20, 4, 1, 2, 1, 1, 'P/A.NDS', 2, 1);"
        "INSERT INTO transactionDefinition VALUES ('', '', 0, 0, 1, 1, 2, 1, -1, 'P/C.NDS', 0, 0);"
        "INSERT INTO transactionDefinition VALUES ('D.NUP', 'sd', 2, 30, 5, 1, 2, 2, 1, 'P/D.NDS', 1, 0);");
    const auto check = [](SummaryDatabase& summary) {
        std::vector<TransactionResource> resources;
        // Both calls append to one vector: block 1 gives B.SQL and then A.SQL, as inserted, and
        // block -1 adds the third entry. The index above would have put A.SQL first.
        summary.getResources(1, 1, resources);
        summary.getResources(1, -1, resources);
        ASSERT_EQ(resources.size(), 3u);
        EXPECT_EQ(resources[0].sourceUri, "B.SQL");
        EXPECT_EQ(resources[0].dataSize, 5000000000);
        EXPECT_EQ(resources[1].sourceUri, "A.SQL");
        EXPECT_EQ(resources[1].checksumType, 1);
        EXPECT_EQ(resources[2].sourceUri, "");

        std::vector<TransactionDefinition> transactions;
        // Region 2 is asked for first, so its row leads although it was inserted last. Order
        // follows the calls, and within one call the table: D.NUP, B.SQL, A.SQL.
        summary.getTransactions(2, 1, transactions);
        summary.getTransactions(1, 1, transactions);
        ASSERT_EQ(transactions.size(), 3u);
        EXPECT_EQ(transactions[0].destinationUri, "P/D.NDS");
        EXPECT_EQ(transactions[0].transactionType, 1);
        EXPECT_EQ(transactions[1].sourceUri, "B.SQL");
        EXPECT_EQ(transactions[2].compressionType, 1);
        EXPECT_EQ(transactions[2].numOperations, 4);

        std::vector<TransactionDefinition> all;
        // Without a filter the four rows come in table order, so block -1 stands third and D.NUP
        // last.
        summary.getAllTransactions(all);
        ASSERT_EQ(all.size(), 4u);
        EXPECT_EQ(all[3].sourceUri, "D.NUP");
        EXPECT_EQ(all[2].buildingBlockId, -1);
    };
    SummaryDatabase file(path);
    check(file);
    // Made from the bytes of the file, unlike the catalog images, which are made from an open
    // Database.
    const DatabaseImage image =
        DatabaseImage::of(path, TestSupport::readFile(path), SummaryDatabase::kImageIndexes);
    // 1 and 2 are the from and to versions that the rows must name; the constructor throws when
    // they name others.
    SummaryDatabase fromImage(path, image, 1, 2);
    check(fromImage);
}

struct BelongsCase
{
    const char* name;
    const char* rows; // fromVersionId, toVersionId
    bool belongs;     // to the update from 1 to 2
};

class SummaryBelongs : public testing::TestWithParam<BelongsCase>
{};

TEST_P(SummaryBelongs, EveryTransactionNamesTheUpdate)
{
    const BelongsCase& c = GetParam();
    TempDir folder;
    const std::string path = folder.file("00000002.NUS");
    std::string sql;
    // Without rows the INSERT is left out altogether, since VALUES followed by nothing is not
    // valid SQL.
    if (*c.rows)
        sql = "INSERT INTO transactionDefinition (fromVersionId, toVersionId) VALUES " + std::string(c.rows) +
              ";";
    TestSupport::makeSummary(path, sql);
    SummaryDatabase file(path);
    EXPECT_EQ(file.belongsTo(1, 2), c.belongs) << "file";
    const DatabaseImage image =
        DatabaseImage::of(path, TestSupport::readFile(path), SummaryDatabase::kImageIndexes);
    if (c.belongs) {
        SummaryDatabase fromImage(path, image, 1, 2);
        EXPECT_TRUE(fromImage.belongsTo(1, 2)) << "image";
    } else {
        // A summary file opens whatever it holds and is asked through belongsTo(); from an image
        // the constructor itself refuses, so there is no object to ask.
        EXPECT_THROW(SummaryDatabase(path, image, 1, 2), Exception::SanityError) << "image";
    }
}

// One row that names another version spoils the summary, however many others match. NULL names no
// version and is tolerated, but it does not excuse its neighbour: (NULL, 3) fails because 3 is not
// 2. Numbers are compared whole, so 2.5 must not be cut down to 2, while the text '1' counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryBelongs,
    testing::Values(BelongsCase{"every row of the update", "(1, 2), (1, 2)", true},
                    BelongsCase{"no row at all", "", true},
                    BelongsCase{"another from version", "(1, 2), (0, 2)", false},
                    BelongsCase{"another to version", "(1, 2), (1, 3)", false},
                    BelongsCase{"a missing version is none", "(NULL, 2), (1, NULL)", true},
                    BelongsCase{"a missing version beside another", "(NULL, 3)", false},
                    BelongsCase{"a number as text counts as the number", "('1', '2')", true},
                    BelongsCase{"text is another version", "(1, 2), ('one', 2)", false},
                    BelongsCase{"a fraction is another version", "(1, 2), (1, 2.5)", false}),
    TestSupport::CaseName());
