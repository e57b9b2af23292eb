/*
 * Cuts a Windows instance id apart at its markers, all of them found before the first cut, and has
 * parseHexId read the two ids.
 */
#include "probe/InstanceId.h"

#include "probe/HexId.h"

namespace ScoutlineImpl {

std::optional<UsbIdentity> parseUsbInstanceId(const std::string& instanceId)
{
    const std::size_t vendor = instanceId.find("VID_");
    // A missing "VID_" is passed on as npos, so the check below catches it.
    const std::size_t vendorEnd = vendor == std::string::npos ? vendor : instanceId.find('&', vendor);
    const std::size_t product = instanceId.find("PID_");
    std::size_t productEnd = product == std::string::npos ? product : instanceId.find('&', product);
    if (product != std::string::npos && productEnd == std::string::npos)
        productEnd = instanceId.find('\\', product);
    const std::size_t serial = instanceId.rfind('\\');
    if (vendor == std::string::npos || vendorEnd == std::string::npos || product == std::string::npos ||
        productEnd == std::string::npos || serial == std::string::npos)
        return std::nullopt;

    // In "USB\VID_0781&PID_5567\4C53" vendor is 4 and vendorEnd is 12, so four characters from
    // position 8 are read: "0781".
    const std::optional<std::uint16_t> vendorId =
        parseHexId(instanceId.substr(vendor + 4, vendorEnd - vendor - 4));
    const std::optional<std::uint16_t> productId =
        parseHexId(instanceId.substr(product + 4, productEnd - product - 4));
    if (!vendorId || !productId)
        return std::nullopt;
    UsbIdentity identity;
    identity.productId = *productId;
    identity.vendorId = *vendorId;
    identity.serialNumber = instanceId.substr(serial + 1);
    return identity;
}

} // namespace ScoutlineImpl
