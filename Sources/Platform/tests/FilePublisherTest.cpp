/*
 * Runs the file publishing functions on real temporary folders and checks what is left on disk
 * after success, failure and a kill. Faults come from replacement FileOps tables: a ScopedFileOps
 * puts one in force for a block, and its functions disturb one step and leave the others to the
 * system. The tests then read the folder back, since the names and contents that remain matter as
 * much as the error thrown. kFaulty is steered by globals that a test must set before it
 * publishes.
 */
#include <Platform/Error.h>
#include <Platform/FileOps.h>
#include <Platform/FilePublisher.h>
#include <Platform/Sync.h>
#include <Platform/WriteBack.h>

#include "Files.h"
#include "ForkedChild.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <vector>

namespace {

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The one call that fails, with its errno; the others are the system's.
enum class Failing
{
    Nothing,
    Open,
    Write,
    Fsync,
    Close,
    Rename,
    SyncRange,
};
// The functions of kFaulty capture nothing, so they get the failing step and its errno through
// these globals. They are not reset afterwards, and matter just while kFaulty is in force.
Failing gFailing;
int gError;
int gRangesSynced;

// Sets errno as a side effect when the step matches, so a caller must return its failure value
// right away, with no call between that could change errno.
bool Fails(Failing step)
{
    if (gFailing != step)
        return false;
    errno = gError;
    return true;
}

// The entries are positional and must keep the member order of FileOps. read and unlink go
// straight to the system: removing the temporary has to work after a failed step.
const Platform::FileOps kFaulty = {
    [](const char* path, int flags, mode_t mode) {
        // Folders are opened to be synced; letting them through keeps an Open failure on the
        // temporary file.
        return !(flags & O_DIRECTORY) && Fails(Failing::Open)
                   ? -1
                   : Platform::SystemFileOps().open(path, flags, mode);
    },
    [](int descriptor, const void* data, std::size_t size) -> ssize_t {
        return Fails(Failing::Write) ? -1 : Platform::SystemFileOps().write(descriptor, data, size);
    },
    Platform::SystemFileOps().read,
    [](int descriptor) { return Fails(Failing::Fsync) ? -1 : Platform::SystemFileOps().fsync(descriptor); },
    [](int descriptor) {
        // The descriptor is really closed before the failure is reported, else each failing case
        // would leak one.
        Platform::SystemFileOps().close(descriptor);
        return Fails(Failing::Close) ? -1 : 0;
    },
    [](const char* from, const char* to) {
        return Fails(Failing::Rename) ? -1 : Platform::SystemFileOps().rename(from, to);
    },
    Platform::SystemFileOps().unlink,
    [](int descriptor, off_t offset, off_t bytes, unsigned flags) {
        ++gRangesSynced;
        return Fails(Failing::SyncRange)
                   ? -1
                   : Platform::SystemFileOps().syncRange(descriptor, offset, bytes, flags);
    },
};

// The second text is shorter than the first: written over it in place without truncation, the file
// would read "second longer text".
TEST(FilePublisher, ReplacesTheWholeFileAndLeavesNothingElse)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ACTIONS.JSON");
    Platform::PublishFile(path, "first, longer text");
    Platform::PublishFile(path, "second");
    EXPECT_EQ(TestSupport::readFile(path), "second");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"ACTIONS.JSON"});
}

// Whichever step fails on a full or pulled volume, the old file stays, no temporary is left, and
// the error names the step, the file and the system's reason.
TEST(FilePublisher, AFailingStepKeepsTheOldFile)
{
    struct Case
    {
        Failing failing;
        Platform::Error::Step step;
        const char* text;
        // True when the error names the target; the earlier steps work on the temporary and name
        // that.
        bool onTarget;
    };
    const Case cases[] = {
        {Failing::Open, Platform::Error::Step::Create, "cannot create ", false},
        {Failing::Write, Platform::Error::Step::Write, "cannot write ", false},
        {Failing::Fsync, Platform::Error::Step::Sync, "cannot sync ", false},
        {Failing::Close, Platform::Error::Step::Close, "cannot close ", false},
        {Failing::Rename, Platform::Error::Step::Replace, "cannot replace ", true},
    };
    for (const Case& c : cases) {
        for (const int error : {ENOSPC, EIO}) {
            TestSupport::TempDir folder;
            const std::string path = folder.file("fetched_cache.txt");
            TestSupport::writeFile(path, "old");
            gFailing = c.failing;
            gError = error;
            try {
                // In force until the try block is left, so the checks after it run on the system's
                // own calls.
                Platform::ScopedFileOps faulty(kFaulty);
                Platform::PublishFile(path, "new content");
                ADD_FAILURE() << c.text << "did not fail";
            } catch (const Platform::Error& caught) {
                EXPECT_EQ(caught.GetStep(), c.step) << caught.what();
                EXPECT_EQ(caught.Code(), error);
                EXPECT_EQ(caught.IsLackOfRoom(), error == ENOSPC);
                const std::string what = caught.what();
                // rfind from position 0 is a test for a prefix. For the temporary it stops at
                // .tmp, so the numbers that follow in its name stay open.
                EXPECT_EQ(what.rfind(c.text + (c.onTarget ? path : path + ".tmp"), 0), 0u) << what;
                EXPECT_NE(what.find(std::strerror(error)), std::string::npos) << what;
            }
            EXPECT_EQ(TestSupport::readFile(path), "old") << c.text;
            EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"fetched_cache.txt"}) << c.text;
        }
    }
}

// A large file reaches the device while it is written; a failed write-back of its bytes (the
// device is full or gone) is a failed write like any other.
TEST(FilePublisher, ALargeFileIsWrittenBackAsItIsWrittenAndAFailedWriteBackIsAFailedWrite)
{
    // More than two steps of bytes, so with the default step at least one range is requested
    // however the content is cut into pieces.
    const std::string content = TestSupport::pseudoRandomBytes(2 * Platform::WriteBack::kStepBytes + 5, 3);
    for (const int error : {0, ENOSPC, EIO}) {
        SCOPED_TRACE(error);
        TestSupport::TempDir folder;
        const std::string path = folder.file("map.nds");
        TestSupport::writeFile(path, "old");
        gFailing = error != 0 ? Failing::SyncRange : Failing::Nothing;
        gError = error;
        gRangesSynced = 0;
        try {
            Platform::ScopedFileOps faulty(kFaulty);
            Platform::PublishFile(path, content);
            EXPECT_EQ(error, 0) << "published despite the failed write-back";
        } catch (const Platform::Error& caught) {
            EXPECT_EQ(caught.GetStep(), Platform::Error::Step::Write) << caught.what();
            EXPECT_EQ(caught.Code(), error);
        }
        EXPECT_GE(gRangesSynced, 1);
        EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"map.nds"});
        // Compared inside EXPECT_TRUE so that a mismatch does not print two large blocks of random
        // bytes.
        EXPECT_TRUE(TestSupport::readFile(path) == (error == 0 ? content : std::string("old")));
    }
}

// A write that takes nothing without an error has met the end of the space.
TEST(FilePublisher, AWriteThatTakesNothingIsAFullVolume)
{
    static const Platform::FileOps takesNothing = [] {
        Platform::FileOps ops = Platform::SystemFileOps();
        // The call reports no error and leaves errno alone, so the publisher has to supply the
        // lack of room itself; a loop that merely advanced by the result would not end.
        ops.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
        return ops;
    }();
    TestSupport::TempDir folder;
    Platform::ScopedFileOps scope(takesNothing);
    try {
        Platform::PublishFile(folder.file("x"), "content");
        ADD_FAILURE() << "published";
    } catch (const Platform::Error& caught) {
        EXPECT_EQ(caught.GetStep(), Platform::Error::Step::Write);
        EXPECT_TRUE(caught.IsLackOfRoom());
    }
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{});
}

TEST(FilePublisher, MissingFolderIsACreateError)
{
    TestSupport::TempDir folder;
    try {
        // The folder "pulled" does not exist and is not made, so the failure comes before a byte
        // is written.
        Platform::PublishFile(folder.file("pulled/ACTIONS.JSON"), "x");
        ADD_FAILURE() << "published";
    } catch (const Platform::Error& caught) {
        EXPECT_EQ(caught.GetStep(), Platform::Error::Step::Create);
        EXPECT_EQ(caught.Code(), ENOENT);
    }
}

// A write killed between its temporary and the rename leaves the temporary behind; the next write
// of the same file removes it, and nothing of other files.
TEST(FilePublisher, ALaterWriteRemovesWhatAKilledWriteLeft)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ACTIONS.JSON");
    TestSupport::writeFile(path, "old");
    const int status = TestSupport::runForked([&] {
        static const Platform::FileOps killedAtTheSync = [] {
            Platform::FileOps ops = Platform::SystemFileOps();
            // By the sync the content is in the temporary but not yet renamed. SIGKILL cannot be
            // caught, so no destructor gets to tidy up; the return serves the signature.
            ops.fsync = [](int) -> int {
                ::raise(SIGKILL);
                return -1;
            };
            return ops;
        }();
        Platform::ScopedFileOps killed(killedAtTheSync);
        Platform::PublishFile(path, "new");
        return 0;
    });
    ASSERT_EQ(status, -1) << "the writer was killed";
    ASSERT_EQ(NamesIn(folder.path()).size(), 2u) << "with its temporary left behind";
    // Just the first name is a leftover of this file. The others must survive: one belongs to
    // another file, one lacks the numbers and one has a letter where a digit is due.
    for (const std::string name :
         {"ACTIONS.JSON.tmp12_0", "fetched_cache.txt.tmp12_0", "ACTIONS.JSON.tmp", "ACTIONS.JSON.tmpx_1"})
        TestSupport::writeFile(folder.file(name), "");

    Platform::PublishFile(path, "newer");
    EXPECT_EQ(TestSupport::readFile(path), "newer");
    EXPECT_EQ(NamesIn(folder.path()),
              (std::vector<std::string>{"ACTIONS.JSON", "ACTIONS.JSON.tmp", "ACTIONS.JSON.tmpx_1",
                                        "fetched_cache.txt.tmp12_0"}));
}

// A named temporary (a resumable download's ".part") survives when kept, is replaced by Create(),
// and never is written through a link.
TEST(FilePublisher, NamedTemporary)
{
    TestSupport::TempDir folder;
    const std::string target = folder.file("map.bin");
    const std::string part = target + ".part";
    {
        Platform::FilePublisher file(target, part);
        file.Create();
        file.Write("abc", 3);
        file.Keep();
    }
    EXPECT_EQ(TestSupport::readFile(part), "abc");
    {
        // Someone else finished the temporary: publishing only syncs and renames it.
        Platform::FilePublisher file(target, part);
        EXPECT_TRUE(file.Publish());
        EXPECT_TRUE(file.IsPublished());
    }
    EXPECT_EQ(TestSupport::readFile(target), "abc");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"map.bin"});

    TestSupport::TempDir outside;
    TestSupport::writeFile(outside.file("victim"), "kept");
    // The publish above renamed the part away, so its name is free for the link.
    std::filesystem::create_symlink(outside.file("victim"), part);
    Platform::FilePublisher file(target, part);
    // Following the link would change the victim; Create() has to throw, and the content checked
    // below shows that nothing went through.
    EXPECT_THROW(file.Create(), Platform::Error);
    EXPECT_EQ(TestSupport::readFile(outside.file("victim")), "kept");
}

TEST(FilePublisher, MoveFileReplacesAndSyncsBothFolders)
{
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("a/x"), "new");
    TestSupport::writeFile(folder.file("b/x"), "old");
    EXPECT_TRUE(Platform::MoveFile(folder.file("a/x"), folder.file("b/x")));
    EXPECT_EQ(TestSupport::readFile(folder.file("b/x")), "new");
    EXPECT_FALSE(TestSupport::exists(folder.file("a/x")));
    try {
        // The first move took the source away, so this one fails in the rename; the error carries
        // the target's path, not the source's.
        Platform::MoveFile(folder.file("a/x"), folder.file("b/x"));
        ADD_FAILURE() << "moved a missing file";
    } catch (const Platform::Error& caught) {
        EXPECT_EQ(caught.GetStep(), Platform::Error::Step::Replace);
        EXPECT_EQ(caught.Path(), folder.file("b/x"));
    }
}

TEST(FilePublisher, TemporaryNamesAndFolders)
{
    // The form is a non-empty name, .tmp, digits, an underscore and digits up to the end. Among
    // the refused names .tmp1_0 has nothing in front and A.tmp1_2x has a letter after the last
    // digit.
    for (const char* name : {"A.tmp1_0", "ACTIONS.JSON.tmp123_45"})
        EXPECT_TRUE(Platform::IsTemporaryName(name)) << name;
    for (const char* name : {".tmp1_0", "A.tmp", "A.tmp1", "A.tmp1_", "A.tmpx_1", "A.tmp1_2x", "A.part"})
        EXPECT_FALSE(Platform::IsTemporaryName(name)) << name;
    EXPECT_EQ(Platform::FolderOf("/x"), "/");
    EXPECT_EQ(Platform::FolderOf("x"), ".");
    EXPECT_EQ(Platform::FolderOf("/a/b/c"), "/a/b");
}

TEST(SyncFolder, MissingFolderGivesTheError)
{
    TestSupport::TempDir folder;
    int error = 0;
    EXPECT_TRUE(Platform::SyncFolder(folder.path(), &error));
    // The open fails before there is anything to sync, and its errno is what comes back.
    EXPECT_FALSE(Platform::SyncFolder(folder.file("missing"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_NO_THROW(Platform::SyncVolume(folder.path()));
    EXPECT_THROW(Platform::SyncFile(folder.file("missing")), Platform::Error);
}

} // namespace
