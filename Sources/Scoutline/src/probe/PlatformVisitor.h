#pragma once

#include "config/DiscoveryConfig.h"
#include "probe/UsbIdentity.h"

#include <Scoutline/DeviceProperties.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ScoutlineImpl {

// Lists the USB removable drives of the machine that pass the configuration's filters. One
// probe serves one polling worker (discovery thread) or one isDeviceConnected call (the
// caller's thread); it keeps no state between calls besides the configuration it owns.
class PlatformVisitor
{
public:
    static constexpr std::chrono::milliseconds kSettleDelay{1000};

    explicit PlatformVisitor(std::unique_ptr<DiscoveryConfig> config);
    PlatformVisitor(const PlatformVisitor&) = delete;
    PlatformVisitor& operator=(const PlatformVisitor&) = delete;
    virtual ~PlatformVisitor();

    // Appends the present drives in the system's order (mount order, or drive letters). With
    // sleepFirst it waits settleDelay() before it looks. Lists nothing, at once, when the
    // configuration's platform filter excludes the host. Never throws: a drive whose probing
    // fails is left out.
    void visit(std::vector<Scoutline::DeviceProperties>& devices, bool sleepFirst);

    // Called when the worker that polls with this probe stops.
    virtual void stop();

    // Bits 63..48 a, bits 47..32 b, bits 31..0 the 32-bit FNV-1a hash of the serial's bytes.
    static std::uint64_t makeDeviceId(std::uint16_t a, std::uint16_t b, const std::string& serialNumber);

    const DiscoveryConfig& config() const { return *iConfig; }

    std::chrono::milliseconds settleDelay() const { return iSettleDelay; }
    void setSettleDelay(std::chrono::milliseconds delay) { iSettleDelay = delay; }

protected:
    // Appends every USB removable drive, through appendDrive.
    virtual void collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices) = 0;

    // Appends the drive unless the vendor filter, then the product filter, refuses it. Its id is
    // made from the product id twice and the serial number.
    void appendDrive(std::vector<Scoutline::DeviceProperties>& devices, const std::string& drive,
                     const UsbIdentity& identity) const;

private:
    std::unique_ptr<DiscoveryConfig> iConfig;
    std::chrono::milliseconds iSettleDelay = kSettleDelay;
};

} // namespace ScoutlineImpl
