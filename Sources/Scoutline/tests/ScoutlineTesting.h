#pragma once

#include "config/DiscoveryConfig.h"
#include "probe/PlatformVisitor.h"

#include <Scoutline/DeviceProperties.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ScoutlineTesting {

Scoutline::DeviceProperties drive(std::uint64_t id, const std::string& root);

// What a scripted probe lists, shared between the test and the probe's thread.
struct ProbeScript
{
    std::mutex mutex;
    std::deque<std::vector<Scoutline::DeviceProperties>> polls; // one list per visit, in order
    std::vector<Scoutline::DeviceProperties> present;           // listed once the polls are used up
    int visits = 0;
    int stops = 0;
    bool destroyed = false;

    void setPresent(std::vector<Scoutline::DeviceProperties> drives);
    int visitCount();
    bool isDestroyed();
};

// A drive probe that lists what its script says, through the filters of its configuration.
class ScriptedVisitor : public ScoutlineImpl::PlatformVisitor
{
public:
    ScriptedVisitor(std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config,
                    std::shared_ptr<ProbeScript> script);
    ~ScriptedVisitor() override;
    void stop() override;

protected:
    void collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices) override;

private:
    std::shared_ptr<ProbeScript> mScript;
};

// Puts a probe in place of the machine's for the test's lifetime.
class ProbeOverride
{
public:
    explicit ProbeOverride(std::function<std::unique_ptr<ScoutlineImpl::PlatformVisitor>(
                               std::unique_ptr<ScoutlineImpl::DiscoveryConfig>)>
                               maker);
    ~ProbeOverride();
};

// The callbacks' reports as texts ("arrived 0x... /media/a", "removed 0x...", "none"), from any thread.
class EventRecorder
{
public:
    // Sets the three callbacks of the configuration to record here.
    void attachTo(Scoutline::DiscoveryConfig& config);

    std::vector<std::string> events();
    // Runs the calling thread's event loop until count events have come, at most the time-out.
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    static std::string arrived(std::uint64_t id, const std::string& drive);
    static std::string removed(std::uint64_t id);
    static const char* const kNone;

private:
    void record(std::string event);

    std::mutex mMutex;
    std::vector<std::string> mEvents;
};

// Runs the calling thread's event loop until the condition holds, at most the time-out.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

} // namespace ScoutlineTesting
