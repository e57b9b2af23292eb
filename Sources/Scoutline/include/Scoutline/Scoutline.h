#pragma once

// USB drive detection: reports USB removable drives as they arrive and leave.
//
//     auto config = Scoutline::createDiscoveryConfig();
//     config->addPlatformFilter(Scoutline::kHostPlatform)
//         .setDeviceArrivedCallback([](const Scoutline::DeviceProperties& drive) { ... })
//         .setDeviceRemovedCallback([](std::uint64_t id) { ... })
//         .setNoDeviceCallback([] { ... });
//     std::unique_ptr<Scoutline::DiscoveryNotifier> discovery =
//         Scoutline::startDiscovery(std::move(config), 1000);
//     ...
//     discovery.reset(); // stops it
//
// Call these from the application's (GUI) thread, which runs an event loop: the discovery
// thread reports its workers' ends there. A QCoreApplication must exist while discoveries run;
// when it quits or is destroyed every discovery stops and the discovery thread is joined.
#include <Scoutline/DeviceProperties.h>
#include <Scoutline/DiscoveryConfig.h>
#include <Scoutline/DiscoveryNotifier.h>
#include <Scoutline/ScoutlineExport.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Scoutline {

// A new, empty configuration: no callback, no filter.
SCOUTLINE_API std::unique_ptr<DiscoveryConfig> createDiscoveryConfig();

// Starts polling the drives every intervalMs milliseconds (the first poll comes one interval
// after the start; intervals below 10 ms poll every 10 ms) on the discovery thread. Answers the
// handle of the discovery, or null when the configuration was not made by createDiscoveryConfig
// or no QCoreApplication exists.
SCOUTLINE_API std::unique_ptr<DiscoveryNotifier> startDiscovery(std::unique_ptr<DiscoveryConfig> config,
                                                                std::uint16_t intervalMs);

// Whether a USB removable drive with this id is present now. Waits one second first, so that a
// drive being pulled has gone; ignores the filters of running discoveries.
SCOUTLINE_API bool isDeviceConnected(std::uint64_t deviceId);

// Points the drive probe of this machine at other sources, for discoveries started afterwards and
// for isDeviceConnected: on Linux the root of sysfs ("/sys") and the mount table
// ("/proc/self/mountinfo"), for a made-up tree (whose mounted file systems then give the numbers
// of their block devices, since such a tree has no device nodes). Two empty texts point it back at
// the machine's own. Nothing changes on Windows. Any thread.
SCOUTLINE_API void setProbeSources(const std::string& sysRoot, const std::string& mountInfo);

// Stops every discovery and ends the discovery thread; returns once it has ended. Callbacks
// are not called any more afterwards.
SCOUTLINE_API void stopSyncronously();

} // namespace Scoutline
