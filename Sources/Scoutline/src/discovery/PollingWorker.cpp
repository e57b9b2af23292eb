/*
 * Turns successive drive listings into arrival, removal and no-device callbacks by comparing each
 * listing with the map of drives known from earlier polls. onStart and onStop only queue their
 * internal counterparts, so the timer is handled on the thread the worker lives on. iStarted pairs
 * the two: stopped is emitted once for each start that took effect.
 */
#include "discovery/PollingWorker.h"

#include <QTimer>

#include <algorithm>
#include <set>
#include <vector>

namespace ScoutlineImpl {

// iVisitor is declared before the callbacks and so is initialised first; their initialisers read
// the configuration through it, which is why the visitor must not be null.
PollingWorker::PollingWorker(std::unique_ptr<PlatformVisitor> visitor, std::uint16_t intervalMs)
    : iVisitor(std::move(visitor)), iDeviceArrived(iVisitor->config().deviceArrivedCallback()),
      iDeviceRemoved(iVisitor->config().deviceRemovedCallback()),
      iNoDevice(iVisitor->config().noDeviceCallback()), iIntervalMs(std::max(intervalMs, kMinimumIntervalMs))
{}

PollingWorker::~PollingWorker() = default;

void PollingWorker::onStart()
{
    QMetaObject::invokeMethod(this, &PollingWorker::onStartInternal, Qt::QueuedConnection);
}

void PollingWorker::onStop()
{
    QMetaObject::invokeMethod(this, &PollingWorker::onStopInternal, Qt::QueuedConnection);
}

void PollingWorker::onStartInternal()
{
    if (iStarted)
        return;
    if (!iTimer) {
        iTimer = new QTimer(this);
        connect(iTimer, &QTimer::timeout, this, &PollingWorker::onPollingTimeout);
    }
    iTimer->start(iIntervalMs);
    iStarted = true;
}

void PollingWorker::onStopInternal()
{
    // Both the destroyed handle and Framework::stopAll can queue this call. Only the first may
    // emit stopped, because the framework counts one worker down for each signal.
    if (!iStarted)
        return;
    iTimer->stop();
    iStarted = false;
    iVisitor->stop();
    emit stopped();
}

void PollingWorker::onPollingTimeout()
{
    std::vector<Scoutline::DeviceProperties> present;
    iVisitor->visit(present, false);

    std::set<std::uint64_t> seen;
    std::vector<Scoutline::DeviceProperties> arrivals;
    for (const Scoutline::DeviceProperties& device : present) {
        seen.insert(device.id);
        // emplace leaves an existing entry alone, so only a new id is an arrival, and two drives
        // with the same id in one listing give one arrival.
        if (iKnownDevices.emplace(device.id, device).second) {
            arrivals.push_back(device);
            iNoDeviceReported = false;
        }
    }
    std::vector<std::uint64_t> removals;
    for (auto known = iKnownDevices.begin(); known != iKnownDevices.end();) {
        if (seen.count(known->first) == 0) {
            removals.push_back(known->first);
            known = iKnownDevices.erase(known);
        } else {
            ++known;
        }
    }

    if (iDeviceArrived) {
        for (const Scoutline::DeviceProperties& device : arrivals)
            iDeviceArrived(device);
    }
    if (iDeviceRemoved) {
        for (const std::uint64_t id : removals)
            iDeviceRemoved(id);
    }
    // With drive 5 known and an empty listing, 5 is reported as removed and this report follows in
    // the same poll. The next empty poll finds the flag set and stays silent until an arrival
    // clears it.
    if (arrivals.empty() && iKnownDevices.empty() && !iNoDeviceReported && iNoDevice) {
        iNoDeviceReported = true;
        iNoDevice();
    }
}

} // namespace ScoutlineImpl
