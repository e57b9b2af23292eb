#pragma once

#include <Scoutline/DeviceProperties.h>
#include <Scoutline/ScoutlineExport.h>

#include <cstdint>
#include <functional>

namespace Scoutline {

// The platform number of the machine's own drives; a discovery lists drives only while its
// platform filter is empty or holds this number.
constexpr std::int32_t kHostPlatform = 0;

// What a discovery reports and which drives it considers. Made by createDiscoveryConfig; the
// calls chain:
//     config->addPlatformFilter(Scoutline::kHostPlatform).setNoDeviceCallback(...);
// The callbacks run on the discovery thread, one at a time; a client living on another thread
// re-posts them. An empty filter set accepts everything.
class SCOUTLINE_API DiscoveryConfig
{
public:
    using DeviceArrivedCallback = std::function<void(const DeviceProperties&)>;
    using DeviceRemovedCallback = std::function<void(std::uint64_t deviceId)>;
    using NoDeviceCallback = std::function<void()>;

    DiscoveryConfig();
    DiscoveryConfig(const DiscoveryConfig& other);
    DiscoveryConfig& operator=(const DiscoveryConfig& other);
    virtual ~DiscoveryConfig();

    virtual DiscoveryConfig& setDeviceArrivedCallback(DeviceArrivedCallback callback) = 0;
    virtual DiscoveryConfig& setDeviceRemovedCallback(DeviceRemovedCallback callback) = 0;
    virtual DiscoveryConfig& setNoDeviceCallback(NoDeviceCallback callback) = 0;
    virtual DiscoveryConfig& addPlatformFilter(std::int32_t platform) = 0;
    virtual DiscoveryConfig& addProductIdFilter(std::int64_t productId) = 0;
    virtual DiscoveryConfig& addVendorIdFilter(std::int64_t vendorId) = 0;
};

} // namespace Scoutline
