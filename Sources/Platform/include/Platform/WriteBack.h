#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

// Hands a file's data to the disk while the file is being written, so that the flush before it
// is published finds little left to do: once a step of new bytes has been appended, their write is started,
// and the write of the step before them is waited for. The waiting also bounds the file's unwritten pages to
// about two steps, which throttles a writer that is faster than the disk. Every kSyncSteps steps the
// file is synced as well: a disk (or a virtual one) may hold written data in a cache of its own that only a
// sync empties, and emptying it all at the end would stall the final flush for a long time.
//
// A failure of a started or awaited write, or of a sync, is answered as its errno, also when the file system
// keeps it for no later sync (a full volume, an I/O error): the caller reports it as a failed write
// in its own terms (FilePublisher: Error::Step::Write; the tar extractor names the entry). A file system
// without ranged write-back turns it off quietly; the final sync does all.
//
// Not a substitute for the final fsync: the file's metadata and the last bytes are written by the caller's
// flush. One object follows one file at a time, in the thread that writes it.
class WriteBack
{
public:
    static constexpr std::uint64_t kStepBytes = 8 * 1024 * 1024;
    static constexpr unsigned kSyncSteps = 8;

    // The system call (the Linux sync_file_range; by default FileOps' syncRange): a seam for tests.
    // Answers 0 or -1 with errno.
    using RangeSync = std::function<int(int fd, std::int64_t offset, std::int64_t bytes, unsigned flags)>;
    static constexpr unsigned kStartWrite = 2; // SYNC_FILE_RANGE_WRITE
    static constexpr unsigned kWaitBefore = 1; // SYNC_FILE_RANGE_WAIT_BEFORE
    static constexpr unsigned kWaitAfter = 4;  // SYNC_FILE_RANGE_WAIT_AFTER

    // The sync of the whole file (by default FileOps' fsync): a seam for tests. Answers 0 or -1 with errno.
    using FileSync = std::function<int(int fd)>;

    explicit WriteBack(std::uint64_t stepBytes = kStepBytes, RangeSync rangeSync = {},
                       FileSync fileSync = {});

    // Follows a new file whose writing begins at offset.
    void Start(int fd, std::uint64_t offset = 0);
    // bytes were appended to the file; answers 0 or the errno of a failed write-back.
    [[nodiscard]] int Written(std::uint64_t bytes);
    // Starts the write of what is not yet under way, without waiting, and lets the file go (before
    // it is closed). Answers 0 or an errno.
    [[nodiscard]] int Finish();

private:
    int Sync(std::uint64_t from, std::uint64_t to, unsigned flags);
    int SyncFile();

    std::uint64_t iStep;
    RangeSync iRangeSync;
    FileSync iFileSync;
    int iFd = -1;
    std::uint64_t iEnd = 0;          // where the next byte goes
    std::uint64_t iStarted = 0;      // the write of the bytes before it has been started
    std::uint64_t iPreviousFrom = 0; // the range started last, not yet waited for
    std::uint64_t iPreviousTo = 0;
    unsigned iStepsWaited = 0;
    bool iSupported = true;
};

} // namespace Platform
