#pragma once

#include <cstdint>
#include <string>

namespace ScoutlineImpl {

// The USB device that carries a drive.
struct UsbIdentity
{
    std::uint16_t productId = 0;
    std::uint16_t vendorId = 0;
    std::string serialNumber;
};

} // namespace ScoutlineImpl
