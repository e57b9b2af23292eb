/*
 * Maps the public functions onto the process-wide framework and the probe factory. Starting a
 * discovery may make the framework, whereas stopping uses only one that already exists, so a stop
 * without any discovery does nothing. isDeviceConnected needs no framework: it makes a probe of
 * its own and visits the drives on the calling thread.
 */
#include <Scoutline/Scoutline.h>

#include "config/DiscoveryConfig.h"
#include "discovery/Framework.h"
#include "discovery/PlatformVisitorFactory.h"

#include <algorithm>
#include <vector>

namespace Scoutline {

std::unique_ptr<DiscoveryConfig> createDiscoveryConfig()
{
    return std::make_unique<ScoutlineImpl::DiscoveryConfig>();
}

std::unique_ptr<DiscoveryNotifier> startDiscovery(std::unique_ptr<DiscoveryConfig> config,
                                                  std::uint16_t intervalMs)
{
    // A null configuration is refused here too, since dynamic_cast of a null pointer gives null.
    if (!dynamic_cast<ScoutlineImpl::DiscoveryConfig*>(config.get()))
        return nullptr;
    ScoutlineImpl::Framework* framework = ScoutlineImpl::Framework::instance();
    if (!framework)
        return nullptr;
    // Ownership changes type only after both refusals; the dynamic_cast above has already proved
    // the type that static_cast relies on.
    std::unique_ptr<ScoutlineImpl::DiscoveryConfig> ours(
        static_cast<ScoutlineImpl::DiscoveryConfig*>(config.release()));
    return framework->startDiscovery(std::move(ours), intervalMs);
}

bool isDeviceConnected(std::uint64_t deviceId)
{
    // A fresh configuration has empty filter sets, which accept every number.
    std::unique_ptr<ScoutlineImpl::PlatformVisitor> probe =
        ScoutlineImpl::PlatformVisitorFactory::create(std::make_unique<ScoutlineImpl::DiscoveryConfig>());
    std::vector<DeviceProperties> drives;
    probe->visit(drives, true);
    return std::any_of(drives.begin(), drives.end(),
                       [deviceId](const DeviceProperties& drive) { return drive.id == deviceId; });
}

void setProbeSources(const std::string& sysRoot, const std::string& mountInfo)
{
    ScoutlineImpl::PlatformVisitorFactory::setHostSources(sysRoot, mountInfo);
}

void stopSyncronously()
{
    if (ScoutlineImpl::Framework* framework = ScoutlineImpl::Framework::existing())
        framework->stopAll();
}

} // namespace Scoutline
