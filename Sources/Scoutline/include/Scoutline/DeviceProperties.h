#pragma once

#include <Scoutline/ScoutlineExport.h>

#include <cstdint>
#include <string>

namespace Scoutline {

// One discovered USB removable drive, as the arrival callback reports it.
class SCOUTLINE_API DeviceProperties
{
public:
    DeviceProperties();
    DeviceProperties(const DeviceProperties& other);
    DeviceProperties& operator=(const DeviceProperties& other);
    ~DeviceProperties();

    // Bits 63..48 and 47..32 the USB product id, bits 31..0 the FNV-1a hash of the serial number:
    // the same drive gets the same id on every poll and from isDeviceConnected.
    std::uint64_t id = 0;
    std::uint16_t productId = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t reserved = 0;
    // The USB device's serial number; a device without one gets the name of its port.
    std::string serialNumber;
    // Where the drive's file system is reached: the mount point ("/media/user/STICK"; on Windows
    // the drive root "E:\").
    std::string drive;
};

} // namespace Scoutline
