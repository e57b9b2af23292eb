/*
 * Stands in for USB hardware in the tests and records what the discovery code reports about it. A
 * test fills a ProbeScript, ScriptedVisitor hands out its lists one visit at a time through the
 * configuration's filters, and EventRecorder turns the resulting callbacks into texts to compare.
 * Script and recorder each have a mutex, because the probe may run in another thread than the
 * test. ProbeOverride hands the platform factory a maker of the test's choice, and waitUntil()
 * keeps Qt events flowing while a test waits.
 */
#include "ScoutlineTesting.h"

#include "discovery/PlatformVisitorFactory.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

namespace ScoutlineTesting {

Scoutline::DeviceProperties drive(std::uint64_t id, const std::string& root)
{
    Scoutline::DeviceProperties device;
    device.id = id;
    // Derived from the id so that tests can filter on it: 0x1111111100000001 gives product id
    // 0x1111 and, from the low 16 bits, serial number "SN1".
    device.productId = static_cast<std::uint16_t>(id >> 48);
    device.vendorId = 0x0781;
    device.serialNumber = "SN" + std::to_string(id & 0xFFFF);
    device.drive = root;
    return device;
}

void ProbeScript::setPresent(std::vector<Scoutline::DeviceProperties> drives)
{
    std::lock_guard<std::mutex> lock(mutex);
    present = std::move(drives);
}

int ProbeScript::visitCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return visits;
}

bool ProbeScript::isDestroyed()
{
    std::lock_guard<std::mutex> lock(mutex);
    return destroyed;
}

ScriptedVisitor::ScriptedVisitor(std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config,
                                 std::shared_ptr<ProbeScript> script)
    : PlatformVisitor(std::move(config)), mScript(std::move(script))
{}

ScriptedVisitor::~ScriptedVisitor()
{
    // The script is shared and outlives the visitor, so a test can still read this flag
    // afterwards.
    std::lock_guard<std::mutex> lock(mScript->mutex);
    mScript->destroyed = true;
}

void ScriptedVisitor::stop()
{
    std::lock_guard<std::mutex> lock(mScript->mutex);
    ++mScript->stops;
}

void ScriptedVisitor::collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices)
{
    std::vector<Scoutline::DeviceProperties> listed;
    {
        std::lock_guard<std::mutex> lock(mScript->mutex);
        ++mScript->visits;
        // A queued empty list is a visit that finds no drive; only an empty queue falls back to
        // the present list, which stays in place for later visits.
        if (mScript->polls.empty()) {
            listed = mScript->present;
        } else {
            listed = std::move(mScript->polls.front());
            mScript->polls.pop_front();
        }
    }
    // Works on the local list after the lock is released, and appends without clearing what the
    // caller already has.
    for (const Scoutline::DeviceProperties& device : listed) {
        if (config().acceptsVendorId(device.vendorId) && config().acceptsProductId(device.productId))
            devices.push_back(device);
    }
}

ProbeOverride::ProbeOverride(std::function<std::unique_ptr<ScoutlineImpl::PlatformVisitor>(
                                 std::unique_ptr<ScoutlineImpl::DiscoveryConfig>)>
                                 maker)
{
    ScoutlineImpl::PlatformVisitorFactory::setMaker(std::move(maker));
}

ProbeOverride::~ProbeOverride()
{
    // Clears the maker instead of restoring an earlier one, so overrides must not be nested.
    ScoutlineImpl::PlatformVisitorFactory::setMaker(nullptr);
}

const char* const EventRecorder::kNone = "none";

void EventRecorder::attachTo(Scoutline::DiscoveryConfig& config)
{
    // The callbacks capture this, so the recorder must outlive every holder of them.
    config
        .setDeviceArrivedCallback(
            [this](const Scoutline::DeviceProperties& device) { record(arrived(device.id, device.drive)); })
        .setDeviceRemovedCallback([this](std::uint64_t id) { record(removed(id)); })
        .setNoDeviceCallback([this] { record(kNone); });
}

std::vector<std::string> EventRecorder::events()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

bool EventRecorder::waitForCount(std::size_t count, std::chrono::milliseconds timeout)
{
    // events() locks only while it copies, so no lock is held while events run and a callback can
    // record in the meantime.
    return waitUntil([&] { return events().size() >= count; }, timeout);
}

std::string EventRecorder::arrived(std::uint64_t id, const std::string& drive)
{
    char text[32];
    // Padded to 16 digits, which with the terminator takes 17 of the 32 characters. Id
    // 0x0333033300000003 at "/m/c" gives "arrived 0333033300000003 /m/c".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return "arrived " + std::string(text) + " " + drive;
}

std::string EventRecorder::removed(std::uint64_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return "removed " + std::string(text);
}

void EventRecorder::record(std::string event)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(std::move(event));
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Events run before the check, so a call already queued can satisfy the condition in the
        // first round. The condition is tested at least once, even with a time-out of 0.
        QCoreApplication::processEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace ScoutlineTesting
