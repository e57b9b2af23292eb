/*
 * Builds a drive probe around a configuration: an installed maker takes precedence, otherwise the
 * probe of the platform compiled for is made, which on Linux reads the sources given to
 * setHostSources. The maker and the sources are process-wide and share one mutex. create copies
 * both under the lock and builds from the copies, so a later change reaches only the probes made
 * after it.
 */
#include "discovery/PlatformVisitorFactory.h"

#if defined(_WIN32)
#include "windows/PlatformVisitorWin.h"
#else
#include "linux/PlatformVisitorLinux.h"
#endif

#include <mutex>

namespace ScoutlineImpl {

namespace {

std::mutex& makerMutex()
{
    static std::mutex mutex;
    return mutex;
}

PlatformVisitorFactory::Maker& installedMaker()
{
    static PlatformVisitorFactory::Maker maker;
    return maker;
}

// Set by setHostSources; guarded by makerMutex(). Empty: the machine's own.
struct HostSources
{
    std::string sysRoot;
    std::string mountInfo;
};

HostSources& hostSources()
{
    static HostSources sources;
    return sources;
}

std::unique_ptr<PlatformVisitor> createHostVisitor(std::unique_ptr<DiscoveryConfig> config,
                                                   const HostSources& sources)
{
#if defined(_WIN32)
    (void)sources;
    return std::make_unique<PlatformVisitorWin>(std::move(config));
#else
    LinuxProbeSettings settings;
    // One text alone is enough to leave the machine's own sources: with sysRoot "/tmp/tree" and an
    // empty mountInfo, the mount table keeps its default path, yet deviceNumberOf is cleared all
    // the same.
    if (!sources.sysRoot.empty() || !sources.mountInfo.empty()) {
        if (!sources.sysRoot.empty())
            settings.sysRoot = sources.sysRoot;
        if (!sources.mountInfo.empty())
            settings.mountInfo = sources.mountInfo;
        // A made-up tree has no device nodes: the mount table's numbers are the devices'.
        settings.deviceNumberOf = nullptr;
    }
    return std::make_unique<PlatformVisitorLinux>(std::move(config), std::move(settings));
#endif
}

} // namespace

std::unique_ptr<PlatformVisitor> PlatformVisitorFactory::create(std::unique_ptr<DiscoveryConfig> config)
{
    Maker maker;
    HostSources sources;
    {
        std::lock_guard<std::mutex> lock(makerMutex());
        maker = installedMaker();
        sources = hostSources();
    }
    // Runs after the lock is released: the mutex is not recursive, so a maker calling back into
    // this class would otherwise deadlock.
    return maker ? maker(std::move(config)) : createHostVisitor(std::move(config), sources);
}

void PlatformVisitorFactory::setHostSources(const std::string& sysRoot, const std::string& mountInfo)
{
    std::lock_guard<std::mutex> lock(makerMutex());
    hostSources() = HostSources{sysRoot, mountInfo};
}

void PlatformVisitorFactory::setMaker(Maker maker)
{
    std::lock_guard<std::mutex> lock(makerMutex());
    installedMaker() = std::move(maker);
}

} // namespace ScoutlineImpl
