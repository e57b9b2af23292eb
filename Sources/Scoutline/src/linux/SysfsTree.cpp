/*
 * Climbs from a block device number to the USB device that carries it, by links and folder names
 * in sysfs. diskOf turns the number into a disk folder, which removableUsbIdentity takes as its
 * starting point and walks upwards until a folder has both a USB device's name and a readable
 * vendor id; readIdentity then gathers the ids. Both lookups measure paths against iRoot, and
 * nothing is cached between calls.
 */
#include "linux/SysfsTree.h"

#include "linux/SysfsFiles.h"
#include "probe/HexId.h"

#include <cctype>

namespace ScoutlineImpl {

SysfsTree::SysfsTree(const std::string& root) : iRoot(canonicalPath(root).value_or(root)) {}

std::optional<std::string> SysfsTree::diskOf(DeviceNumber device) const
{
    const std::optional<std::string> path =
        linkTarget(iRoot + "/dev/block/" + std::to_string(device.major) + ":" + std::to_string(device.minor));
    // The added slash keeps a root "/sys" from matching a path such as "/sys2/block".
    if (!path || path->compare(0, iRoot.size() + 1, iRoot + "/") != 0)
        return std::nullopt;
    // .../block/sdb/sdb1 -> .../block/sdb
    const std::size_t block = path->rfind("/block/");
    if (block == std::string::npos || block < iRoot.size())
        return std::nullopt;
    // Seven is the length of "/block/": the search starts at the disk's name, and with no further
    // slash the device is the disk itself.
    const std::size_t diskEnd = path->find('/', block + 7);
    return diskEnd == std::string::npos ? *path : path->substr(0, diskEnd);
}

std::optional<UsbIdentity> SysfsTree::removableUsbIdentity(const std::string& disk) const
{
    if (readAttribute(disk + "/removable") != std::optional<std::string>("1"))
        return std::nullopt;
    // parentPath shortens the folder each time, so the walk ends at the root at the latest.
    for (std::string folder = parentPath(disk); folder.size() > iRoot.size(); folder = parentPath(folder)) {
        if (!isUsbDeviceName(baseName(folder)))
            continue;
        // The nearest USB device decides; a hub above it is no stand-in for ids that do not read.
        if (const std::optional<std::string> vendorText = readAttribute(folder + "/idVendor"))
            return readIdentity(folder, *vendorText);
    }
    return std::nullopt;
}

// "1-1", "3-10.4.2": bus number, "-", port numbers joined by "." (interfaces carry a ":", root
// hubs are "usb1").
bool SysfsTree::isUsbDeviceName(const std::string& name)
{
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size())
        return false;
    bool digitBefore = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digitBefore = true;
        } else if ((c == '.' && i > dash) || i == dash) {
            // Each separator needs a digit before it, which refuses "1-.2"; the final return
            // refuses "1-2.".
            if (!digitBefore)
                return false;
            digitBefore = false;
        } else {
            return false;
        }
    }
    return digitBefore;
}

std::optional<UsbIdentity> SysfsTree::readIdentity(const std::string& usbDevice,
                                                   const std::string& vendorText)
{
    const std::optional<std::string> productText = readAttribute(usbDevice + "/idProduct");
    if (!productText)
        return std::nullopt;
    const std::optional<std::uint16_t> vendorId = parseHexId(vendorText);
    const std::optional<std::uint16_t> productId = parseHexId(*productText);
    if (!vendorId || !productId)
        return std::nullopt;
    UsbIdentity identity;
    identity.vendorId = *vendorId;
    identity.productId = *productId;
    // Without a serial the name follows the port: "1-1" becomes "1-2" when the device is moved
    // there.
    identity.serialNumber = readAttribute(usbDevice + "/serial").value_or(std::string());
    if (identity.serialNumber.empty())
        identity.serialNumber = baseName(usbDevice);
    return identity;
}

} // namespace ScoutlineImpl
