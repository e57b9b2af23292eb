// Reading the USB ids out of a Windows device instance id (the Windows probe's last step).
#include "probe/InstanceId.h"

#include <gtest/gtest.h>

using ScoutlineImpl::parseUsbInstanceId;
using ScoutlineImpl::UsbIdentity;

namespace {

TEST(InstanceId, ReadsVendorProductAndSerial)
{
    struct Case
    {
        const char* instanceId;
        std::optional<UsbIdentity> identity;
    };
    const Case cases[] = {
        // The product id ends at the backslash when no "&" follows it.
        {"USB\\VID_0781&PID_5567\\4C530001230615117025", UsbIdentity{0x5567, 0x0781, "4C530001230615117025"}},
        {"USB\\VID_abcd&PID_EF01&MI_00\\6&2A3B4C5D&0&0000", UsbIdentity{0xef01, 0xabcd, "6&2A3B4C5D&0&0000"}},
        {"USB\\VID_0781&PID_5567\\", UsbIdentity{0x5567, 0x0781, ""}},
        {"USB\\PID_5567\\X", std::nullopt},
        {"USB\\VID_0781\\X", std::nullopt},              // no "&" after the vendor id
        {"USB\\VID_0781&PID_5567", std::nullopt},        // no backslash after the product id
        {"USB\\VID_0781&PID_\\X", std::nullopt},         // an empty product id
        {"USB\\VID_zz81&PID_5567\\X", std::nullopt},     // no hexadecimal digit
        {"USB\\VID_80000000&PID_5567\\X", std::nullopt}, // beyond 32 bits
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<UsbIdentity> identity = parseUsbInstanceId(c.instanceId);
        ASSERT_EQ(identity.has_value(), c.identity.has_value()) << c.instanceId;
        if (!identity)
            continue;
        EXPECT_EQ(identity->vendorId, c.identity->vendorId) << c.instanceId;
        EXPECT_EQ(identity->productId, c.identity->productId) << c.instanceId;
        EXPECT_EQ(identity->serialNumber, c.identity->serialNumber) << c.instanceId;
    }
}

} // namespace
