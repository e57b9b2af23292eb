/*
 * Checks which sync calls WriteBack asks for, in what order, and how it answers their failures.
 * RecordingSync takes the place of both system calls and keeps them in one list, so a test can
 * compare whole sequences; a script of errno values decides the answer of each call by its
 * position. With a step of 10 bytes the expected ranges can be worked out by hand. The last test
 * leaves the fakes out and writes a real file.
 */
#include <Platform/WriteBack.h>

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using Platform::WriteBack;

namespace {

constexpr unsigned kStart = WriteBack::kStartWrite;
constexpr unsigned kWait = WriteBack::kWaitBefore | WriteBack::kStartWrite | WriteBack::kWaitAfter;
constexpr std::int64_t kWholeFile = -1; // a recorded sync of the whole file

struct Call
{
    std::int64_t offset;
    std::int64_t bytes;
    unsigned flags;
    bool operator==(const Call& other) const
    {
        return offset == other.offset && bytes == other.bytes && flags == other.flags;
    }
};

std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << "{" << call.offset << ", " << call.bytes << ", " << call.flags << "}";
}

// Records the ranges asked for; answers the errors given, one per call, then success.
struct RecordingSync
{
    std::vector<Call> calls;
    std::vector<int> errors;

    WriteBack::RangeSync function()
    {
        // The function holds a pointer to this object, which must therefore stay in place and
        // outlive the WriteBack that calls it.
        return [this](int fd, std::int64_t offset, std::int64_t bytes, unsigned flags) {
            EXPECT_EQ(fd, 7);
            return Answer({offset, bytes, flags});
        };
    }

    WriteBack::FileSync fileFunction()
    {
        return [this](int fd) {
            EXPECT_EQ(fd, 7);
            return Answer({kWholeFile, 0, 0});
        };
    }

    int Answer(const Call& call)
    {
        calls.push_back(call);
        // The call just recorded picks its answer by its index: with errors {0, 0, ENOSPC} the
        // third call fails and later ones succeed.
        if (calls.size() > errors.size() || errors[calls.size() - 1] == 0)
            return 0;
        errno = errors[calls.size() - 1];
        return -1;
    }

    std::vector<std::size_t> WholeFileSyncs() const
    {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].offset == kWholeFile)
                at.push_back(i);
        }
        return at;
    }
};

struct Case
{
    const char* name;
    std::uint64_t start;
    std::vector<std::uint64_t> pieces;
    std::vector<Call> expected; // Finish included
};

} // namespace

TEST(WriteBackTest, StartsEachStepAndWaitsForTheOneBefore)
{
    // In the third case the second piece brings the end to 20: its own range is started first,
    // then the wait falls on 0 to 10, and Finish() starts the last 5 bytes without a wait. In the
    // fifth, 6 bytes are below the step and 12 are not, hence one range of 12 from offset 100.
    const std::vector<Case> cases = {
        {"pieces below a step wait for Finish", 0, {3, 3, 3}, {{0, 9, kStart}}},
        {"a step starts its range at once", 0, {10}, {{0, 10, kStart}}},
        {"the second step waits for the first",
         0,
         {10, 10, 5},
         {{0, 10, kStart}, {10, 10, kStart}, {0, 10, kWait}, {20, 5, kStart}}},
        {"a piece beyond the step is one range", 0, {25, 4}, {{0, 25, kStart}, {25, 4, kStart}}},
        {"a resumed file counts from its offset", 100, {6, 6}, {{100, 12, kStart}}},
        {"nothing written, nothing asked", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSync sync;
        WriteBack writeBack(10, sync.function(), sync.fileFunction());
        writeBack.Start(7, c.start);
        for (const std::uint64_t piece : c.pieces)
            EXPECT_EQ(writeBack.Written(piece), 0);
        EXPECT_EQ(writeBack.Finish(), 0);
        EXPECT_EQ(sync.calls, c.expected);
        // Let go of the file: later bytes ask nothing.
        EXPECT_EQ(writeBack.Written(100), 0);
        EXPECT_EQ(writeBack.Finish(), 0);
        EXPECT_EQ(sync.calls.size(), c.expected.size());
    }
}

TEST(WriteBackTest, AFailedWriteIsAnsweredAndAFileSystemWithoutItIsLeftToTheFinalSync)
{
    struct ErrorCase
    {
        const char* name;
        std::vector<int> errors;
        std::vector<int> answers; // of Written(10) three times, then Finish after Written(3)
        std::size_t calls;
    };
    // After EIO the marks have not moved: the second Written(10) starts 0 to 20 afresh, the third
    // starts 20 to 30 and waits for 0 to 20, and Finish() starts the last 3 bytes, which makes 5
    // calls. EINTR costs one call more than the 6 of a run without errors.
    const std::vector<ErrorCase> cases = {
        {"an I/O error of the start", {EIO}, {EIO, 0, 0, 0}, 5},
        {"no room found while waiting", {0, 0, ENOSPC}, {0, ENOSPC, 0, 0}, 6},
        {"an interrupted call is repeated", {EINTR}, {0, 0, 0, 0}, 7},
        {"not supported: quietly off", {EINVAL}, {0, 0, 0, 0}, 1},
        {"no such call: quietly off", {ENOSYS}, {0, 0, 0, 0}, 1},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSync sync;
        sync.errors = c.errors;
        WriteBack writeBack(10, sync.function(), sync.fileFunction());
        writeBack.Start(7);
        std::vector<int> answers;
        for (int i = 0; i < 3; ++i)
            answers.push_back(writeBack.Written(10));
        // 3 bytes stay below the step, so this asks nothing and leaves a rest for Finish().
        EXPECT_EQ(writeBack.Written(3), 0);
        answers.push_back(writeBack.Finish());
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(sync.calls.size(), c.calls);
    }
}

// A disk that keeps written ranges in a cache of its own empties it only on a sync: every few steps
// the file is synced, after the wait, so that the final flush is left with a few steps at most.
TEST(WriteBackTest, SyncsTheWholeFileEveryFewStepsAndAnswersItsFailure)
{
    constexpr unsigned kSteps = WriteBack::kSyncSteps;
    // The first step has nothing to wait for, so one step more than 2 * kSteps gives 2 * kSteps
    // waits and with them two syncs.
    constexpr unsigned kWritten = 2 * kSteps + 1; // steps of Written(10)
    // Step 1 starts its range; each later step starts its own and waits for the one before: the
    // kSteps-th wait is call 2 * kSteps, the sync after it call 2 * kSteps + 1 (counted from 1).
    constexpr std::size_t kFirst = 2 * kSteps + 1;
    // The next kSteps steps make two calls each before the sync. With kSteps at 2 the indexes
    // would be 5 and 10.
    constexpr std::size_t kSecond = kFirst + 2 * kSteps + 1;
    const auto failingCall = [](std::size_t index, int error) {
        std::vector<int> errors(index + 1, 0);
        errors[index] = error;
        return errors;
    };
    std::vector<int> failsAtTheFirst(kWritten, 0);
    failsAtTheFirst[kSteps] = EIO; // the Written that made the first sync
    struct SyncCase
    {
        const char* name;
        std::vector<int> errors; // by call
        std::vector<int> answers;
        std::vector<std::size_t> syncsAt; // call indexes
    };
    // An interrupted sync takes one more call, which shifts the second sync by one index. A failed
    // one shifts nothing, since the step counter has already moved on and the next step again
    // makes two calls.
    const std::vector<SyncCase> cases = {
        {"after every kSyncSteps waits", {}, std::vector<int>(kWritten, 0), {kFirst, kSecond}},
        {"a failed sync is a failed write", failingCall(kFirst, EIO), failsAtTheFirst, {kFirst, kSecond}},
        {"an interrupted sync is repeated",
         failingCall(kFirst, EINTR),
         std::vector<int>(kWritten, 0),
         {kFirst, kFirst + 1, kSecond + 1}},
        {"not supported: quietly off", failingCall(kFirst, EINVAL), std::vector<int>(kWritten, 0), {kFirst}},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSync sync;
        sync.errors = c.errors;
        WriteBack writeBack(10, sync.function(), sync.fileFunction());
        writeBack.Start(7);
        std::vector<int> answers;
        for (unsigned i = 0; i < kWritten; ++i)
            answers.push_back(writeBack.Written(10));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(sync.WholeFileSyncs(), c.syncsAt);
    }
}

TEST(WriteBackTest, ARealFileKeepsItsBytes)
{
    TestSupport::TempDir dir;
    const std::string path = dir.file("written.bin");
    const std::string content = TestSupport::pseudoRandomBytes(3 * 1024 * 1024 + 17, 5);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // No functions are given, so the calls go to the current FileOps; four pieces of 256 KiB fill
    // one step of 1 MiB.
    WriteBack writeBack(1024 * 1024);
    writeBack.Start(fd);
    constexpr std::size_t kPiece = 256 * 1024;
    for (std::size_t at = 0; at < content.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, content.size() - at);
        ASSERT_EQ(::write(fd, content.data() + at, size), static_cast<ssize_t>(size));
        EXPECT_EQ(writeBack.Written(size), 0);
    }
    // Starts the last 17 bytes and lets go of the descriptor without closing it, which is left to
    // the test.
    EXPECT_EQ(writeBack.Finish(), 0);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_TRUE(TestSupport::readFile(path) == content);
}
