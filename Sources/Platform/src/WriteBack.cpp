/*
 * Pushes a growing file to the disk while it is being written, so that less is left for the sync
 * at the end. Start() sets the marks, Written() moves them on and Finish() starts the remainder;
 * iStarted and iEnd bound the bytes not yet asked for, iPreviousFrom and iPreviousTo the range
 * begun one step earlier. Results are 0 or an errno, and an unsupported call turns the work off
 * without an error.
 */
#include <Platform/WriteBack.h>

#include <Platform/FileOps.h>

#include <cerrno>
#include <fcntl.h>
#include <utility>

namespace Platform {
namespace {

// The flags go to syncRange unchanged, so they must equal the system's values.
static_assert(WriteBack::kStartWrite == SYNC_FILE_RANGE_WRITE &&
              WriteBack::kWaitBefore == SYNC_FILE_RANGE_WAIT_BEFORE &&
              WriteBack::kWaitAfter == SYNC_FILE_RANGE_WAIT_AFTER);

int CurrentRangeSync(int fd, std::int64_t offset, std::int64_t bytes, unsigned flags)
{
    return CurrentFileOps().syncRange(fd, offset, bytes, flags);
}

int CurrentFileSync(int fd)
{
    return CurrentFileOps().fsync(fd);
}

// Answers of a file system that cannot do it for this file.
bool IsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ESPIPE || error == EOPNOTSUPP;
}

} // namespace

WriteBack::WriteBack(std::uint64_t stepBytes, RangeSync rangeSync, FileSync fileSync)
    : iStep(stepBytes > 0 ? stepBytes : kStepBytes),
      iRangeSync(rangeSync ? std::move(rangeSync) : RangeSync(CurrentRangeSync)),
      iFileSync(fileSync ? std::move(fileSync) : FileSync(CurrentFileSync))
{}

void WriteBack::Start(int fd, std::uint64_t offset)
{
    iFd = fd;
    // Both ranges begin empty, so the first step has nothing to wait for.
    iEnd = iStarted = iPreviousFrom = iPreviousTo = offset;
    iStepsWaited = 0;
}

int WriteBack::Written(std::uint64_t bytes)
{
    iEnd += bytes;
    if (iFd < 0 || !iSupported || iEnd - iStarted < iStep)
        return 0;
    // On an error iStarted stays where it is, and the next step asks for the same bytes again.
    if (const int error = Sync(iStarted, iEnd, kStartWrite))
        return error;
    // The range before is on its way since a step ago: usually done, else the disk is behind.
    if (const int error = Sync(iPreviousFrom, iPreviousTo, kWaitBefore | kStartWrite | kWaitAfter))
        return error;
    if (iSupported && iPreviousTo > iPreviousFrom && ++iStepsWaited % kSyncSteps == 0) {
        if (const int error = SyncFile())
            return error;
    }
    iPreviousFrom = iStarted;
    iPreviousTo = iStarted = iEnd;
    return 0;
}

int WriteBack::Finish()
{
    const int error = iFd >= 0 && iSupported ? Sync(iStarted, iEnd, kStartWrite) : 0;
    iFd = -1;
    return error;
}

int WriteBack::Sync(std::uint64_t from, std::uint64_t to, unsigned flags)
{
    // An empty range must not reach the call: sync_file_range takes a length of 0 as everything up
    // to the end of the file.
    if (to <= from || !iSupported)
        return 0;
    while (iRangeSync(iFd, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to - from), flags) !=
           0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (IsUnsupported(error)) {
            iSupported = false; // not for this file: the final sync writes everything
            return 0;
        }
        return error;
    }
    return 0;
}

int WriteBack::SyncFile()
{
    while (iFileSync(iFd) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (IsUnsupported(error)) {
            iSupported = false;
            return 0;
        }
        return error;
    }
    return 0;
}

} // namespace Platform
