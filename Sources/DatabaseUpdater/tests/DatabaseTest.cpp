/*
 * Tests the SQLite wrapper: opening connections, running statements, handing rows to a callback,
 * and turning failures into typed exceptions. Each fixture test starts from a small table of three
 * rows in its own folder. Where the state on disk matters, the file is read through the
 * command-line tool, which sees what was committed and not what the tested connection has pending.
 * Other tests cover key parameters passed through the database URI, the SQLite version check, and
 * the moving and scoping of connections, statements and transactions.
 */
#include "sqlite/Database.h"
#include "sqlite/ColumnValue.h"
#include "sqlite/Row.h"
#include "sqlite/Statement.h"
#include "sqlite/Transaction.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include "Files.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Veltor::Nds::Update;
using TestSupport::TempDir;

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPath = mDir.file("map.db");
        // The rows cover an ordinary value, NULL in every column, and an integer too large for 32
        // bits.
        TestSupport::makeDatabase(mPath, "CREATE TABLE t(a INTEGER, b TEXT, c BLOB);"
                                         "INSERT INTO t VALUES (1, 'one', NULL), (NULL, NULL, NULL),"
                                         " (5000000000, 'big', x'01');");
    }

    std::string parameter(Database& db, const char* name)
    {
        const char* value = sqlite3_uri_parameter(sqlite3_db_filename(db.handle(), "main"), name);
        return value ? value : "<none>";
    }

    TempDir mDir;
    std::string mPath;
};

} // namespace

TEST_F(DatabaseTest, ReadsColumnsWithTheirConversions)
{
    Database db(mPath, true);
    std::vector<std::tuple<int, int64_t, bool, std::string, bool>> rows;
    const int count = db.query("SELECT a, b FROM t ORDER BY rowid", [&](const Row& row) {
        rows.emplace_back(row.column(0).toInt(), row.column(0).toInt64(), row.column(0).toBool(),
                          row.column(1).toText(), row.column(1).isNull());
    });
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[0], std::make_tuple(1, int64_t{1}, true, std::string("one"), false));
    // NULL converts to 0, false and an empty text without an error, so isNull() is what tells it
    // from a real zero or empty text.
    EXPECT_EQ(rows[1], std::make_tuple(0, int64_t{0}, false, std::string(), true));
    // 5000000000 exceeds the 32-bit maximum of 2147483647, so just the 64-bit reading is checked
    // for this row.
    EXPECT_EQ(std::get<1>(rows[2]), 5000000000LL);
}

TEST_F(DatabaseTest, OnlyTheFirstStatementOfATextRuns)
{
    Database db(mPath, true);
    // The second statement would add two rows; a count of 1 shows it did not run.
    int rows = db.query("SELECT 1; SELECT 2 UNION SELECT 3", [](const Row&) {});
    EXPECT_EQ(rows, 1);
    std::string out = "unchanged";
    EXPECT_EQ(db.queryText("PRAGMA zipvfs_journal_mode", out), 0);
    EXPECT_EQ(out, "unchanged");
}

TEST_F(DatabaseTest, TextThatCompilesToNothingYieldsNoRow)
{
    Database db(mPath, false);
    // SQLite compiles such texts to no statement at all, which has to count as zero rows and not
    // as a failure.
    for (const char* sql : {"", "   ", "\r", "-- only a comment", "/* c */"})
        EXPECT_EQ(db.execute(sql), 0) << sql;
}

TEST_F(DatabaseTest, ExecuteAllRunsEveryStatement)
{
    Database db(mPath, false);
    // The comment between the inserts and the trailing blanks must neither end the run early nor
    // cause an error.
    db.executeAll("INSERT INTO t(a) VALUES (7); -- note\n INSERT INTO t(a) VALUES (8);  ");
    std::string count;
    db.queryText("SELECT count(*) FROM t WHERE a IN (7, 8)", count);
    EXPECT_EQ(count, "2");
    EXPECT_FALSE(db.inTransaction());
    db.execute("BEGIN");
    EXPECT_TRUE(db.inTransaction());
    db.execute("ROLLBACK");
}

TEST_F(DatabaseTest, ReadOnlyConnectionCannotWrite)
{
    Database db(mPath, true);
    EXPECT_THROW(db.execute("DELETE FROM t"), Exception::DatabaseError);
    EXPECT_EQ(TestSupport::sqliteCli(mPath, "SELECT count(*) FROM t"), "3\n");
}

TEST_F(DatabaseTest, ReadOnlyOpenRollsBackTheHotJournalOfAKilledWriter)
{
    // Enough pages that the writer's changes spill into the file before it dies.
    TestSupport::makeDatabase(mPath,
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 400) INSERT INTO t SELECT i, hex(randomblob(450)), NULL FROM n;");
    // Two measures of the same state: the hash covers the logical content, the bytes cover the raw
    // file. After the interruption the bytes must differ, and after recovery the hash must be the
    // same again.
    const std::string before = TestSupport::sqliteCli(mPath, ".sha3sum");
    const std::string bytesBefore = TestSupport::readFile(mPath);
    TestSupport::interruptTransaction(mPath, "UPDATE t SET b = 'changed';");
    ASSERT_NE(TestSupport::readFile(mPath), bytesBefore) << "nothing spilled: the test proves nothing";

    Database db(mPath, true);
    std::string changed;
    db.queryText("SELECT count(*) FROM t WHERE b = 'changed'", changed);
    EXPECT_EQ(changed, "0");
    // Checked before the command-line tool runs again, because that tool would itself roll back a
    // hot journal and hide a failure here.
    EXPECT_FALSE(TestSupport::exists(mPath + "-journal"));
    EXPECT_EQ(TestSupport::sqliteCli(mPath, ".sha3sum"), before);
}

TEST_F(DatabaseTest, MissingFileFailsInBothModesAndIsNeverCreated)
{
    TestSupport::RecordingPrinter printer;
    const std::string missing = mDir.file("absent.db");
    // The writable mode matters most, since SQLite can be told to create a missing file when it
    // opens one for writing.
    for (bool readOnly : {true, false}) {
        TestSupport::expectThrow<Exception::DatabaseError::OpenDatabaseError>(
            [&] { Database db(missing, readOnly); },
            [&](const Exception::DatabaseError::OpenDatabaseError& e) { EXPECT_EQ(e.getPath(), missing); });
    }
    EXPECT_FALSE(TestSupport::exists(missing));
    EXPECT_TRUE(printer.contains("Failed to open database " + missing));
}

TEST_F(DatabaseTest, KeyParametersReachSqlite)
{
    {
        Database db(mPath, "a b/c~", true);
        EXPECT_EQ(parameter(db, "password"), "a b/c~"); // sent as a%20b%2fc~ and decoded by SQLite
    }
    {
        Database db(mPath, std::string(), true);
        // An empty password leaves the parameter out instead of sending an empty value.
        EXPECT_EQ(parameter(db, "password"), "<none>");
    }
    {
        Database db(mPath, "C:\\keys\\my store", "pw", 7, true);
        EXPECT_EQ(parameter(db, "keyStore"), "C:\\keys\\my store");
        EXPECT_EQ(parameter(db, "password"), "pw");
        EXPECT_EQ(parameter(db, "keyId"), "7");
    }
    {
        Database db(mPath, 3, 0, 7, true);
        EXPECT_EQ(parameter(db, "ndsSupplierId"), "3");
        // Zero is passed on as a real id, unlike the empty password above, which is left out.
        EXPECT_EQ(parameter(db, "keyStoreId"), "0");
        EXPECT_EQ(parameter(db, "keyId"), "7");
    }
}

TEST_F(DatabaseTest, PathsAndKeyStoresCannotInjectParameters)
{
    // Left unescaped in a URI, "?" would begin the parameters, "#" would begin a fragment and
    // "%41" would turn into "A".
    const std::string odd = mDir.file("odd?x=1#%41.db");
    TestSupport::makeDatabase(odd, "CREATE TABLE odd(x);");
    Database db(odd, "s&password=evil", "pw", 1, true);
    EXPECT_EQ(parameter(db, "x"), "<none>");
    // An unescaped "&" in the key store name would start a second password parameter; the whole
    // text has to stay in keyStore.
    EXPECT_EQ(parameter(db, "password"), "pw");
    EXPECT_EQ(parameter(db, "keyStore"), "s&password=evil");
    std::string name;
    db.queryText("SELECT name FROM sqlite_master", name);
    // Finding this table proves that the oddly named file was opened, not one with a shortened or
    // decoded name.
    EXPECT_EQ(name, "odd");
}

TEST(DatabaseEncoding, PasswordPercentEncoding)
{
    EXPECT_EQ(Database::encodeUriValue("a b/c~"), "a%20b%2fc~");
    EXPECT_EQ(Database::encodeUriValue("Az09-._~"), "Az09-._~");
    // Encoding works byte by byte, so the two bytes of one UTF-8 character become two escapes,
    // with hex digits in lower case.
    EXPECT_EQ(Database::encodeUriValue("\xC3\xA9&="), "%c3%a9%26%3d");
}

namespace {
// SQLite's number is major * 1000000 + minor * 1000 + patch, so 3.8.10 gives 3008010. The fourth
// part appears in the text alone.
int oldVersionNumber()
{
    return 3008010;
}
const char* oldVersionText()
{
    return "3.8.10.2";
}
int minimalVersionNumber()
{
    return 3008011;
}
const char* minimalVersionText()
{
    return "3.8.11.1";
}
} // namespace

TEST_F(DatabaseTest, SqliteVersionIsCheckedOnEveryOpen)
{
    {
        const detail::SqliteVersionOverride old(&oldVersionNumber, &oldVersionText);
        TestSupport::expectThrow<Exception::DatabaseError::SqliteVersionError>(
            [&] { Database db(mPath, true); },
            [&](const Exception::DatabaseError::SqliteVersionError& e) {
                EXPECT_EQ(e.getCurrentVersion(), "3.8.10.2");
                EXPECT_EQ(e.getMinimalVersion(), "3.8.11.1");
            });
    }
    {
        // The boundary case: a version equal to the minimum is accepted.
        const detail::SqliteVersionOverride minimal(&minimalVersionNumber, &minimalVersionText);
        EXPECT_NO_THROW(Database(mPath, true));
    }
    // The library's own version is back once the override is gone, even after a failed check.
    EXPECT_NO_THROW(Database(mPath, true));
}

TEST_F(DatabaseTest, FailedPrepareAndStepThrowDatabaseError)
{
    Database db(mPath, false);
    EXPECT_THROW(db.execute("SELEKT 1"), Exception::DatabaseError);
    // Creating the index succeeds because the three values of a are distinct. The insert below
    // compiles but then fails when it runs, while the misspelled statement above already fails to
    // compile.
    db.execute("CREATE UNIQUE INDEX ua ON t(a)");
    EXPECT_THROW(db.execute("INSERT INTO t(a) VALUES (1)"), Exception::DatabaseError);
    // An exception from the row handler has to reach the caller with its own type, not wrapped in
    // a DatabaseError.
    EXPECT_THROW(db.query("SELECT a FROM t", [](const Row&) { throw std::runtime_error("handler"); }),
                 std::runtime_error);
    EXPECT_EQ(db.execute("SELECT 1"), 1); // the statement of the failed handler was finalized
}

TEST_F(DatabaseTest, ConnectionsAndStatementsMove)
{
    Database first(mPath, false);
    Database second(std::move(first));
    EXPECT_EQ(second.execute("SELECT a FROM t"), 3);
    // A connection that was moved from can still be asked, and reports no transaction.
    EXPECT_FALSE(first.inTransaction());
    Database third(mPath, true);
    third = std::move(second); // the read-only connection closes, the moved one stays open
    // Succeeding at a delete shows that third now holds the writable connection, although it was
    // opened read-only. The result is 0 because a DELETE yields no rows.
    EXPECT_EQ(third.execute("DELETE FROM t WHERE a = 1"), 0);

    Statement statement(third, "SELECT a FROM t ORDER BY rowid");
    Statement moved(std::move(statement));
    EXPECT_FALSE(statement.step()); // nothing left to step
    EXPECT_TRUE(moved.step());
    // The row with a = 1 was deleted above, so the first row left is the one with NULL, which
    // reads as 0.
    EXPECT_EQ(moved.row().column(0).toInt(), 0);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    const std::string count = "SELECT count(*) FROM t";
    Database db(mPath, false);
    {
        // Leaving the block without a commit has to undo the delete; the second block differs just
        // by its commit.
        Transaction transaction(db);
        db.execute("DELETE FROM t");
        EXPECT_TRUE(db.inTransaction());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(TestSupport::sqliteCli(mPath, count), "3\n");
    {
        Transaction transaction(db);
        db.execute("DELETE FROM t");
        transaction.commit();
    }
    EXPECT_EQ(TestSupport::sqliteCli(mPath, count), "0\n");
    // A statement that ended the transaction already leaves nothing to roll back, and no error.
    TestSupport::RecordingPrinter printer;
    {
        Transaction transaction(db);
        db.execute("ROLLBACK");
    }
    // Error lines are recorded with the prefix "E ", so this covers any error logged while the
    // transaction object was destroyed.
    EXPECT_FALSE(printer.contains("E "));
}

TEST_F(DatabaseTest, RefusedTransactionControlFailsAtPrepare)
{
    Database db(mPath, false);
    Transaction transaction(db);
    db.refuseTransactionControl(true);
    for (const char* sql : {"COMMIT", "ROLLBACK", "BEGIN", "END"})
        EXPECT_THROW(db.execute(sql), Exception::DatabaseError) << sql;
    // Savepoints stay allowed because they nest inside the open transaction: releasing an inner
    // one does not commit the outer one, as the next check confirms.
    EXPECT_NO_THROW(db.executeAll("SAVEPOINT s; DELETE FROM t; ROLLBACK TO s; RELEASE s;"));
    EXPECT_TRUE(db.inTransaction());
    // Has to be lifted before the commit, since COMMIT is among the refused statements.
    db.refuseTransactionControl(false);
    EXPECT_NO_THROW(transaction.commit());
}
