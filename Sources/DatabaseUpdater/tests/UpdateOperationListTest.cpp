/*
 * Checks how UpdateOperationList turns transactions into operations on destination files and runs
 * them. append() gathers the SQL transactions of one database in one operation and refuses
 * unsupported types, mixed kinds and names that leave their folder. After that the order is
 * execute(), commit() and cleanup(): execute() works on every database but the last, commit() runs
 * the last one and makes the changes final, and cleanup() removes the update files. A list
 * destroyed before commit() leaves the databases unchanged.
 */
#include "install/UpdateOperationList.h"
#include "api/APIAdapter.h"
#include "install/DatabaseUpdate.h"
#include "install/PartialUpdateCopy.h"
#include "install/PartialUpdateDelete.h"
#include "install/PartialUpdateMove.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Exception.h>

#include "FakeKeyProvider.h"
#include "Files.h"
#include "RecordingProgress.h"
#include "RecordingVfs.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

namespace {

// Transactions of product (1, 2, 3), version 5 to 6, region 7, block 3.
class UpdateOperationListTest : public ::testing::Test
{
protected:
    // The body runs after all members are built, so mKeyProvider received mConfig before this
    // provider was set. The key test needs the provider to reach it all the same.
    UpdateOperationListTest() { mConfig.setKeyProvider(mKeys); }

    // In these tests type 0 makes a partial update of a whole file, while types 1 and 2 make a
    // database update. numOperations becomes the weight of the transaction in the progress.
    static TransactionDefinition transaction(const std::string& destinationUri, int type,
                                             const std::string& sourceUri, int compression = 0,
                                             int numOperations = 1)
    {
        TransactionDefinition t;
        t.sourceUri = sourceUri;
        t.numOperations = numOperations;
        t.fromVersion = 5;
        t.toVersion = 6;
        t.updateRegionId = 7;
        t.buildingBlockId = 3;
        t.destinationUri = destinationUri;
        t.transactionType = type;
        t.compressionType = compression;
        return t;
    }

    std::string sourcePath(const std::string& name) const
    {
        // Product and versions have to match those in transaction(), or the list would look for
        // the update file in another place.
        return mLayout.resourcePath(ResourceRequest(mProduct, 5, 6, name));
    }

    // Keeps the order of the list, which some cases compare.
    static std::vector<std::string> destinations(const UpdateOperationList& list)
    {
        std::vector<std::string> paths;
        for (const auto& operation : list.getOperations())
            paths.push_back(operation->getDestinationPath());
        return paths;
    }

    // Declared first because the layout and the configuration take their paths from it, and
    // destroyed last, after everything that uses the folder.
    TempDir mDir;
    FileLayout mLayout{mDir.file("fetch"), mDir.file("root")};
    Product mProduct{1, 2, 3};
    FakeKeyProvider mKeys;
    ClientConfig mConfig{mDir.file("fetch"), mDir.file("root"), "eng", "GBR"};
    APIAdapter::KeyProvider mKeyProvider{mConfig};
    // With an empty key table no database has a key id, so each is opened without key parameters.
    EncryptionKeys mNoKeys{mKeyProvider, {}};
};

TEST_F(UpdateOperationListTest, DatabaseWithTheLatestPartComesLast)
{
    UpdateOperationList list(mLayout, mProduct, false);
    list.append(transaction("X.NDS", 2, "a.sql", 0, 2), mNoKeys);
    list.append(transaction("Y.NDS", 1, "b.nup", 0, 3), mNoKeys);
    // The second part for X.NDS joins the existing operation and moves it behind Y.NDS, although
    // X.NDS was appended first.
    list.append(transaction("X.NDS", 2, "c.sxz", 1, 4), mNoKeys);

    EXPECT_EQ(destinations(list),
              (std::vector<std::string>{mDir.file("root/Y.NDS"), mDir.file("root/X.NDS")}));
    EXPECT_EQ(list.getOperations()[0]->weight(), 3u);
    // Both parts of X.NDS count: 2 + 4 = 6.
    EXPECT_EQ(list.getOperations()[1]->weight(), 6u);
}

TEST_F(UpdateOperationListTest, PartialAndDatabaseUpdatesOfOneFileExcludeEachOther)
{
    const std::string destination = mDir.file("root/X.NDS");
    // The first transaction settles what kind of operation a file gets. A second partial update of
    // the same file is refused as well, as the last row shows.
    const struct
    {
        int firstType;
        int secondType;
        std::string message;
    } cases[] = {
        {0, 2,
         "Sanity check failed: Trying to append SQL update statements to non database update of " +
             destination},
        {0, 1,
         "Sanity check failed: Trying to append SQL update statements to non database update of " +
             destination},
        {2, 0,
         "Sanity check failed: Trying to apply partial update on previously modified file " + destination},
        {0, 0,
         "Sanity check failed: Trying to apply partial update on previously modified file " + destination},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        UpdateOperationList list(mLayout, mProduct, false);
        // No file named "first" or "second" exists, so the refusal has to come from append() and
        // not from reading the update.
        list.append(transaction("X.NDS", c.firstType, "first"), mNoKeys);
        TestSupport::expectThrow<Exception::SanityError>(
            [&] { list.append(transaction("X.NDS", c.secondType, "second"), mNoKeys); }, c.message);
        // The refused transaction must not remove or replace the operation already in the list.
        EXPECT_EQ(list.getOperations().size(), 1u);
    }
}

TEST_F(UpdateOperationListTest, UnsupportedTransactionsLeaveTheListAlone)
{
    const struct
    {
        int type;
        int compression;
        const char* message;
    } cases[] = {
        {2, 2, "Sanity check failed: Unsupported compression type"},
        {2, -1, "Sanity check failed: Unsupported compression type"},
        {3, 0, "Sanity check failed: Unsupported transaction type"},
        {-1, 0, "Sanity check failed: Unsupported transaction type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        UpdateOperationList list(mLayout, mProduct, false);
        // A valid entry goes in first. The bad transaction then names a new file, so an operation
        // created before the checks would show up as Y.NDS.
        list.append(transaction("X.NDS", 2, "a.sql"), mNoKeys);
        TestSupport::expectThrow<Exception::SanityError>(
            [&] { list.append(transaction("Y.NDS", c.type, "b", c.compression), mNoKeys); }, c.message);
        EXPECT_EQ(destinations(list), std::vector<std::string>{mDir.file("root/X.NDS")});
    }
}

TEST_F(UpdateOperationListTest, NamesThatLeaveTheirFolderAreRefused)
{
    UpdateOperationList list(mLayout, mProduct, false);
    // Here the destination leaves the root folder; in the next call the source leaves the folder
    // of its update.
    EXPECT_THROW(list.append(transaction("../outside.NDS", 2, "a.sql"), mNoKeys), Exception::SanityError);
    EXPECT_THROW(list.append(transaction("X.NDS", 0, "../../a.bin"), mNoKeys), Exception::SanityError);
    EXPECT_TRUE(list.getOperations().empty());
}

TEST_F(UpdateOperationListTest, PartialTransactionsBecomeCopiesMovesOrDeletions)
{
    writeFile(sourcePath("new.bin"), "new");
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move);
        // The last argument chooses between moving and copying the fetched file. It makes no
        // difference to the deletion of B.NDS.
        UpdateOperationList list(mLayout, mProduct, move);
        list.append(transaction("A.NDS", 0, "new.bin"), mNoKeys);
        list.append(transaction("B.NDS", 0, ""), mNoKeys);
        const auto& operations = list.getOperations();
        ASSERT_EQ(operations.size(), 2u);
        if (move)
            EXPECT_NE(dynamic_cast<PartialUpdateMove*>(operations[0].get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<PartialUpdateCopy*>(operations[0].get()), nullptr);
        EXPECT_NE(dynamic_cast<PartialUpdateDelete*>(operations[1].get()), nullptr);
    }
}

// Four block databases, each receiving one SQL file; the names give the list order.
class FourDatabasesTest : public UpdateOperationListTest
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i) {
            makeDatabase(database(i), "CREATE TABLE T (a INTEGER PRIMARY KEY, b);"
                                      "INSERT INTO T VALUES (1, 'one'), (2, 'two');");
            // Both rows are changed and row 1 is then deleted, so a complete update leaves exactly
            // "2|changed".
            writeFile(sourcePath(update(i)), "UPDATE T SET b = 'changed';\nDELETE FROM T WHERE a = 1;\n");
        }
    }

    std::string database(int i) const { return mDir.file("root/" + std::to_string(i) + ".NDS"); }
    static std::string update(int i) { return std::to_string(i) + ".sql"; }

    // The .sha3sum command hashes the content of a database rather than the bytes of its file, so
    // a mere change of page layout does not count as a difference.
    std::vector<std::string> checksums() const
    {
        std::vector<std::string> sums;
        for (int i = 1; i <= 4; ++i)
            sums.push_back(sqliteCli(database(i), ".sha3sum"));
        return sums;
    }

    void appendAll(UpdateOperationList& list)
    {
        // The weight 2 matches the two statements in each update file, which keeps the progress
        // figures easy to compute.
        for (int i = 1; i <= 4; ++i)
            list.append(transaction(std::to_string(i) + ".NDS", 2, update(i), 0, 2), mNoKeys);
    }
};

TEST_F(FourDatabasesTest, FailureInTheThirdLeavesAllFourUnchanged)
{
    // The DELETE succeeds before the INSERT fails on the missing table. By then databases 1 and 2
    // have run completely and database 3 has changes of its own, and all of that has to be undone.
    writeFile(sourcePath(update(3)), "DELETE FROM T;\nINSERT INTO Missing VALUES (1);\n");
    const auto before = checksums();
    {
        // The scope ends the list without commit(), so its open changes are dropped before the
        // checksums are taken again.
        UpdateOperationList list(mLayout, mProduct, false);
        appendAll(list);
        EXPECT_THROW(list.execute(NullProgressObserver::instance()), Exception::DatabaseError);
    }
    EXPECT_EQ(checksums(), before);
}

TEST_F(FourDatabasesTest, LastDatabaseRunsInTheCommitPhase)
{
    // Has to exist before the list opens a database, as it reports the ones opened through it.
    RecordingVfs vfs;
    const auto wasOpened = [&](int i) {
        const auto opened = vfs.opened();
        return std::any_of(opened.begin(), opened.end(),
                           [&](const auto& d) { return d.path == database(i); });
    };
    UpdateOperationList list(mLayout, mProduct, false);
    appendAll(list);

    RecordingProgress executing;
    list.execute(executing);
    EXPECT_TRUE(wasOpened(3));
    // The fourth database must stay untouched until commit(), even though execute() has already
    // reported 100.
    EXPECT_FALSE(wasOpened(4));
    EXPECT_EQ(executing.last(), 100);

    RecordingProgress committing;
    list.commit(committing);
    // The total is 4 * 2 + 2 = 10. The two statements of the last database give 1 and 2 of 10,
    // then each of the four commits adds 2: 4, 6, 8 and 10.
    EXPECT_TRUE(wasOpened(4));
    // Total: four weights of 2 plus the last one's again; its execution fills the first 2 of 10.
    EXPECT_EQ(committing.reports(), (std::vector<int>{10, 20, 40, 60, 80, 100}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(sqliteCli(database(i), "SELECT * FROM T"), "2|changed\n");

    // The update files are needed up to the commit, since the last one is read only there.
    list.cleanup();
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(exists(sourcePath(update(i))));
}

TEST_F(FourDatabasesTest, KeyIdsComeFromTheKeyTable)
{
    RecordingVfs vfs;
    mKeys.keyStoreId = 2;
    // The table is keyed by the full destination path. Only 2.NDS has an entry, with key id 9.
    const EncryptionKeys keys(mKeyProvider, {{database(2), 9}});
    UpdateOperationList list(mLayout, mProduct, false);
    list.append(transaction("1.NDS", 2, update(1)), keys);
    list.append(transaction("2.NDS", 2, update(2)), keys);
    list.execute(NullProgressObserver::instance());
    // 2.NDS is the last database and is therefore opened only here; without the commit its
    // parameters would be missing below.
    list.commit(NullProgressObserver::instance());

    std::map<std::string, std::map<std::string, std::string>> parameters;
    // A path opened more than once keeps the parameters of its latest opening.
    for (const auto& opened : vfs.opened())
        parameters[opened.path] = opened.parameters;
    EXPECT_TRUE(parameters.at(database(1)).empty());
    // The key id 9 comes from the table and the key store id 2 from the fake provider.
    EXPECT_EQ(parameters.at(database(2)), (std::map<std::string, std::string>{
                                              {"ndsSupplierId", "1"}, {"keyStoreId", "2"}, {"keyId", "9"}}));
}

} // namespace
