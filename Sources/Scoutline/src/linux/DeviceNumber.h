#pragma once

#include <optional>
#include <string>

namespace ScoutlineImpl {

// A device's major and minor number, as sysfs names block devices ("8:17").
struct DeviceNumber
{
    unsigned major = 0;
    unsigned minor = 0;
};

// The number of the block device node at path ("/dev/sdb1", "/dev/disk/by-label/STICK"); none
// when the path is missing or no block device.
std::optional<DeviceNumber> blockDeviceNumber(const std::string& path);

} // namespace ScoutlineImpl
