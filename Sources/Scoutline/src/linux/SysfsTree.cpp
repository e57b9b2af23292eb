#include "linux/SysfsTree.h"

#include "linux/SysfsFiles.h"
#include "probe/HexId.h"

namespace ScoutlineImpl {

SysfsTree::SysfsTree(const std::string& root) : iRoot(canonicalPath(root).value_or(root)) {}

std::optional<UsbIdentity> SysfsTree::removableUsbIdentity(DeviceNumber device) const
{
    const std::optional<std::string> blockDevice = blockDevicePath(device);
    if (!blockDevice)
        return std::nullopt;
    const std::string disk = diskOf(*blockDevice);
    if (!isRemovable(disk))
        return std::nullopt;
    const std::optional<std::string> usbDevice = usbDeviceAbove(disk);
    if (!usbDevice)
        return std::nullopt;
    return readIdentity(*usbDevice);
}

std::optional<std::string> SysfsTree::blockDevicePath(DeviceNumber device) const
{
    const std::string link =
        iRoot + "/dev/block/" + std::to_string(device.major) + ":" + std::to_string(device.minor);
    std::optional<std::string> path = canonicalPath(link);
    if (!path || path->compare(0, iRoot.size() + 1, iRoot + "/") != 0)
        return std::nullopt;
    return path;
}

std::string SysfsTree::diskOf(const std::string& blockDevice)
{
    return pathExists(blockDevice + "/partition") ? parentPath(blockDevice) : blockDevice;
}

bool SysfsTree::isRemovable(const std::string& disk)
{
    return readAttribute(disk + "/removable") == std::optional<std::string>("1");
}

std::optional<std::string> SysfsTree::usbDeviceAbove(const std::string& path) const
{
    for (std::string folder = parentPath(path); folder.size() > iRoot.size(); folder = parentPath(folder)) {
        if (pathExists(folder + "/idVendor") && pathExists(folder + "/idProduct"))
            return folder;
    }
    return std::nullopt;
}

std::optional<UsbIdentity> SysfsTree::readIdentity(const std::string& usbDevice)
{
    const std::optional<std::string> vendorText = readAttribute(usbDevice + "/idVendor");
    const std::optional<std::string> productText = readAttribute(usbDevice + "/idProduct");
    if (!vendorText || !productText)
        return std::nullopt;
    const std::optional<std::uint16_t> vendorId = parseHexId(*vendorText);
    const std::optional<std::uint16_t> productId = parseHexId(*productText);
    if (!vendorId || !productId)
        return std::nullopt;
    UsbIdentity identity;
    identity.vendorId = *vendorId;
    identity.productId = *productId;
    identity.serialNumber = readAttribute(usbDevice + "/serial").value_or(std::string());
    if (identity.serialNumber.empty())
        identity.serialNumber = baseName(usbDevice);
    return identity;
}

} // namespace ScoutlineImpl
