#include "linux/PlatformVisitorLinux.h"

#include <map>

namespace ScoutlineImpl {

namespace {

bool isDeviceNode(const std::string& source)
{
    return source.compare(0, 5, "/dev/") == 0;
}

} // namespace

PlatformVisitorLinux::PlatformVisitorLinux(std::unique_ptr<DiscoveryConfig> config,
                                           LinuxProbeSettings settings)
    : PlatformVisitor(std::move(config)), iSettings(std::move(settings)), iSysfs(iSettings.sysRoot)
{}

void PlatformVisitorLinux::collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices)
{
    // The partitions of one disk share its identity: it is read once per poll.
    std::map<std::string, std::optional<UsbIdentity>> disks;
    for (const MountEntry& mount : readMountTable(iSettings.mountInfo)) {
        // A folder of a file system bound elsewhere is not the drive's root; network, FUSE and
        // memory file systems have no device node.
        if (mount.root != "/" || !isDeviceNode(mount.source))
            continue;
        const std::optional<DeviceNumber> device = deviceBehind(mount);
        const std::optional<std::string> disk = device ? iSysfs.diskOf(*device) : std::nullopt;
        if (!disk)
            continue;
        auto known = disks.find(*disk);
        if (known == disks.end())
            known = disks.emplace(*disk, iSysfs.removableUsbIdentity(*disk)).first;
        if (known->second)
            appendDrive(devices, mount.mountPoint, *known->second);
    }
}

// The node's own number; when the node cannot be looked at (no /dev in a sandbox), the number of
// the mounted file system, which is the block device's for every disk file system.
std::optional<DeviceNumber> PlatformVisitorLinux::deviceBehind(const MountEntry& mount) const
{
    if (iSettings.deviceNumberOf) {
        if (const std::optional<DeviceNumber> number = iSettings.deviceNumberOf(mount.source))
            return number;
    }
    if (mount.device.major != 0)
        return mount.device;
    return std::nullopt;
}

} // namespace ScoutlineImpl
