/*
 * Tests database images, the cache that keeps them, and the file identity and content reads that
 * tell whether a file is still the same. An image is made from an open database or from a file's
 * bytes, optionally with extra statements such as index creation, and is then opened like a
 * database under the original path. The cache hands an image out again if name, identity and tag
 * all match, and drops images to stay within a byte budget. The cache tests inherit the small
 * table of the image tests, so their images have equal sizes.
 */
#include "sqlite/DatabaseImage.h"
#include "files/FileContent.h"
#include "files/FileIdentity.h"
#include "sqlite/Database.h"
#include "sqlite/DatabaseImageCache.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>

#include "CaseName.h"
#include "Files.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace Veltor::Nds::Update;
using TestSupport::TempDir;

namespace {

// Times in this file are in nanoseconds, as in FileIdentity, so a millisecond is 1000000.
constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;
// Some time of day, with a fraction of a second as fine time stamps carry.
constexpr int64_t kNow = 1700000000 * kSecond + 123 * kMs;

// One row of the table below: the two time stamps of a file and whether they count as settled at
// kNow.
struct SettleCase
{
    const char* name;
    int64_t modified;
    int64_t changed;
    bool settled;
};

class Settling : public testing::TestWithParam<SettleCase>
{};

// Both time stamps have to be old enough; a recent one of either kind makes the identity
// unsettled.
TEST_P(Settling, OnlyTimesBeyondTheGranularityVouchForTheContent)
{
    const SettleCase& c = GetParam();
    FileIdentity identity;
    identity.modifiedNs = c.modified;
    identity.changedNs = c.changed;
    EXPECT_EQ(identity.isSettledAt(kNow), c.settled);
}

// kNow is 1700000000.123 s. With fractional stamps an age of 60 ms is enough and 10 ms is not. A
// modification time in whole seconds needs longer: 1699999998 is 2.123 s old and still unsettled,
// 1699999996 is 4.123 s old and settled. In those two rows the change time is 5 s old, so the
// modification time alone decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, Settling,
    testing::Values(SettleCase{"fine_and_a_second_old", kNow - kSecond, kNow - kSecond, true},
                    SettleCase{"fine_and_60_ms_old", kNow - 60 * kMs, kNow - 60 * kMs, true},
                    SettleCase{"changed_within_the_tick", kNow - kSecond, kNow - 10 * kMs, false},
                    SettleCase{"modified_within_the_tick", kNow - 10 * kMs, kNow - kSecond, false},
                    SettleCase{"in_the_future", kNow + kSecond, kNow + kSecond, false},
                    // Whole seconds: FAT's two-second modification times.
                    SettleCase{"coarse_and_2_s_old", 1699999998 * kSecond, kNow - 5 * kSecond, false},
                    SettleCase{"coarse_and_4_s_old", 1699999996 * kSecond, kNow - 5 * kSecond, true}),
    TestSupport::CaseName());

class DatabaseImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Region 2 occurs twice with another row in between, so a lookup by region has to gather
        // rows that are not adjacent.
        TestSupport::makeDatabase(mPath, "CREATE TABLE t(region INTEGER, name TEXT);"
                                         "INSERT INTO t VALUES (2, 'two'), (1, 'one'), (2, 'deux');");
    }

    static int count(Database& database, const std::string& sql)
    {
        // Stays empty if the query yields no row; std::stoi then throws and the test fails instead
        // of seeing a count of 0.
        std::string value;
        database.queryText(sql, value);
        return std::stoi(value);
    }

    // Has to be declared before mPath, whose initializer asks it for a file name.
    TempDir mFolder;
    std::string mPath = mFolder.file("t.db");
};

TEST_F(DatabaseImageTest, ReadsLikeTheFileWithTheIndexesAdded)
{
    // Opened read-only, so the index can be created in the image alone.
    Database file(mPath, true);
    const DatabaseImage image = DatabaseImage::of(file, {"CREATE INDEX byRegion ON t (region)"});
    Database copy(mPath, image);
    EXPECT_EQ(copy.getPath(), mPath);
    std::string rows;
    // Sorting by rowid fixes the order whether or not the index is used: the first and third rows
    // inserted, "two" and then "deux".
    copy.query("SELECT name FROM t WHERE region = 2 ORDER BY rowid",
               [&rows](const Row& row) { rows += row.column(0).toText() + " "; });
    EXPECT_EQ(rows, "two deux ");
    EXPECT_EQ(count(copy, "SELECT count(*) FROM sqlite_master WHERE name = 'byRegion'"), 1);
    // The file itself is not touched.
    EXPECT_EQ(TestSupport::sqliteCli(mPath, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
              "0\n");
}

TEST_F(DatabaseImageTest, MadeFromFileBytes)
{
    const DatabaseImage image = DatabaseImage::of(mPath, TestSupport::readFile(mPath), {});
    Database copy(mPath, image);
    EXPECT_EQ(count(copy, "SELECT count(*) FROM t"), 3);
}

TEST_F(DatabaseImageTest, IsReadOnlyAndSharedByItsConnections)
{
    // An optional lets this connection be made inside the block and outlive the image object,
    // which is destroyed at the end of it.
    std::optional<Database> first;
    {
        const DatabaseImage image = DatabaseImage::of(mPath, TestSupport::readFile(mPath), {});
        first.emplace(mPath, image);
        Database second(mPath, image);
        TestSupport::expectThrow<Exception::DatabaseError>([&] { second.execute("DELETE FROM t"); },
                                                           "attempt to write a readonly database");
    }
    // The image lives on with the connection that reads it.
    EXPECT_EQ(count(*first, "SELECT count(*) FROM t"), 3);
}

TEST_F(DatabaseImageTest, BytesThatAreNoDatabaseAreRefused)
{
    // Overwrites the valid database from SetUp with bytes that lack SQLite's header. The CREATE
    // INDEX statement passed below makes SQLite read them.
    TestSupport::writeFile(mPath, std::string(4096, 'x'));
    EXPECT_THROW(DatabaseImage::of(mPath, TestSupport::readFile(mPath), {"CREATE INDEX i ON t (region)"}),
                 Exception::DatabaseError);
}

TEST_F(DatabaseImageTest, StatementsThatFailAreRefused)
{
    Database file(mPath, true);
    // A failing statement has to prevent the image altogether, or a caller could be handed one
    // that lacks an index it asked for.
    EXPECT_THROW(DatabaseImage::of(file, {"CREATE INDEX i ON missing (region)"}), Exception::DatabaseError);
}

class DatabaseImageCacheTest : public DatabaseImageTest
{
protected:
    // Reads the file anew and builds a separate image on each call. The content does not change in
    // between, so the sizes are equal, which the budget arithmetic below relies on.
    DatabaseImage image() { return DatabaseImage::of(mPath, TestSupport::readFile(mPath), {}); }

    // Needs no real file. Just the inode varies, so two of these identities are equal exactly when
    // their numbers are.
    FileIdentity identity(int64_t inode) const
    {
        FileIdentity identity;
        identity.inode = static_cast<uint64_t>(inode);
        identity.size = 4096;
        return identity;
    }
};

TEST_F(DatabaseImageCacheTest, AnswersOnlyTheSameStateUnderTheSameTag)
{
    DatabaseImageCache cache;
    cache.store("a", identity(1), "tag", image());
    EXPECT_TRUE(cache.find("a", identity(1), "tag"));
    EXPECT_FALSE(cache.find("b", identity(1), "tag"));
    EXPECT_FALSE(cache.find("a", identity(1), "other tag"));
    // One hit after three lookups: misses are not counted.
    EXPECT_EQ(cache.hits(), 1u);
    // A lookup with another name or tag leaves the stored image in place, unlike the lookup with
    // another identity that follows.
    EXPECT_GT(cache.bytes(), 0u);

    // Another state of the file drops the image for good.
    EXPECT_FALSE(cache.find("a", identity(2), "tag"));
    EXPECT_EQ(cache.bytes(), 0u);
    // The identity that matched at first now misses as well, because the image is gone.
    EXPECT_FALSE(cache.find("a", identity(1), "tag"));
}

TEST_F(DatabaseImageCacheTest, NewImageOfAFileReplacesTheOld)
{
    DatabaseImageCache cache;
    cache.store("a", identity(1), "tag", image());
    cache.store("a", identity(2), "tag", image());
    // Two images were stored, yet the bytes of just one are counted, so the replaced image no
    // longer weighs on the budget.
    EXPECT_EQ(cache.bytes(), image().size());
    EXPECT_FALSE(cache.find("a", identity(1), "tag"));
}

TEST_F(DatabaseImageCacheTest, LeastRecentlyUsedGoFirst)
{
    const std::size_t size = image().size();
    // Room for exactly three images. Half of this budget is 1.5 times an image, so the size rule
    // tested below does not turn any of them away.
    DatabaseImageCache cache(3 * size);
    cache.store("a", identity(1), "", image());
    cache.store("b", identity(2), "", image());
    cache.store("c", identity(3), "", image());
    // The lookup also makes "a" the most recently used. That leaves "b" as the oldest, so storing
    // "d" pushes out "b" although "a" was stored earlier.
    ASSERT_TRUE(cache.find("a", identity(1), ""));
    cache.store("d", identity(4), "", image());
    EXPECT_EQ(cache.bytes(), 3 * size);
    EXPECT_FALSE(cache.find("b", identity(2), ""));
    EXPECT_TRUE(cache.find("a", identity(1), ""));
    EXPECT_TRUE(cache.find("c", identity(3), ""));
    EXPECT_TRUE(cache.find("d", identity(4), ""));
}

TEST_F(DatabaseImageCacheTest, KeepsNothingLargerThanHalfItsBudget)
{
    const std::size_t size = image().size();
    // One byte short of twice the image, so the image is just over half the budget. With a size of
    // 8192 the budget would be 16383 and its half 8191.
    DatabaseImageCache cache(2 * size - 1);
    EXPECT_FALSE(cache.accepts(static_cast<int64_t>(size)));
    EXPECT_TRUE(cache.accepts(static_cast<int64_t>(size / 2)));
    // Storing an image that is too large is no error; it is simply not kept, and the lookup
    // misses.
    cache.store("a", identity(1), "", image());
    EXPECT_FALSE(cache.find("a", identity(1), ""));
}

TEST(FileIdentityTest, ChangesOfAFileShowEvenWithTheTimePutBack)
{
    TempDir folder;
    const std::string path = folder.file("f");
    TestSupport::writeFile(path, "original");
    const FileIdentity before = *FileIdentity::of(path);
    const auto written = std::filesystem::last_write_time(path);
    // A later change, of the same length, by someone who sets the modification time back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        // Opening for both reading and writing keeps the existing bytes. One byte at offset 2 is
        // replaced, turning "original" into "orXginal" with the length still 8.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2);
        file.write("X", 1);
    }
    // Puts back the modification time, but the system updates the change time as it does so. That
    // is what still sets the two identities apart, and the pause above keeps the change times from
    // falling into the same clock tick.
    std::filesystem::last_write_time(path, written);
    const FileIdentity after = *FileIdentity::of(path);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.modifiedNs, before.modifiedNs);
    EXPECT_NE(after, before);

    // Replaced by rename: another inode, whatever the times.
    TestSupport::writeFile(path + ".new", "original");
    // Both files exist until the rename, so they cannot share an inode.
    std::filesystem::rename(path + ".new", path);
    EXPECT_NE(FileIdentity::of(path)->inode, after.inode);

    // A missing path and a folder both give an empty result, not an exception.
    EXPECT_FALSE(FileIdentity::of(folder.file("missing")));
    EXPECT_FALSE(FileIdentity::of(folder.path()));
}

TEST(FileContentTest, ReadsTheWholeFileWithItsState)
{
    TempDir folder;
    const std::string path = folder.file("f");
    const std::string data(100000, 'd');
    TestSupport::writeFile(path, data);
    const std::optional<FileContent> content = FileContent::read(path);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->bytes, data);
    EXPECT_TRUE(content->steady);
    // The identity delivered with the bytes must equal one queried separately, since nothing
    // changed the file in between.
    EXPECT_EQ(content->identity, *FileIdentity::of(path));
    EXPECT_FALSE(FileContent::read(folder.file("missing")));
    EXPECT_FALSE(FileContent::read(folder.path()));
}

} // namespace
