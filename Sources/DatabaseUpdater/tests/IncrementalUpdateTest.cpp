/*
 * Applies three kinds of update parts to a small map database and compares its rows afterwards:
 * packages that are SQLite files themselves, plain SQL text, and the same text packed with xz. A
 * part runs either directly in a transaction that the test opens, which gives access to its
 * progress reports, or through DatabaseUpdate, which is destroyed without commit when the part
 * throws. Failure cases compare the rows with the state saved in SetUp to show that nothing of a
 * broken part stays. Rows are read with the sqlite command line, and packing needs the xz tool.
 */
#include "api/APIAdapter.h"
#include "formats/IncrementalUpdateNup.h"
#include "formats/IncrementalUpdateSql.h"
#include "formats/IncrementalUpdateSxz.h"
#include "install/DatabaseUpdate.h"
#include "sqlite/Database.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NupFixture.h"
#include "RecordingProgress.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

namespace {

// A map database with one table, and ways to apply parts to it.
class IncrementalUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeDatabase(mTarget, "CREATE TABLE T (a INTEGER PRIMARY KEY, b, c);"
                              "INSERT INTO T VALUES (1, 'one', NULL), (2, 'two', NULL);");
        mOriginal = rows();
    }

    std::string rows() const { return sqliteCli(mTarget, "SELECT * FROM T ORDER BY a"); }

    // Runs the part on its own connection inside a transaction; commits when it succeeds.
    std::vector<int> applyCommitted(DatabaseUpdate::Part& part)
    {
        RecordingProgress observer;
        Database target(mTarget, false);
        // A part does not open a transaction itself, so the caller does. If apply throws, COMMIT
        // is not reached and SQLite drops the changes when the connection closes.
        target.execute("BEGIN");
        part.apply(target, observer);
        target.execute("COMMIT");
        return observer.reports();
    }

    // Applies the part through a database update that is destroyed without commit on failure.
    void applyThroughUpdate(std::unique_ptr<DatabaseUpdate::Part> part)
    {
        DatabaseUpdate update(mTarget, BuildingBlock(UpdateRegion(Product(1, 2, 3), 4), 5), -1, mKeyProvider);
        update.addPart(std::move(part));
        update.execute(NullProgressObserver::instance());
        update.commit();
    }

    std::string xz(const std::string& path, const std::string& options = "")
    {
        EXPECT_EQ(run("xz -k -f " + options + " " + shellQuote(path)), 0);
        return path + ".xz";
    }

    TempDir mDir;
    std::string mTarget = mDir.file("map.nds");
    std::string mOriginal;
    ClientConfig mConfig{mDir.file("fetch"), mDir.file("root"), "eng", "GBR"};
    APIAdapter::KeyProvider mKeyProvider{mConfig};
};

// Operations in packages are listed out of order on purpose: the statements follow operationSeqNo
// and columnIndex, not the order of the rows.
const char* const kSpecimenPackage =
    "INSERT INTO tableDefinition VALUES (1, 'T'), (2, 'U');"
    "INSERT INTO columndefinition VALUES (1, 2, 'b', 0), (1, 1, 'a', 1),"
    " (2, 3, 'c', 1), (2, 2, 'z', 0), (2, 1, 'a', 1);"
    "INSERT INTO transactionoperation VALUES (3, 1, 2), (1, 1, 0), (2, 1, 1), (4, 2, 1), (5, 2, 0);"
    "INSERT INTO transactionoperationcolumn VALUES"
    " (0, 1, 2, 2, NULL, 'x''y', NULL), (0, 1, 1, 3, NULL, NULL, 1),"
    " (0, 2, 1, 3, NULL, NULL, 1), (0, 2, 2, 2, NULL, 'x''y', NULL),"
    " (0, 3, 1, 3, NULL, NULL, 1),"
    " (0, 4, 3, 3, NULL, NULL, 2), (0, 4, 2, 1, X'01FF', NULL, NULL), (0, 4, 1, 3, NULL, NULL, 1),"
    " (0, 5, 1, 3, NULL, NULL, 1), (0, 5, 2, 9, X'00', 'ignored', 7), (0, 5, 3, 3, NULL, NULL, 2);";

// Shows how package rows become SQL. Action 0 gives REPLACE, 1 UPDATE and 2 DELETE, and key
// columns form the WHERE part. The value kind picks the field: 1 the blob, 2 the text, 3 the
// integer.
TEST_F(IncrementalUpdateTest, NupGeneratorWritesOneStatementPerOperation)
{
    const std::string package = mDir.file("specimen.nup");
    makeNupPackage(package, kSpecimenPackage);

    std::vector<std::string> statements;
    Database(package, true).query(IncrementalUpdateNup::kGeneratorQuery, [&](const Row& row) {
        statements.push_back(row.column(0).toText());
    });

    // Operation 4 has its columns stored as 3, 2, 1 but they come out as a, z, c, with only the
    // keys a and c in WHERE. In operation 5 column z has kind 9, so NULL is written although its
    // row holds a blob, a text and a number.
    const std::vector<std::string> expected = {
        "REPLACE INTO T (a,b) VALUES (1,'x''y')",
        "UPDATE T SET a = 1,b = 'x''y' WHERE a = 1",
        "DELETE FROM T WHERE a = 1",
        "UPDATE U SET a = 1,z = X'01FF',c = 2 WHERE a = 1 AND c = 2",
        "REPLACE INTO U (a,z,c) VALUES (1,NULL,2)",
    };
    EXPECT_EQ(statements, expected);
}

// Operation 1 adds row 3, operation 2 changes row 1 and operation 3 deletes row 2. The quote in
// it's must survive the way from the package through the generated statement into the target.
TEST_F(IncrementalUpdateTest, NupPackageChangesTheTargetAndReportsEachOperation)
{
    const std::string package = mDir.file("rows.nup");
    makeNupPackage(package,
                   "INSERT INTO tableDefinition VALUES (4, 'T');"
                   "INSERT INTO columndefinition VALUES (4, 1, 'a', 1), (4, 2, 'b', 0), (4, 3, 'c', 0);"
                   "INSERT INTO transactionoperation VALUES (1, 4, 0), (2, 4, 1), (3, 4, 2);"
                   "INSERT INTO transactionoperationcolumn VALUES"
                   " (0, 1, 1, 3, NULL, NULL, 3), (0, 1, 2, 2, NULL, 'it''s', NULL),"
                   " (0, 1, 3, 1, X'CAFE', NULL, NULL),"
                   " (0, 2, 1, 3, NULL, NULL, 1), (0, 2, 2, 2, NULL, 'uno', NULL),"
                   " (0, 3, 1, 3, NULL, NULL, 2);");
    IncrementalUpdateNup part(package, 3);

    EXPECT_EQ(applyCommitted(part), (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(sqliteCli(mTarget, "SELECT a, b, hex(c) FROM T ORDER BY a"), "1|uno|\n3|it's|CAFE\n");
}

// Operation 2 cannot be turned into a statement in any of the cases. Skipping it would leave the
// map incomplete without notice, so the part must fail and name the operation and the package. A
// key column is needed even for action 0, which has no WHERE.
TEST_F(IncrementalUpdateTest, NupOperationWithoutStatementFailsAndRollsBack)
{
    struct Case
    {
        const char* name;
        const char* broken;
    };
    const Case cases[] = {
        {"no key column", "INSERT INTO transactionoperation VALUES (2, 1, 0);"
                          "INSERT INTO transactionoperationcolumn VALUES (0, 2, 2, 2, NULL, 'x', NULL);"},
        {"unknown action", "INSERT INTO transactionoperation VALUES (2, 1, 7);"
                           "INSERT INTO transactionoperationcolumn VALUES (0, 2, 1, 3, NULL, NULL, 1);"},
        {"undefined table", "INSERT INTO transactionoperation VALUES (2, 9, 2);"
                            "INSERT INTO transactionoperationcolumn VALUES (0, 2, 1, 3, NULL, NULL, 1);"},
        {"no columns", "INSERT INTO transactionoperation VALUES (2, 1, 2);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = mDir.file(std::string(c.name) + ".nup");
        // Operation 1 deletes a row, so a failure must undo it.
        makeNupPackage(
            package,
            std::string("INSERT INTO tableDefinition VALUES (1, 'T');"
                        "INSERT INTO columndefinition VALUES (1, 1, 'a', 1), (1, 2, 'b', 0);"
                        "INSERT INTO transactionoperation VALUES (1, 1, 2);"
                        "INSERT INTO transactionoperationcolumn VALUES (0, 1, 1, 3, NULL, NULL, 1);") +
                c.broken);
        TestSupport::expectThrow<Exception::SanityError>(
            [&] { applyThroughUpdate(std::make_unique<IncrementalUpdateNup>(package, 2)); },
            [&](const Exception::SanityError& error) {
                EXPECT_NE(std::string(error.what()).find("Operation 2 of update package " + package),
                          std::string::npos)
                    << error.what();
            });
        EXPECT_EQ(rows(), mOriginal);
    }
}

TEST_F(IncrementalUpdateTest, MissingUpdateFiles)
{
    const std::string missing = mDir.file("missing");
    EXPECT_THROW(applyThroughUpdate(std::make_unique<IncrementalUpdateNup>(missing, 1)),
                 Exception::DatabaseError::OpenDatabaseError);
    for (const bool packed : {false, true}) {
        TestSupport::expectThrow<Exception::SanityError>(
            [&] {
                // Both branches must share one type, which works only because a pointer to one of
                // the two part classes converts to a pointer to the other.
                applyThroughUpdate(packed ? std::make_unique<IncrementalUpdateSxz>(missing, 1)
                                          : std::make_unique<IncrementalUpdateSql>(missing, 1));
            },
            "Sanity check failed: Incremental update file not found: " + missing);
    }
}

// Reports follow the lines that hold a statement; blank lines give none, and the last line runs
// without a line end. Percentages are rounded down, so 1 of 3 gives 33. With 2 announced
// operations the third report would be 150 and is held at 100, and with 0 each report is 0 instead
// of a division by zero.
TEST_F(IncrementalUpdateTest, SqlFileReportsLinesAgainstItsNumberOfOperations)
{
    const std::string file = mDir.file("three.sql");
    writeFile(file, "INSERT INTO T VALUES (3, 'three', NULL);\n\n"
                    "UPDATE T SET c = 'x' WHERE a = 1;\n\n"
                    "DELETE FROM T WHERE a = 2;");
    const struct
    {
        uint64_t numOperations;
        std::vector<int> reports;
    } cases[] = {{3, {33, 66, 100}}, {2, {50, 100, 100}}, {0, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numOperations);
        makeDatabase(mTarget, "DELETE FROM T; INSERT INTO T VALUES (1, 'one', NULL), (2, 'two', NULL);");
        IncrementalUpdateSql part(file, c.numOperations);
        EXPECT_EQ(applyCommitted(part), c.reports);
        EXPECT_EQ(rows(), "1|one|x\n3|three|\n");
    }
}

// One line may hold several statements. Empty ones as in ;;, comments, blank lines and a carriage
// return before the line end must not cause an error.
TEST_F(IncrementalUpdateTest, SqlLineRunsEveryStatementItHolds)
{
    const std::string file = mDir.file("multi.sql");
    writeFile(file, "INSERT INTO T VALUES (3, 'a', NULL); INSERT INTO T VALUES (4, 'b', NULL);;\n"
                    "-- a comment compiles to nothing\n"
                    "   \n"
                    "DELETE FROM T WHERE a = 1; -- trailing comment\r\n");
    IncrementalUpdateSql part(file, 4);
    applyCommitted(part);
    EXPECT_EQ(rows(), "2|two|\n3|a|\n4|b|\n");
}

// The first line empties the table and succeeds, so the old rows can only come back through a
// rollback.
TEST_F(IncrementalUpdateTest, SqlFailureStopsThePartAndRollsBack)
{
    const std::string file = mDir.file("bad.sql");
    writeFile(file,
              "DELETE FROM T;\nINSERT INTO Missing VALUES (1);\nINSERT INTO T VALUES (9, 'nine', NULL);\n");
    EXPECT_THROW(applyThroughUpdate(std::make_unique<IncrementalUpdateSql>(file, 3)),
                 Exception::DatabaseError);
    EXPECT_EQ(rows(), mOriginal);
}

// A COMMIT that got through would make the earlier DELETE permanent. The line COMMIT; BEGIN; is
// the hardest to notice: a transaction is open again after it, so looking only for an open
// transaction at the end of the line would miss it.
TEST_F(IncrementalUpdateTest, FileCannotEndOrRestartTheTransaction)
{
    const char* const lines[] = {
        "COMMIT;",
        "END;",
        "ROLLBACK;",
        "BEGIN;",
        "COMMIT; BEGIN;",
        "INSERT INTO T VALUES (7, 'g', NULL); COMMIT;",
        "SAVEPOINT s; RELEASE s; COMMIT;",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string file = mDir.file("control.sql");
        writeFile(file, std::string("DELETE FROM T WHERE a = 1;\n") + line +
                            "\nINSERT INTO T VALUES (8, 'h', NULL);\n");
        EXPECT_THROW(applyThroughUpdate(std::make_unique<IncrementalUpdateSql>(file, 3)), Exception);
        EXPECT_EQ(rows(), mOriginal);
    }
}

// Savepoint s spans three lines and keeps the deletion of row 1. Inside t all rows go, but
// ROLLBACK TO brings them back, so row 2 remains.
TEST_F(IncrementalUpdateTest, SavepointsInsideTheTransactionStayAllowed)
{
    const std::string file = mDir.file("savepoint.sql");
    writeFile(file, "SAVEPOINT s;\nDELETE FROM T WHERE a = 1;\nRELEASE s;\n"
                    "SAVEPOINT t; DELETE FROM T; ROLLBACK TO t; RELEASE t;\n");
    applyThroughUpdate(std::make_unique<IncrementalUpdateSql>(file, 4));
    EXPECT_EQ(rows(), "2|two|\n");
}

TEST_F(IncrementalUpdateTest, SxzFileAppliesLikeItsPlainText)
{
    // Long enough to cross several 8192-byte buffers in both the packed and the unpacked text.
    std::string text;
    uint64_t statements = 0;
    for (int i = 10; i < 3000; ++i) {
        // For i = 10 this gives (10, 'row 190', 10), as 79190 % 1000 is 190. The scattered numbers
        // make the text harder to pack.
        text += "INSERT INTO T VALUES (" + std::to_string(i) + ", 'row " + std::to_string(i * 7919 % 1000) +
                "', " + std::to_string(i % 13) + ");\n";
        ++statements;
        if (i % 3 == 0) {
            // Every third number also changes the row before it, so i = 12 updates row 11. The
            // order of the lines therefore matters, and the loop ends with 2990 + 996 = 3986
            // statements.
            text += "UPDATE T SET c = c + 1 WHERE a = " + std::to_string(i - 1) + ";\n\n";
            ++statements;
        }
    }
    const std::string plain = mDir.file("big.sql");
    writeFile(plain, text);
    const std::string packed = xz(plain);

    applyThroughUpdate(std::make_unique<IncrementalUpdateSql>(plain, statements));
    const std::string expected = rows();
    makeDatabase(mTarget, "DELETE FROM T; INSERT INTO T VALUES (1, 'one', NULL), (2, 'two', NULL);");
    IncrementalUpdateSxz part(packed, statements);
    const auto reports = applyCommitted(part);

    EXPECT_EQ(rows(), expected);
    // One report per statement, none for the blank lines; a mismatch ends the test before back is
    // called on a list that may be empty.
    ASSERT_EQ(reports.size(), statements);
    EXPECT_EQ(reports.back(), 100);
}

TEST_F(IncrementalUpdateTest, DamagedSxzFileFailsAndLeavesNothingApplied)
{
    std::string text;
    for (int i = 10; i < 2000; ++i)
        text += "INSERT INTO T VALUES (" + std::to_string(i) + ", '" + std::to_string(i * 31) + "', NULL);\n";
    const std::string plain = mDir.file("update.sql");
    writeFile(plain, text);
    const std::string packed = readFile(xz(plain));
    ASSERT_GT(packed.size(), 200u);

    std::string corrupt = packed;
    corrupt[corrupt.size() / 2] ^= 0x55;
    // Damage may show up only after many statements have run, so the old rows depend on the
    // rollback. With the last byte gone the text itself can be complete, yet the file is refused.
    // The first 12 bytes are the xz stream header.
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"corrupt", corrupt},
        {"cut in the middle", packed.substr(0, packed.size() / 2)},
        {"last byte missing", packed.substr(0, packed.size() - 1)},
        {"header only", packed.substr(0, 12)},
        {"empty", ""},
        {"not xz", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = mDir.file("damaged.sxz");
        writeFile(file, c.content);
        TestSupport::expectThrow<Exception>(
            [&] { applyThroughUpdate(std::make_unique<IncrementalUpdateSxz>(file, 1990)); },
            "Failed to unpack data");
        EXPECT_EQ(rows(), mOriginal);
    }
}

// A packed empty text is a valid file, unlike the file of zero bytes in the test before. The 5
// announced operations are not demanded, and no progress is reported.
TEST_F(IncrementalUpdateTest, SxzFileWithEmptyTextRunsNothing)
{
    const std::string plain = mDir.file("empty.sql");
    writeFile(plain, "");
    IncrementalUpdateSxz part(xz(plain), 5);
    EXPECT_TRUE(applyCommitted(part).empty());
    EXPECT_EQ(rows(), mOriginal);
}

} // namespace

// One line is one statement; a line far longer than any real one (a 1 GiB line hides in 156 KB of
// XZ) is refused at the limit instead of being read into memory whole.
TEST_F(IncrementalUpdateTest, OverlongLineIsRefusedAtTheLimit)
{
    const std::string sql = mDir.file("long.sql");
    const std::string limit = std::to_string(IncrementalUpdateSql::kMaxLineLength);
    // The second line holds as many letters as the limit between SELECT ' and ';, so it is 10
    // characters too long. It is piped straight into xz and not stored unpacked. The first line is
    // valid and would set b to ran, so the final check also covers its rollback.
    ASSERT_EQ(run("(echo \"UPDATE T SET b = 'ran' WHERE a = 1;\"; printf \"SELECT '\"; head -c " + limit +
                  " /dev/zero | tr '\\0' a; echo \"';\") | xz -0 > " + shellQuote(sql + ".xz")),
              0);
    TestSupport::expectThrow<Exception::SanityError>(
        [&] { applyThroughUpdate(std::make_unique<IncrementalUpdateSxz>(sql + ".xz", 2)); },
        [&](const Exception::SanityError& error) {
            EXPECT_NE(std::string(error.what()).find("longer than"), std::string::npos) << error.what();
        });
    EXPECT_EQ(rows(), mOriginal);
}
