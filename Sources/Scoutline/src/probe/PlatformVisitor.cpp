/*
 * Holds the part of a visit that is the same on each platform: the platform filter, the wait, the
 * catching of exceptions and the building of a listed drive. visit calls the derived class's
 * collectUsbDrives, which hands the drives it finds back to appendDrive; that applies the id
 * filters and pushes the result straight into the caller's vector.
 */
#include "probe/PlatformVisitor.h"

#include <Scoutline/DiscoveryConfig.h>

#include <thread>

namespace ScoutlineImpl {

PlatformVisitor::PlatformVisitor(std::unique_ptr<DiscoveryConfig> config) : iConfig(std::move(config)) {}

PlatformVisitor::~PlatformVisitor() = default;

void PlatformVisitor::visit(std::vector<Scoutline::DeviceProperties>& devices, bool sleepFirst)
{
    if (!iConfig->acceptsPlatform(Scoutline::kHostPlatform))
        return;
    if (sleepFirst)
        std::this_thread::sleep_for(iSettleDelay);
    try {
        collectUsbDrives(devices);
    } catch (...) {
        // Only an exhausted memory gets here (each drive's own failures skip that drive); the
        // drives listed so far stand and the next poll tries again.
    }
}

void PlatformVisitor::stop() {}

std::uint64_t PlatformVisitor::makeDeviceId(std::uint16_t a, std::uint16_t b, const std::string& serialNumber)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : serialNumber) {
        // Where char is signed, a byte from 0x80 up would otherwise spread ones over the upper 24
        // bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    // Both ids are widened before the shift; a = 0x0781 and b = 0x5567 give 0x07815567 as the
    // upper half.
    return (static_cast<std::uint64_t>(a) << 48) | (static_cast<std::uint64_t>(b) << 32) | hash;
}

void PlatformVisitor::appendDrive(std::vector<Scoutline::DeviceProperties>& devices, const std::string& drive,
                                  const UsbIdentity& identity) const
{
    if (!iConfig->acceptsVendorId(identity.vendorId) || !iConfig->acceptsProductId(identity.productId))
        return;
    Scoutline::DeviceProperties device;
    device.id = makeDeviceId(identity.productId, identity.productId, identity.serialNumber);
    device.productId = identity.productId;
    device.vendorId = identity.vendorId;
    device.reserved = 0;
    device.serialNumber = identity.serialNumber;
    device.drive = drive;
    devices.push_back(std::move(device));
}

} // namespace ScoutlineImpl
