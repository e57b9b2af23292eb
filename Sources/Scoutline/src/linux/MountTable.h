#pragma once

#include "linux/DeviceNumber.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ScoutlineImpl {

// One line of /proc/<pid>/mountinfo, its text fields decoded.
struct MountEntry
{
    DeviceNumber device; // of the mounted file system (0:N for those without a block device)
    std::string root;    // the folder of the file system mounted there; "/" for its root
    std::string mountPoint;
    std::string fsType;
    std::string source; // "/dev/sdb1", "tmpfs", "user@host:/srv"
};

// The mounts listed in a mountinfo file, in its order; empty when it cannot be read. Lines that
// do not parse are left out.
std::vector<MountEntry> readMountTable(const std::string& path);

std::optional<MountEntry> parseMountInfoLine(std::string_view line);

// Undoes the kernel's octal escapes of blank, tab, line feed and backslash ("\040" and so on) in
// a mountinfo field.
std::string decodeMountField(std::string_view field);

} // namespace ScoutlineImpl
