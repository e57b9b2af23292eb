#include "devices/UsbManager.h"

#include "testhooks/TestHooks.h"

#include <Logger/Logger.h>
#include <Scoutline/Scoutline.h>

#include <QPointer>

#include <algorithm>
#include <mutex>

// Carries the discovery's callbacks to the manager as long as it takes them.
class UsbManager::ForwardGate
{
public:
    explicit ForwardGate(UsbManager* aManager) : iManager(aManager) {}

    template <typename Post> void Forward(Post aPost)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        if (iManager)
            aPost(iManager.data());
    }

    void Close()
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iManager.clear();
    }

private:
    std::mutex iMutex;
    QPointer<UsbManager> iManager;
};

std::unique_ptr<Scoutline::DiscoveryNotifier>
UsbManager::StartScoutlineDiscovery(std::unique_ptr<Scoutline::DiscoveryConfig> aConfig)
{
    const TestHooks::UsbProbeSources probe = TestHooks::UsbProbe();
    if (!probe.sysRoot.isEmpty() || !probe.mountInfo.isEmpty())
        Scoutline::setProbeSources(probe.sysRoot.toStdString(), probe.mountInfo.toStdString());
    return Scoutline::startDiscovery(std::move(aConfig), kPollingIntervalMs);
}

UsbManager::UsbManager(DiscoveryStarter aStarter)
    : IUsbManager(nullptr), iStarter(std::move(aStarter)), iGate(std::make_shared<ForwardGate>(this))
{
    qRegisterMetaType<uint64_t>("uint64_t");
    qRegisterMetaType<Scoutline::DeviceProperties>("Scoutline::DeviceProperties");
    qRegisterMetaType<ChecksumWorker::WorkerResult>("ChecksumWorker::WorkerResult");
    connect(&iWorker, &ChecksumWorker::CheckComplete, this, &UsbManager::OnChecksumWorkerFinished,
            Qt::QueuedConnection);
    iWorker.moveToThread(&iChecksumThread);
    iChecksumThread.start(QThread::InheritPriority);
}

UsbManager::~UsbManager()
{
    Stop();
}

bool UsbManager::Stop()
{
    iGate->Close();
    iDiscovery.reset();
    iWorker.Cancel();
    // The walk gives up within one chunk; a stick that hangs in a read is waited for all the same.
    return iChecksumThread.End(kThreadStopWarningMs, "UsbManager::Stop");
}

bool UsbManager::IsDeviceConnected(uint64_t deviceId) const
{
    return iDevices.count(deviceId) != 0;
}

namespace {

void PostArrival(UsbManager* aManager, const Scoutline::DeviceProperties& aDevice)
{
    QMetaObject::invokeMethod(aManager, "OnMassStorageArrivalInternal", Qt::QueuedConnection,
                              Q_ARG(Scoutline::DeviceProperties, aDevice));
}

void PostRemoval(UsbManager* aManager, uint64_t aDeviceId)
{
    QMetaObject::invokeMethod(aManager, "OnMassStorageRemovalInternal", Qt::QueuedConnection,
                              Q_ARG(uint64_t, aDeviceId));
}

void PostListEmpty(UsbManager* aManager)
{
    QMetaObject::invokeMethod(aManager, "OnMassStorageListEmptyInternal", Qt::QueuedConnection);
}

} // namespace

void UsbManager::OnMassStorageArrival(const Scoutline::DeviceProperties& aDevice)
{
    iGate->Forward([&aDevice](UsbManager* aManager) { PostArrival(aManager, aDevice); });
}

void UsbManager::OnMassStorageRemoval(uint64_t aDeviceId)
{
    iGate->Forward([aDeviceId](UsbManager* aManager) { PostRemoval(aManager, aDeviceId); });
}

void UsbManager::OnMassStorageListEmpty()
{
    iGate->Forward(PostListEmpty);
}

void UsbManager::OnStartUsbDiscovery()
{
    QMetaObject::invokeMethod(this, "OnStartUsbDiscoveryInternal", Qt::QueuedConnection);
}

void UsbManager::OnStartUsbDiscoveryInternal()
{
    std::unique_ptr<Scoutline::DiscoveryConfig> config = Scoutline::createDiscoveryConfig();
    const std::shared_ptr<ForwardGate> gate = iGate;
    config->addPlatformFilter(Scoutline::kHostPlatform)
        .setDeviceArrivedCallback([gate](const Scoutline::DeviceProperties& aDevice) {
            gate->Forward([&aDevice](UsbManager* aManager) { PostArrival(aManager, aDevice); });
        })
        .setDeviceRemovedCallback([gate](std::uint64_t aDeviceId) {
            gate->Forward([aDeviceId](UsbManager* aManager) { PostRemoval(aManager, aDeviceId); });
        })
        .setNoDeviceCallback([gate] { gate->Forward(PostListEmpty); });
    // An earlier discovery stops as its handle goes.
    iDiscovery = iStarter(std::move(config));
}

void UsbManager::OnMassStorageArrivalInternal(const Scoutline::DeviceProperties& aDevice)
{
    if (iDevices.count(aDevice.id) != 0)
        return;
    iDevices[aDevice.id] = aDevice;
    if (iCheckState == StickFound) {
        // The stick in use is not interrupted; this one is checked once that one has gone.
        Logger::LogAllowed(
            QStringLiteral("UsbManager::OnMassStorageArrivalInternal"),
            QStringLiteral("Device %1 waits until the stick in use is removed").arg(aDevice.id), true,
            Logger::ELogImportant, 0);
        return;
    }
    iPending.insert(aDevice.id);
    // The best stick of the last pass is checked again together with the new one.
    if (iDevices.count(iBestId) != 0)
        iPending.insert(iBestId);
    if (iCheckState == Idle && !iDevices.empty())
        restartCheck();
}

void UsbManager::OnMassStorageRemovalInternal(uint64_t deviceUid)
{
    const bool wasBest = deviceUid == iBestId;
    iDevices.erase(deviceUid);
    iPending.erase(deviceUid);
    iPassResults.erase(
        std::remove_if(iPassResults.begin(), iPassResults.end(),
                       [deviceUid](const auto& aResult) { return aResult.first == deviceUid; }),
        iPassResults.end());
    if (!wasBest)
        return;
    if (iCheckState == Checking) {
        // The pass goes on; the best of the sticks that stay is reported.
        chooseBest();
        return;
    }
    // The sticks that stay are checked again, so that the best of them takes the place of this one.
    pendEveryDevice();
    if (iCheckState == StickFound) {
        // The supervisor may first show the removal; it resumes the check (OnResumeUsbCheck).
        iCheckState = Idle;
        emit TargetUsbRemoved();
        return;
    }
    if (!iDevices.empty())
        restartCheck();
}

void UsbManager::OnResumeUsbCheck()
{
    QMetaObject::invokeMethod(this, "OnResumeUsbCheckInternal", Qt::QueuedConnection);
}

void UsbManager::OnResumeUsbCheckInternal()
{
    // A stick plugged meanwhile may have started the pass already.
    if (iCheckState == Idle && !iPending.empty())
        restartCheck();
}

void UsbManager::pendEveryDevice()
{
    for (const auto& device : iDevices)
        iPending.insert(device.first);
}

void UsbManager::OnMassStorageListEmptyInternal()
{
    emit NoUsbPresent();
}

void UsbManager::restartCheck()
{
    if (iPending.empty()) {
        emit NoUsbPresent();
        return;
    }
    iBestResult = UsbNoUpdateData;
    iBestId = 0;
    iPassResults.clear();
    emit UsbCheckStarted();
    startNextDeviceCheck();
}

void UsbManager::startNextDeviceCheck()
{
    iCheckState = Checking;
    while (!iPending.empty()) {
        const uint64_t id = *iPending.begin();
        iPending.erase(iPending.begin());
        const auto device = iDevices.find(id);
        if (device == iDevices.end())
            continue;
        iCurrentId = id;
        iWorker.OnStart(QString::fromStdString(device->second.drive));
        return;
    }
    finishUsbCheck();
}

void UsbManager::OnChecksumWorkerFinished(ChecksumWorker::WorkerResult workerResult)
{
    CheckResult result = UsbCorrupt;
    switch (workerResult) {
    case ChecksumWorker::WorkerCanceled:
        return;
    case ChecksumWorker::WorkerOk:
        result = UsbValid;
        break;
    case ChecksumWorker::WorkerNoUpdateFolder:
        result = UsbNoUpdateData;
        break;
    case ChecksumWorker::WorkerMismatch:
        result = UsbCorrupt;
        break;
    }
    // A stick pulled during its walk has no result: what the walk saw is of a stick that is gone.
    if (iDevices.count(iCurrentId) != 0) {
        iPassResults.emplace_back(iCurrentId, result);
        chooseBest();
        if (result == UsbValid) {
            finishUsbCheck();
            return;
        }
    }
    if (iCheckState == Checking)
        startNextDeviceCheck();
}

void UsbManager::chooseBest()
{
    iBestId = 0;
    iBestResult = UsbNoUpdateData;
    for (const auto& [id, result] : iPassResults) {
        if (result <= iBestResult) {
            iBestResult = result;
            iBestId = id;
        }
    }
}

void UsbManager::finishUsbCheck()
{
    // Present as far as the discovery knows; asking the drives again would hold the GUI thread
    // for a second, and a removal reaches the supervisor as TargetUsbRemoved all the same.
    const auto best = iDevices.find(iBestId);
    if (best == iDevices.end()) {
        // Every stick of the pass has gone: the others, checked in an earlier pass, are checked
        // again, so that a stick that is plugged is never shown as missing.
        iCheckState = Idle;
        if (iDevices.empty()) {
            emit NoUsbPresent();
            return;
        }
        pendEveryDevice();
        restartCheck();
        return;
    }
    if (iBestResult == UsbValid) {
        iCheckState = StickFound;
        iPending.clear();
    } else {
        iCheckState = Idle;
    }
    emit UsbCheckComplete(iBestResult, QString::fromStdString(best->second.drive), iBestId);
}
