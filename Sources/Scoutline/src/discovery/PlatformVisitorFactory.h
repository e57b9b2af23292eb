#pragma once

#include "config/DiscoveryConfig.h"
#include "probe/PlatformVisitor.h"

#include <functional>
#include <memory>
#include <string>

namespace ScoutlineImpl {

// Makes the drive probe of this machine for each polling worker and each isDeviceConnected call.
class PlatformVisitorFactory
{
public:
    using Maker = std::function<std::unique_ptr<PlatformVisitor>(std::unique_ptr<DiscoveryConfig>)>;

    // The machine's probe, taking the configuration over; or what setMaker installed.
    static std::unique_ptr<PlatformVisitor> create(std::unique_ptr<DiscoveryConfig> config);

    // Puts another probe in place of the machine's (tests and benchmarks look at a made-up drive
    // tree); an empty maker restores the machine's. Safe from any thread.
    static void setMaker(Maker maker);

    // Where the machine's probe reads (Linux: the sysfs root and the mount table; device numbers
    // then come from the mount table); two empty texts restore the machine's own. Safe from any
    // thread; takes effect for the probes made afterwards.
    static void setHostSources(const std::string& sysRoot, const std::string& mountInfo);
};

} // namespace ScoutlineImpl
