// NdsStewardManager: from a checked stick to a state in which the user can act, the stick's
// removal, and the user's retries.
#include "supervisor/NdsStewardManager.h"

#include "config/ApplicationConfig.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <utility>

void NdsStewardManager::OnUsbCheckStarted()
{
    SetState(ApplicationState::CheckingUsb);
    emit UpdateDeviceState();
}

void NdsStewardManager::OnUsbCheckComplete(IUsbManager::CheckResult result, QString filePath,
                                           uint64_t deviceId)
{
    if (result == IUsbManager::UsbNoUpdateData || result == IUsbManager::UsbCorrupt) {
        SetState(result == IUsbManager::UsbNoUpdateData ? ApplicationState::NoMetaData
                                                        : ApplicationState::ErrorUsbCorrupt);
        emit UpdateDeviceState();
        return;
    }
    iStickPath = filePath;
    iDeviceId = deviceId;
    iUsbStorageInfo = StickStorage{};
    iUsbStorageInfo.stickPath = iStickPath;
    iUsbStorageInfo.pending = true;
    iStorageReader.Read(iStickPath);
    emit UpdateDeviceState();
    log("OnUsbCheckComplete", QStringLiteral("Device %1 connected").arg(deviceId), Logger::ELogImportant);

    initializeChartfixLibrary(iStickPath);
    if (!iEngine->ParseGeneralJson()) {
        // The engine stays for the stick and idles; nothing further is asked.
        SetState(ApplicationState::ErrorUsbCorrupt);
        return;
    }
    iFullMapManager->OnUpdateInstallationPackagePrefix(iStickPath);
}

void NdsStewardManager::OnUpdateInstallationPackagePrefixComplete()
{
    if (iStickPath.isEmpty())
        return; // for a stick that has gone since
    startToolUpdateCheck();
    onContinueDeviceChecking();
}

QString NdsStewardManager::productCode()
{
    if (iProductCode.isEmpty())
        iProductCode = QStringLiteral("CP-VL-ZEPH.%1.U-CUA.%2-%3")
                           .arg(QStringLiteral("HALVOR"), QStringLiteral("WIN"), iConfig.shortVersion());
    return iProductCode;
}

void NdsStewardManager::startToolUpdateCheck()
{
    iFullMapManager->OnUpdateCheck(productCode(), iConfig.shortVersion());
}

void NdsStewardManager::OnUpdateCheckComplete()
{
    log("OnUpdateCheckComplete", QStringLiteral("UpdateCheck is completed"), Logger::ELogImportant);
    const QString latest = iFullMapManager->GetLatestApplicationVersion();
    if (latest.isEmpty())
        return;
    // Number by number, as the full-map library chose the version: 2.10.0 is newer than 2.9.0.
    const std::optional<int> order = NWholechart::CompareVersions(iConfig.shortVersion(), latest);
    if (!order) {
        log("OnUpdateCheckComplete",
            QStringLiteral("Versions %1 and %2 cannot be compared.").arg(iConfig.shortVersion(), latest),
            Logger::ELogWarning);
        return;
    }
    if (*order < 0)
        iToolUpdateAvailable = true;
}

void NdsStewardManager::onContinueDeviceChecking()
{
    iFullMapManager->OnStartCheck();
}

void NdsStewardManager::onFullMapCheckComplete(NWholechart::IManager::Result aResult)
{
    // An answer for a stick that has gone since changes nothing.
    if (iStickPath.isEmpty() || isRemovalShown("onFullMapCheckComplete"))
        return;
    if (aResult == NWholechart::IManager::ResultConnectionError) {
        SetState(ApplicationState::ErrorConnectionLost);
        return;
    }
    iFullMapCheckComplete = true;
    const bool fullMapOnly = iFullMapManager->IsFullMapOnly();
    if (fullMapOnly && aResult == NWholechart::IManager::ResultMetadataError) {
        SetState(ApplicationState::ErrorUsbCorrupt);
        return;
    }
    iCatalogCheckComplete = true;
    if (!fullMapOnly) {
        SetState(ApplicationState::CheckingForChartfixes);
        iCatalogCheckComplete = false;
        iEngine->GetInstalledProductsRegions();
    }
    onFinishDeviceChecking();
}

void NdsStewardManager::onNdsCatalogUpdated()
{
    if (iStickPath.isEmpty()) {
        // A list that was on its way when the stick went.
        iEngine->ResetPackages();
        return;
    }
    iCatalogCheckComplete = true;
    onFinishDeviceChecking();
    calculatePendingMapSpace();
}

void NdsStewardManager::onFinishDeviceChecking()
{
    if (!IsDeviceCheckComplete()) {
        log("onFinishDeviceChecking",
            QStringLiteral("Catalog and full map check not completed yet; wait for completion."),
            Logger::ELogImportant);
        return;
    }
    iPackagesStick = iDeviceId;
    setApplicationState(NChartfix::EErrorNone);
    // After this turn's reports: the engine's report of the read catalog may write the files from
    // the same list, and then nothing is owed any more.
    if (iOwedFinalization)
        QMetaObject::invokeMethod(this, &NdsStewardManager::askOwedFinalization, Qt::QueuedConnection);
}

void NdsStewardManager::OnTargetUsbRemoved()
{
    log("OnTargetUsbRemoved", QStringLiteral("Enter."), Logger::ELogDetail);
    log("OnTargetUsbRemoved", QStringLiteral("Device %1 disconnected").arg(iDeviceId), Logger::ELogImportant);
    iStickPath.clear();
    iUsbStorageInfo = StickStorage{};
    iStorageReader.Read(QString());
    iToolUpdateAvailable = false;
    iFullMapManager->OnStop();
    // The old mount point may now be a folder of another file system: nothing more is written there.
    iEngine->StopRunner();
    iEngine->ReleaseModule();
    if (iEngine->IsDownloading() || iFullMapDownloading)
        SetState(ApplicationState::ErrorUsbRemoved);
    else if (GetState() != ApplicationState::ErrorUsbRemoved)
        SetState(ApplicationState::NoDeviceConnected);
    emit UpdateDeviceState();
    iCatalogCheckComplete = false;
    iFullMapCheckComplete = false;
    iEngine->SetDownloading(false);
    iEngine->ResetPackages();
    iPackagesStick.reset();
    iFullMapDownloading = false;
    emit closeSelectionScreen();
    // Failures that waited for this removal end now, as if they had come after it, before another
    // stick is checked.
    runHeldEnds();
    // Other sticks are checked at once, or once the user has seen the removal (onUserSetIdle).
    if (GetState() != ApplicationState::ErrorUsbRemoved)
        iUsbManager->OnResumeUsbCheck();
}

void NdsStewardManager::OnNoUsbPresent()
{
    // The removal message stays until the user acts.
    if (GetState() == ApplicationState::ErrorUsbRemoved)
        return;
    SetState(ApplicationState::NoDeviceConnected);
    emit UpdateDeviceState();
}

void NdsStewardManager::onUserReconnectAttempt()
{
    setApplicationState(NChartfix::EErrorNone);
}

void NdsStewardManager::onUserDismiss()
{
    if (iEngine->ActiveJobsPresent())
        iPendingDismiss = true;
    onCancelAllChartfixes();
    iUpdatesInProgress.clear();
    calculatePendingMapSpace();
    emit sendUpdateMainWindowUI();
    setApplicationState(NChartfix::EErrorNone);
}

void NdsStewardManager::onUserRetry()
{
    onCancelAllChartfixes();
    calculatePendingMapSpace();
    const PackageList updates = std::exchange(iUpdatesInProgress, PackageList());
    for (const PackagePtr& package : updates)
        UpdateMap(package, false);
    const PackageList deletions = std::exchange(iDeletionsInProgress, PackageList());
    for (const PackagePtr& package : deletions)
        DeleteMap(package);
    emit sendUpdateMainWindowUI();
    setApplicationState(NChartfix::EErrorNone);
}

void NdsStewardManager::onUserRetryDeviceChecking()
{
    const ApplicationState state = GetState();
    if (state != ApplicationState::ErrorConnectionLost && state != ApplicationState::ErrorUsbFull)
        return;
    if (iStickPath.isEmpty())
        return; // no stick to check again
    // Its free space is read anew.
    iStorageReader.Read(iStickPath);
    initializeChartfixLibrary(iStickPath);
    SetState(ApplicationState::CheckingForChartfixes);
    startToolUpdateCheck();
    onContinueDeviceChecking();
}

void NdsStewardManager::onUserSetIdle()
{
    SetState(ApplicationState::NoDeviceConnected);
    // Sticks that stayed when the stick in use was pulled during work are checked now.
    iUsbManager->OnResumeUsbCheck();
}
