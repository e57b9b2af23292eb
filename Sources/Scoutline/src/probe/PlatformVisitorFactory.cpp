/*
 * Builds the probe for the platform compiled for, unless an installed maker takes its place.
 * setMaker and create share that maker under one mutex, so they may run on different threads.
 */
#include "probe/PlatformVisitorFactory.h"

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

std::unique_ptr<PlatformVisitor> createHostVisitor(std::unique_ptr<DiscoveryConfig> config)
{
#if defined(_WIN32)
    return std::make_unique<PlatformVisitorWin>(std::move(config));
#else
    return std::make_unique<PlatformVisitorLinux>(std::move(config));
#endif
}

} // namespace

std::unique_ptr<PlatformVisitor> PlatformVisitorFactory::create(std::unique_ptr<DiscoveryConfig> config)
{
    // The maker is copied under the lock and called after it is released, so it may itself call
    // setMaker without a deadlock.
    Maker maker;
    {
        std::lock_guard<std::mutex> lock(makerMutex());
        maker = installedMaker();
    }
    return maker ? maker(std::move(config)) : createHostVisitor(std::move(config));
}

void PlatformVisitorFactory::setMaker(Maker maker)
{
    std::lock_guard<std::mutex> lock(makerMutex());
    installedMaker() = std::move(maker);
}

} // namespace ScoutlineImpl
