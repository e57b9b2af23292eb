#pragma once

#include "linux/DeviceNumber.h"
#include "probe/UsbIdentity.h"

#include <optional>
#include <string>

namespace ScoutlineImpl {

// Finds the USB device behind a block device in a sysfs tree (/sys, or a made-up copy of its
// shape in tests):
//   <root>/dev/block/8:17 -> ../../devices/.../usb1/1-1/1-1:1.0/host6/.../block/sdb/sdb1
// A partition's folder lies in its disk's, and a disk's in a folder "block" of the device that
// carries it. The disk must report removable media ("removable" = 1); the USB device is the
// nearest folder above it named as the kernel names USB devices (bus, "-", ports joined by ".")
// with "idVendor" and "idProduct". Its "serial" is the serial number; a device without one is
// named by its port (the folder's name).
class SysfsTree
{
public:
    explicit SysfsTree(const std::string& root);

    // The folder of the disk that is, or holds, the block device; none when sysfs does not know it.
    std::optional<std::string> diskOf(DeviceNumber device) const;

    // None when the disk does not report removable media, is not on USB, or its ids do not read.
    std::optional<UsbIdentity> removableUsbIdentity(const std::string& disk) const;

private:
    static bool isUsbDeviceName(const std::string& name);
    static std::optional<UsbIdentity> readIdentity(const std::string& usbDevice,
                                                   const std::string& vendorText);

    std::string iRoot; // resolved, so that it prefixes the resolved device paths
};

} // namespace ScoutlineImpl
