#include "files/FileIdentity.h"

#include <sys/stat.h>
#include <time.h>

namespace Veltor::Nds::Update {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
// Above the kernel tick (at most 10 ms) and exFAT's 10 ms.
constexpr int64_t kFineMarginNs = 50000000;
// Above FAT's two seconds, with room for its rounding.
constexpr int64_t kCoarseMarginNs = 3 * kNsPerSecond;

int64_t nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

std::optional<FileIdentity> identityOf(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                        static_cast<int64_t>(info.st_size), nanoseconds(info.st_mtim),
                        nanoseconds(info.st_ctim)};
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> FileIdentity::ofOpenFile(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

int64_t FileIdentity::now()
{
    timespec time;
    if (::clock_gettime(CLOCK_REALTIME, &time) != 0)
        return 0;
    return nanoseconds(time);
}

bool FileIdentity::isSettledAt(int64_t timeNs) const
{
    const bool coarse = modifiedNs % kNsPerSecond == 0 || changedNs % kNsPerSecond == 0;
    const int64_t margin = coarse ? kCoarseMarginNs : kFineMarginNs;
    // A time in the future (a clock set back, a stick from another time zone) never settles.
    const int64_t latest = modifiedNs > changedNs ? modifiedNs : changedNs;
    return latest <= timeNs - margin;
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

} // namespace Veltor::Nds::Update
