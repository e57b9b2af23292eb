/*
 * Exercises copy, move and delete operations that replace or remove one map file in steps. Execute
 * puts the new content beside the destination under a ".part" name, commit brings it into place,
 * and a copy's cleanup then drops the fetched file. Destroying an operation that was never
 * committed undoes its execute, so many tests end an inner scope first and look at the files
 * afterwards. Constructing an operation already deals with a ".part" file left by an earlier run.
 */
#include "install/PartialUpdateCopy.h"
#include "install/PartialUpdateDelete.h"
#include "install/PartialUpdateMove.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "RecordingPrinter.h"
#include "RecordingProgress.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

namespace {

// A fetched update file and the map file it replaces.
class PartialUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(mSource, "new content");
        writeFile(mDestination, "old content");
    }

    // The paths below are built from this folder and from each other, so the declaration order
    // matters: members are initialised from top to bottom.
    TempDir mDir;
    std::string mSource = mDir.file("fetch/00000001/update.bin");
    std::string mDestination = mDir.file("root/0/FILE.NDS");
    std::string mTemporary = mDestination + ".part";
};

TEST_F(PartialUpdateTest, CopyReplacesTheDestinationOnlyAtCommit)
{
    // Larger than one copy chunk, so progress comes in steps.
    const std::string content(20000, 'x');
    writeFile(mSource, content);
    PartialUpdateCopy copy(mDestination, mSource);
    RecordingProgress observer;
    copy.execute(observer);
    // The numbers fit steps of 8192 bytes, rounded down: 8192 * 100 / 20000 = 40, 16384 * 100 /
    // 20000 = 81, and the short last step ends at 100.
    EXPECT_EQ(observer.reports(), (std::vector<int>{40, 81, 100}));
    EXPECT_EQ(readFile(mDestination), "old content");
    EXPECT_EQ(readFile(mTemporary), content);

    copy.commit();
    EXPECT_EQ(readFile(mDestination), content);
    EXPECT_FALSE(exists(mTemporary));
    // Commit leaves the source alone; a copy gives it up only in cleanup, once the destination
    // holds the new content.
    EXPECT_TRUE(exists(mSource));
    copy.cleanup();
    EXPECT_FALSE(exists(mSource));
}

TEST_F(PartialUpdateTest, UncommittedCopyLeavesTheDestination)
{
    {
        PartialUpdateCopy copy(mDestination, mSource);
        copy.execute(NullProgressObserver::instance());
    }
    // The copy is destroyed by now, and its destructor has removed the ".part" file that execute
    // wrote.
    EXPECT_EQ(readFile(mDestination), "old content");
    EXPECT_FALSE(exists(mTemporary));
    EXPECT_TRUE(exists(mSource));
}

TEST_F(PartialUpdateTest, CopyCreatesANewFileInANewFolder)
{
    const std::string destination = mDir.file("root/new/folder/NEW.NDS");
    PartialUpdateCopy copy(destination, mSource);
    // Nothing is there to be replaced, so the weight is 0 and not an error.
    EXPECT_EQ(copy.weight(), 0u);
    copy.execute(NullProgressObserver::instance());
    copy.commit();
    EXPECT_EQ(readFile(destination), "new content");
}

TEST_F(PartialUpdateTest, WeightIsTheReplacedSizeInWholeMebibytes)
{
    const struct
    {
        uint64_t size;
        // Rounded down: one byte short of 5 MiB weighs 4, and one byte short of 1 MiB weighs 0.
        uint64_t weight;
    } cases[] = {{0, 0}, {(1 << 20) - 1, 0}, {5 << 20, 5}, {(5 << 20) - 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Resizing gives the file its length without writing megabytes of content.
        std::filesystem::resize_file(mDestination, c.size);
        EXPECT_EQ(PartialUpdateCopy(mDestination, mSource).weight(), c.weight);
        EXPECT_EQ(PartialUpdateMove(mDestination, mSource).weight(), c.weight);
    }
    std::filesystem::remove(mDestination);
    EXPECT_EQ(PartialUpdateCopy(mDestination, mSource).weight(), 0u);
    // A deletion weighs 1 even when its file is missing, unlike a copy, which weighs 0 then.
    EXPECT_EQ(PartialUpdateDelete(mDestination).weight(), 1u);
}

TEST_F(PartialUpdateTest, UncommittedMoveGivesTheFetchedFileBack)
{
    {
        PartialUpdateMove move(mDestination, mSource);
        RecordingProgress observer;
        move.execute(observer);
        // A move is a single rename, so there is one report and no steps in between.
        EXPECT_EQ(observer.reports(), std::vector<int>{100});
        EXPECT_FALSE(exists(mSource));
        EXPECT_EQ(readFile(mTemporary), "new content");
    }
    // The destructor renamed the ".part" file back, so the fetched file can be used for another
    // attempt.
    EXPECT_EQ(readFile(mSource), "new content");
    EXPECT_EQ(readFile(mDestination), "old content");
    EXPECT_FALSE(exists(mTemporary));
}

TEST_F(PartialUpdateTest, CommittedMoveStaysInPlace)
{
    {
        PartialUpdateMove move(mDestination, mSource);
        move.execute(NullProgressObserver::instance());
        move.commit();
        move.cleanup();
    }
    // Checked after the destructor has run, which must not take back a committed move.
    EXPECT_EQ(readFile(mDestination), "new content");
    EXPECT_FALSE(exists(mSource));
    EXPECT_FALSE(exists(mTemporary));
}

TEST_F(PartialUpdateTest, MoveThatCannotBeUndoneKeepsTheFetchedFile)
{
    const std::string folder = mDir.file("fetch/00000001");
    // Created outside the scope below, because the message comes from the move's destructor.
    RecordingPrinter printer;
    {
        PartialUpdateMove move(mDestination, mSource);
        move.execute(NullProgressObserver::instance());
        // The source's folder turns into a file, so the rename back must fail.
        std::filesystem::remove_all(folder);
        writeFile(folder, "in the way");
    }
    // The text after the last colon is the reason for the failure and is left open here.
    EXPECT_TRUE(printer.contains("E Failed to restore moved partial update file " + mSource + ": "));
    // The ".part" file is now the only copy of the fetched content, so a failed undo must not
    // delete it.
    EXPECT_EQ(readFile(mTemporary), "new content");
    EXPECT_EQ(readFile(mDestination), "old content");
}

TEST_F(PartialUpdateTest, DeleteRemovesTheDestinationAtCommit)
{
    {
        PartialUpdateDelete deletion(mDestination);
        RecordingProgress observer;
        deletion.execute(observer);
        EXPECT_TRUE(observer.reports().empty());
    }
    // Without a commit the deletion had no effect, as execute removes nothing.
    EXPECT_TRUE(exists(mDestination));
    PartialUpdateDelete deletion(mDestination);
    deletion.execute(NullProgressObserver::instance());
    deletion.commit();
    EXPECT_FALSE(exists(mDestination));
}

TEST_F(PartialUpdateTest, LeftoverOfAnEarlierRun)
{
    using Make = std::unique_ptr<UpdateOperation> (*)(const std::string&, const std::string&);
    // The lambdas spell out their return type because a function pointer needs exactly that type,
    // not a pointer to the derived class.
    const struct
    {
        const char* name;
        Make make;
        bool sourceFetched;
        bool leftoverBecomesSource;
    } cases[] = {
        {"copy",
         [](const std::string& d, const std::string& s) -> std::unique_ptr<UpdateOperation> {
             return std::make_unique<PartialUpdateCopy>(d, s);
         },
         true, false},
        {"delete",
         [](const std::string& d, const std::string&) -> std::unique_ptr<UpdateOperation> {
             return std::make_unique<PartialUpdateDelete>(d);
         },
         true, false},
        {"move of a fetched file",
         [](const std::string& d, const std::string& s) -> std::unique_ptr<UpdateOperation> {
             return std::make_unique<PartialUpdateMove>(d, s);
         },
         true, false},
        // Killed between execute and commit: the ".part" file is the fetched file itself.
        {"interrupted move",
         [](const std::string& d, const std::string& s) -> std::unique_ptr<UpdateOperation> {
             return std::make_unique<PartialUpdateMove>(d, s);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(mTemporary, "left over");
        if (c.sourceFetched)
            writeFile(mSource, "new content");
        else
            std::filesystem::remove(mSource);

        // Constructing is enough to clear the leftover; execute is not called in this test.
        const auto operation = c.make(mDestination, mSource);
        EXPECT_FALSE(exists(mTemporary));
        if (c.leftoverBecomesSource) {
            // Here the source is gone and the leftover is the only copy, so it is renamed back
            // instead of deleted.
            EXPECT_EQ(readFile(mSource), "left over");
        }
        EXPECT_EQ(readFile(mDestination), "old content");
    }
}

TEST_F(PartialUpdateTest, MissingSourceFailsBeforeTouchingAnything)
{
    std::filesystem::remove(mSource);
    const std::string expected = "Sanity check failed: open file " + mSource;
    PartialUpdateCopy copy(mDestination, mSource);
    PartialUpdateMove move(mDestination, mSource);
    // The casts give both pointers the same type, which the braced list needs for its element
    // type.
    for (UpdateOperation* operation :
         {static_cast<UpdateOperation*>(&copy), static_cast<UpdateOperation*>(&move)}) {
        TestSupport::expectThrow<Exception::SanityError>(
            [&] { operation->execute(NullProgressObserver::instance()); }, expected);
        EXPECT_FALSE(exists(mTemporary));
    }
    EXPECT_EQ(readFile(mDestination), "old content");
}

} // namespace
