#pragma once

#include "probe/PlatformVisitor.h"

#include <Scoutline/DeviceProperties.h>
#include <Scoutline/DiscoveryConfig.h>

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

class QTimer;

namespace ScoutlineImpl {

// Polls the drive probe every interval and calls the client's callbacks for drives that arrived,
// drives that left and, once per empty period, for the absence of any drive. Created on the
// client's thread and moved to the discovery thread before it starts; from then on every member
// is touched on the discovery thread only. onStart and onStop may be called from any thread.
class PollingWorker : public QObject
{
    Q_OBJECT

public:
    // A shorter interval would keep the discovery thread busy; shorter ones poll at this pace.
    static constexpr std::uint16_t kMinimumIntervalMs = 10;

    // Copies the callbacks out of the probe's configuration.
    PollingWorker(std::unique_ptr<PlatformVisitor> visitor, std::uint16_t intervalMs);
    ~PollingWorker() override;

    std::uint16_t intervalMs() const { return iIntervalMs; }

signals:
    void stopped();

public slots:
    void onStart();
    void onStop();
    void onStartInternal();
    void onStopInternal();
    // One poll: arrivals in the probe's order, then removals in ascending id order, then the
    // no-device report.
    void onPollingTimeout();

private:
    std::unique_ptr<PlatformVisitor> iVisitor;
    Scoutline::DiscoveryConfig::DeviceArrivedCallback iDeviceArrived;
    Scoutline::DiscoveryConfig::DeviceRemovedCallback iDeviceRemoved;
    Scoutline::DiscoveryConfig::NoDeviceCallback iNoDevice;
    std::map<std::uint64_t, Scoutline::DeviceProperties> iKnownDevices;
    std::uint16_t iIntervalMs;
    QTimer* iTimer = nullptr;
    bool iStarted = false;
    bool iNoDeviceReported = false;
};

} // namespace ScoutlineImpl
