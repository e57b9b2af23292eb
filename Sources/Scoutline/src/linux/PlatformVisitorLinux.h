#pragma once

#include "linux/DeviceNumber.h"
#include "linux/MountTable.h"
#include "linux/SysfsTree.h"
#include "probe/PlatformVisitor.h"

#include <functional>
#include <optional>
#include <string>

namespace ScoutlineImpl {

// Where the Linux probe looks; tests point it at a made-up tree.
struct LinuxProbeSettings
{
    std::string sysRoot = "/sys";
    std::string mountInfo = "/proc/self/mountinfo";
    // The number of the block device a mount's source names; stat() of the node by default
    // (a made-up tree cannot hold device nodes).
    std::function<std::optional<DeviceNumber>(const std::string& source)> deviceNumberOf = blockDeviceNumber;
};

// The drives of a Linux machine: every mounted file system (its root, mounted from a /dev node)
// whose block device sits on a USB device with removable media. The drive is the mount point;
// the order is that of the mount table. Reads the mount table and sysfs anew on every visit.
class PlatformVisitorLinux : public PlatformVisitor
{
public:
    explicit PlatformVisitorLinux(std::unique_ptr<DiscoveryConfig> config,
                                  LinuxProbeSettings settings = LinuxProbeSettings());

protected:
    void collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices) override;

private:
    std::optional<DeviceNumber> deviceBehind(const MountEntry& mount) const;

    LinuxProbeSettings iSettings;
    SysfsTree iSysfs;
};

} // namespace ScoutlineImpl
