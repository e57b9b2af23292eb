/*
 * Keeps the client's callbacks and filter numbers and tells whether a platform, product or vendor
 * number passes. Setting a callback replaces the earlier one, while adding a filter widens its
 * set; each of these calls returns the object itself, so that they chain. The accepts methods
 * share one rule, kept in acceptedBy.
 */
#include "config/DiscoveryConfig.h"

#include <utility>

namespace ScoutlineImpl {

namespace {

template <typename Number> bool acceptedBy(const std::set<Number>& numbers, Number number)
{
    return numbers.empty() || numbers.count(number) > 0;
}

} // namespace

DiscoveryConfig& DiscoveryConfig::setDeviceArrivedCallback(DeviceArrivedCallback callback)
{
    iDeviceArrived = std::move(callback);
    return *this;
}

DiscoveryConfig& DiscoveryConfig::setDeviceRemovedCallback(DeviceRemovedCallback callback)
{
    iDeviceRemoved = std::move(callback);
    return *this;
}

DiscoveryConfig& DiscoveryConfig::setNoDeviceCallback(NoDeviceCallback callback)
{
    iNoDevice = std::move(callback);
    return *this;
}

DiscoveryConfig& DiscoveryConfig::addPlatformFilter(std::int32_t platform)
{
    iPlatforms.insert(platform);
    return *this;
}

DiscoveryConfig& DiscoveryConfig::addProductIdFilter(std::int64_t productId)
{
    iProductIds.insert(productId);
    return *this;
}

DiscoveryConfig& DiscoveryConfig::addVendorIdFilter(std::int64_t vendorId)
{
    iVendorIds.insert(vendorId);
    return *this;
}

bool DiscoveryConfig::acceptsPlatform(std::int32_t platform) const
{
    return acceptedBy(iPlatforms, platform);
}

bool DiscoveryConfig::acceptsProductId(std::uint16_t productId) const
{
    // Widened to the set's 64-bit type: a filter number outside 0..65535 can be added but matches
    // no product id, so a set holding only such numbers rejects them all.
    return acceptedBy(iProductIds, static_cast<std::int64_t>(productId));
}

bool DiscoveryConfig::acceptsVendorId(std::uint16_t vendorId) const
{
    return acceptedBy(iVendorIds, static_cast<std::int64_t>(vendorId));
}

} // namespace ScoutlineImpl
