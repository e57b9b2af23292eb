/*
 * Asks stat for the number of the device a node stands for; stat follows symbolic links, so
 * by-label names work.
 */
#include "linux/DeviceNumber.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace ScoutlineImpl {

std::optional<DeviceNumber> blockDeviceNumber(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
        return std::nullopt;
    return DeviceNumber{major(status.st_rdev), minor(status.st_rdev)};
}

} // namespace ScoutlineImpl
