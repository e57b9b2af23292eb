/*
 * Builds the fake tree from plain files and relative symbolic links, nesting a device's folder
 * inside its parent's. The add methods answer the folder they made, and callers pass it on: a USB
 * device to its disk, a disk to its partition, any of them to removal. A block device is known by
 * its folder, two links and an entry in mNodes, from which mounts and number lookups are answered.
 * The mutex guards the maps, not the files. Adding or removing devices leaves the mount table
 * alone; it has to be rewritten separately.
 */
#include "FakeSysfs.h"

#include "Files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

// The kernel writes blanks, tabs, line feeds and backslashes of mountinfo fields as octal escapes.
std::string escapeMountField(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            // Room for the backslash, three digits and the terminator: a blank (32) becomes \040.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
            escaped += octal;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void link(const std::string& target, const std::string& at)
{
    fs::create_directories(fs::path(at).parent_path());
    // The target is relative to the link's own folder, which removeDevice() relies on to resolve
    // it. A name or number that is still linked makes this throw.
    fs::create_symlink(fs::relative(target, fs::path(at).parent_path()), at);
}

std::string busOf(const std::string& port)
{
    return port.substr(0, port.find('-'));
}

} // namespace

FakeSysfs::FakeSysfs(const std::string& folder) : mSysRoot(folder + "/sys"), mMountInfo(folder + "/mountinfo")
{
    for (const std::string bus : {"1", "2"}) {
        const std::string hub = mSysRoot + "/devices/pci0000:00/0000:00:14.0/usb" + bus;
        writeFile(hub + "/idVendor", "1d6b\n");
        writeFile(hub + "/idProduct", "0002\n");
        writeFile(hub + "/serial", "0000:00:14.0\n");
    }
    // Both lookups of a probe exist before the first device: an empty dev/block and an empty mount
    // table. class/block only appears with the first link.
    fs::create_directories(mSysRoot + "/dev/block");
    writeMounts({});
}

std::string FakeSysfs::addUsbDevice(const std::string& port, const std::string& idVendor,
                                    const std::string& idProduct, const std::string& serial)
{
    // 1-3.2 lies below 1-3, which lies below the root hub usb1.
    std::string folder = mSysRoot + "/devices/pci0000:00/0000:00:14.0/usb" + busOf(port);
    // Adds one folder per hub on the way: "1-3.2.4" gives /1-3 and /1-3.2 here, and /1-3.2.4
    // below.
    for (std::size_t dot = port.find('.'); dot != std::string::npos; dot = port.find('.', dot + 1))
        folder += "/" + port.substr(0, dot);
    folder += "/" + port;
    writeFile(folder + "/idVendor", idVendor + "\n");
    writeFile(folder + "/idProduct", idProduct + "\n");
    if (!serial.empty())
        writeFile(folder + "/serial", serial + "\n");
    return folder;
}

std::string FakeSysfs::hostOf(const std::string& usbDevice)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Further logical units of a device share its host number; the next device gets the next one.
    // Removal keeps the entry, so a device plugged in again at the same folder has its old number.
    auto host = mHosts.find(usbDevice);
    if (host == mHosts.end())
        host = mHosts.emplace(usbDevice, mNextHost++).first;
    return std::to_string(host->second);
}

std::string FakeSysfs::addUsbDisk(const std::string& usbDevice, int lun, const std::string& name,
                                  const std::string& number, bool removable)
{
    const std::string host = hostOf(usbDevice);
    // For a device folder ending in 1-1 this is 1-1/1-1:1.0; on host 6, unit 1 then lies in
    // host6/target6:0:0/6:0:0:1.
    const std::string interface = usbDevice + "/" + fs::path(usbDevice).filename().string() + ":1.0";
    const std::string lunFolder =
        interface + "/host" + host + "/target" + host + ":0:0/" + host + ":0:0:" + std::to_string(lun);
    writeFile(interface + "/bInterfaceClass", "08\n");
    const std::string disk = addBlockDevice(lunFolder + "/block/" + name, name, number);
    writeFile(disk + "/removable", removable ? "1\n" : "0\n");
    return disk;
}

std::string FakeSysfs::addAtaDisk(const std::string& name, const std::string& number)
{
    // ATA disks share host0 and differ by name only; USB hosts count from 6, so the two never
    // collide.
    const std::string disk = addBlockDevice(
        mSysRoot + "/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/" + name, name,
        number);
    writeFile(disk + "/removable", "0\n");
    return disk;
}

std::string FakeSysfs::addPartition(const std::string& disk, const std::string& name,
                                    const std::string& number)
{
    // Lying below the disk's folder, the partition goes away with the disk in removeDevice().
    const std::string partition = addBlockDevice(disk + "/" + name, name, number);
    writeFile(partition + "/partition", "1\n");
    return partition;
}

std::string FakeSysfs::addBlockDevice(const std::string& folder, const std::string& name,
                                      const std::string& number)
{
    writeFile(folder + "/dev", number + "\n");
    writeFile(folder + "/size", "31266816\n");
    link(folder, mSysRoot + "/dev/block/" + number);
    link(folder, mSysRoot + "/class/block/" + name);
    std::lock_guard<std::mutex> lock(mMutex);
    mNodes["/dev/" + name] = number;
    return folder;
}

void FakeSysfs::removeDevice(const std::string& folder)
{
    // The kernel takes the device's block nodes out of /sys/dev/block and /sys/class/block too,
    // so that the same device can be plugged in again.
    const fs::path removed = fs::path(folder).lexically_normal();
    for (const char* links : {"/dev/block", "/class/block"}) {
        if (!fs::is_directory(mSysRoot + links))
            continue;
        for (const auto& entry : fs::directory_iterator(mSysRoot + links)) {
            if (!entry.is_symlink())
                continue;
            // Resolved as text, without following the link, so that it compares with the
            // normalised folder.
            const fs::path target =
                (entry.path().parent_path() / fs::read_symlink(entry.path())).lexically_normal();
            const fs::path inside = target.lexically_relative(removed);
            // An empty path or a leading ".." means the target lies outside the removed folder;
            // the folder itself gives "." and counts as inside.
            if (inside.empty() || *inside.begin() == "..")
                continue;
            fs::remove(entry.path());
            // Only these links are named after the device, as the mNodes keys are; those in
            // dev/block are named by number.
            if (std::string(links) == "/class/block") {
                std::lock_guard<std::mutex> lock(mMutex);
                mNodes.erase("/dev/" + entry.path().filename().string());
            }
        }
    }
    // Deleted last, so no link to its block devices is left dangling meanwhile.
    fs::remove_all(folder);
}

FakeSysfs::Mount FakeSysfs::mountOf(const std::string& name, const std::string& mountPoint) const
{
    Mount mount;
    mount.source = "/dev/" + name;
    mount.mountPoint = mountPoint;
    std::lock_guard<std::mutex> lock(mMutex);
    const auto node = mNodes.find(mount.source);
    // An unknown or unplugged device throws here, whereas nodeNumber() answers nullopt.
    if (node == mNodes.end())
        throw std::logic_error("no block device " + name);
    mount.number = node->second;
    return mount;
}

void FakeSysfs::writeMounts(const std::vector<Mount>& mounts) const
{
    std::string table;
    int id = 21;
    for (const Mount& mount : mounts) {
        // With the defaults, sdb1 (8:17) mounted at "/media/a b" starts "21 1 8:17 /
        // /media/a\040b"; the next mount has id 22.
        table += std::to_string(id) + " 1 " + mount.number + " " + escapeMountField(mount.root) + " " +
                 escapeMountField(mount.mountPoint) +
                 " rw,nosuid,nodev,relatime shared:" + std::to_string(id) + " - " + mount.fsType + " " +
                 escapeMountField(mount.source) + " rw\n";
        ++id;
    }
    // The new table is written in full beside the old one, then renamed over it, so a reader never
    // meets a partly written file.
    const std::string temporary = mMountInfo + ".new" + std::to_string(++mWrites);
    writeFile(temporary, table);
    fs::rename(temporary, mMountInfo);
}

std::optional<std::pair<unsigned, unsigned>> FakeSysfs::nodeNumber(const std::string& source) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto node = mNodes.find(source);
    if (node == mNodes.end())
        return std::nullopt;
    // "8:17" splits into 8 and 17; the number given when adding the device must have this form.
    const std::size_t colon = node->second.find(':');
    return std::make_pair(static_cast<unsigned>(std::stoul(node->second.substr(0, colon))),
                          static_cast<unsigned>(std::stoul(node->second.substr(colon + 1))));
}

} // namespace TestSupport
