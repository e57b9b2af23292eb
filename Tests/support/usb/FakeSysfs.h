#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A made-up sysfs tree and mount table below a folder, laid out as Linux lays out USB and ATA
// disks, for the USB drive probe:
//   sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1
//   sys/dev/block/8:17 -> ../../devices/.../sdb1, sys/class/block/sdb1 -> the same
//   mountinfo (the format of /proc/self/mountinfo)
// Device nodes cannot be made here; nodeNumber() answers what stat() of /dev/<name> would.
// Safe to read from a probe's thread while a test rewrites the mount table.
class FakeSysfs
{
public:
    struct Mount
    {
        std::string source;     // "/dev/sdb1", "tmpfs", "user@host:/srv"
        std::string mountPoint; // written escaped as the kernel does
        std::string fsType = "vfat";
        std::string number = "0:0"; // of the mounted file system
        std::string root = "/";
    };

    explicit FakeSysfs(const std::string& folder);

    const std::string& sysRoot() const { return mSysRoot; }
    const std::string& mountInfo() const { return mMountInfo; }

    // A USB device at a port of bus 1 or 2 ("1-1", "1-3.2" behind the hub at "1-3"). An empty
    // serial writes no serial attribute. Answers the device's folder.
    std::string addUsbDevice(const std::string& port, const std::string& idVendor,
                             const std::string& idProduct, const std::string& serial);
    // A SCSI disk of a USB mass-storage device, one per logical unit; answers the disk's folder.
    std::string addUsbDisk(const std::string& usbDevice, int lun, const std::string& name,
                           const std::string& number, bool removable);
    std::string addAtaDisk(const std::string& name, const std::string& number);
    std::string addPartition(const std::string& disk, const std::string& name, const std::string& number);
    // The device is unplugged: its folder and everything below it disappear, with the links to
    // its block devices.
    void removeDevice(const std::string& folder);

    // The mount of a disk or partition of this tree (source /dev/<name>, its number).
    Mount mountOf(const std::string& name, const std::string& mountPoint) const;
    // Replaces the mount table in one step: a probe sees either the old or the new one.
    void writeMounts(const std::vector<Mount>& mounts) const;

    // The major and minor number of /dev/<name> for a disk or partition of this tree.
    std::optional<std::pair<unsigned, unsigned>> nodeNumber(const std::string& source) const;

private:
    std::string addBlockDevice(const std::string& folder, const std::string& name, const std::string& number);
    std::string hostOf(const std::string& usbDevice);

    std::string mSysRoot;
    std::string mMountInfo;
    mutable std::mutex mMutex;
    std::map<std::string, std::string> mNodes; // "/dev/sdb1" -> "8:17"
    std::map<std::string, int> mHosts;         // USB device folder -> SCSI host number
    int mNextHost = 6;
    mutable int mWrites = 0;
};

} // namespace TestSupport
