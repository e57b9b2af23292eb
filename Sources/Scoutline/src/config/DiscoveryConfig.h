#pragma once

#include <Scoutline/DiscoveryConfig.h>

#include <cstdint>
#include <set>

namespace ScoutlineImpl {

// The only implementation of the public configuration: three callbacks and three filter sets.
// Filled on the client's thread before startDiscovery; afterwards read only, by the drive probe
// that owns it.
class DiscoveryConfig : public Scoutline::DiscoveryConfig
{
public:
    DiscoveryConfig& setDeviceArrivedCallback(DeviceArrivedCallback callback) override;
    DiscoveryConfig& setDeviceRemovedCallback(DeviceRemovedCallback callback) override;
    DiscoveryConfig& setNoDeviceCallback(NoDeviceCallback callback) override;
    DiscoveryConfig& addPlatformFilter(std::int32_t platform) override;
    DiscoveryConfig& addProductIdFilter(std::int64_t productId) override;
    DiscoveryConfig& addVendorIdFilter(std::int64_t vendorId) override;

    const DeviceArrivedCallback& deviceArrivedCallback() const { return iDeviceArrived; }
    const DeviceRemovedCallback& deviceRemovedCallback() const { return iDeviceRemoved; }
    const NoDeviceCallback& noDeviceCallback() const { return iNoDevice; }

    // Each true when its set is empty or holds the number.
    bool acceptsPlatform(std::int32_t platform) const;
    bool acceptsProductId(std::uint16_t productId) const;
    bool acceptsVendorId(std::uint16_t vendorId) const;

private:
    std::set<std::int64_t> iProductIds;
    std::set<std::int64_t> iVendorIds;
    std::set<std::int32_t> iPlatforms;
    DeviceArrivedCallback iDeviceArrived;
    DeviceRemovedCallback iDeviceRemoved;
    NoDeviceCallback iNoDevice;
};

} // namespace ScoutlineImpl
