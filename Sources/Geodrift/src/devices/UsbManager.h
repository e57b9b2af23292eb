#pragma once

#include "devices/ChecksumWorker.h"
#include "devices/IUsbManager.h"
#include "platform/EventThread.h"

#include <Scoutline/DeviceProperties.h>
#include <Scoutline/DiscoveryConfig.h>
#include <Scoutline/DiscoveryNotifier.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(Scoutline::DeviceProperties)

// Finds the USB sticks through the drive discovery, checks them one after the other with the
// checksum worker in ascending id order, keeps the best result of a pass (a valid stick ends the
// pass at once; among equal results the stick checked last wins) and hands that stick to the
// supervisor while it is still present. A stick that leaves takes its result out of the pass. While
// a valid stick is in use further arrivals are only recorded; when it is removed the sticks that
// stay wait for the supervisor's OnResumeUsbCheck, which comes once the removal has been shown.
//
// Threads: created on the GUI thread, no parent, never moved: its slots and the steps of a pass run
// there, and no lock is needed for its fields. The discovery calls the three forwarders on its own
// thread; they only post the slot of the same name with "Internal" appended, through iGate, which
// Stop closes, so that a late callback never reaches a manager that is gone. The checksum worker
// lives on iChecksumThread and answers through a queued connection.
class UsbManager : public IUsbManager
{
    Q_OBJECT

public:
    static constexpr std::uint16_t kPollingIntervalMs = 1000;
    // After this long Stop warns that the checksum thread is slow to end, and waits on.
    static constexpr int kThreadStopWarningMs = 5000;

    // Starts a discovery with the configuration and answers its handle (null when none started).
    using DiscoveryStarter = std::function<std::unique_ptr<Scoutline::DiscoveryNotifier>(
        std::unique_ptr<Scoutline::DiscoveryConfig>)>;

    // The machine's drives (or the made-up tree the test build's environment names), polled every
    // kPollingIntervalMs.
    static std::unique_ptr<Scoutline::DiscoveryNotifier>
    StartScoutlineDiscovery(std::unique_ptr<Scoutline::DiscoveryConfig> aConfig);

    explicit UsbManager(DiscoveryStarter aStarter = StartScoutlineDiscovery);
    ~UsbManager() override;

    bool Stop() override;
    bool IsDeviceConnected(uint64_t deviceId) const override;

    // The discovery's callbacks; any thread.
    void OnMassStorageArrival(const Scoutline::DeviceProperties& aDevice);
    void OnMassStorageRemoval(uint64_t aDeviceId);
    void OnMassStorageListEmpty();

public slots:
    void OnStartUsbDiscovery() override;
    void OnStartUsbDiscoveryInternal();
    void OnResumeUsbCheck() override;
    void OnResumeUsbCheckInternal();
    void OnMassStorageArrivalInternal(const Scoutline::DeviceProperties& aDevice);
    void OnMassStorageRemovalInternal(uint64_t deviceUid);
    void OnMassStorageListEmptyInternal();
    void OnChecksumWorkerFinished(ChecksumWorker::WorkerResult workerResult);

private:
    enum CheckState
    {
        Idle = 0,
        Checking = 1,
        StickFound = 2, // a valid stick was handed over and is still present
    };
    class ForwardGate;

    void restartCheck();
    void startNextDeviceCheck();
    void finishUsbCheck();
    // The best result among iPassResults into iBestId and iBestResult.
    void chooseBest();
    // Every stick present is to be checked in the next pass.
    void pendEveryDevice();

    std::map<uint64_t, Scoutline::DeviceProperties> iDevices;
    std::set<uint64_t> iPending;
    uint64_t iCurrentId = 0;
    uint64_t iBestId = 0;
    CheckResult iBestResult = UsbNoUpdateData;
    // The results of this pass in the order the sticks were checked, of sticks still present.
    std::vector<std::pair<uint64_t, CheckResult>> iPassResults;
    std::unique_ptr<Scoutline::DiscoveryNotifier> iDiscovery;
    ChecksumWorker iWorker;
    CheckState iCheckState = Idle;
    EventThread iChecksumThread;
    DiscoveryStarter iStarter;
    std::shared_ptr<ForwardGate> iGate;
};
