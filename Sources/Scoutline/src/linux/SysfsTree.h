#pragma once

#include "linux/DeviceNumber.h"
#include "probe/UsbIdentity.h"

#include <optional>
#include <string>

namespace ScoutlineImpl {

// Finds the USB device behind a block device in a sysfs tree (/sys, or a made-up copy of its
// shape in tests):
//   <root>/dev/block/8:17 -> ../../devices/.../usb1/1-1/1-1:1.0/host6/.../block/sdb/sdb1
// A partition (it has a "partition" attribute) belongs to its parent disk; the disk must report
// removable media ("removable" = 1); the USB device is the nearest folder above the disk with
// "idVendor" and "idProduct". Its "serial" is the serial number; a device without one is named
// by its port ("1-3.2", the folder's name).
class SysfsTree
{
public:
    explicit SysfsTree(const std::string& root);

    // None when the device is unknown, not removable, not on USB, or its ids do not read.
    std::optional<UsbIdentity> removableUsbIdentity(DeviceNumber device) const;

private:
    std::optional<std::string> blockDevicePath(DeviceNumber device) const;
    std::optional<std::string> usbDeviceAbove(const std::string& path) const;
    static std::string diskOf(const std::string& blockDevice);
    static bool isRemovable(const std::string& disk);
    static std::optional<UsbIdentity> readIdentity(const std::string& usbDevice);

    std::string iRoot; // resolved, so that it prefixes the resolved device paths
};

} // namespace ScoutlineImpl
