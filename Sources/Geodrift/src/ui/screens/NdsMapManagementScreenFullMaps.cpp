// What the map management screen does for full-map rows, full-map download reports, the answers
// to its messages and changes of the application state.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/preferences/NdsPreferencesScreen.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QtGlobal>

namespace {

// The bars follow a full-map download only when it has moved by more than this (5 MiB).
constexpr qint64 kBarRefreshBytes = 5'242'880;

// The byte count at the last refresh of the bars, once per process: a new download whose first
// report lies far below the last one's refreshes at once. GUI thread only.
qint64 gLastReportedBytes = 0;

QString fullMapIdOf(const QObject* button)
{
    return button ? button->property("FullMapId").toString() : QString();
}

} // namespace

// --- Full-map rows -------------------------------------------------------------------------------

void NdsMapManagementScreen::onButtonFullMapActionPressed()
{
    logEnter("onButtonFullMapActionPressed");
    // Nothing starts before the user confirms.
    showMessageScreen(NdsMessageScreen::FullMapResetScreen, fullMapIdOf(sender()));
}

void NdsMapManagementScreen::onButtonFullMapDiscardPressed()
{
    logEnter("onButtonFullMapDiscardPressed");
    const QString mapId = fullMapIdOf(sender());
    setFullMapRowButtonEnabled(mapId, sender(), false);
    showMessageScreen(NdsMessageScreen::DiscardUpdateScreen, mapId);
}

// --- Full-map download reports -------------------------------------------------------------------

void NdsMapManagementScreen::onDownloadingProgress(QString, qint64 bytesReceived, qint64)
{
    iStewardManager->SetPendingRequiredMapSpace(bytesReceived);
    if (qAbs(bytesReceived - gLastReportedBytes) > kBarRefreshBytes) {
        gLastReportedBytes = bytesReceived;
        // The stick's bar off this call, the head unit's at once.
        QMetaObject::invokeMethod(this, "OnUpdateMemoryDriveFreeSpace", Qt::QueuedConnection);
        UpdateNavigationDeviceFreeSpace();
    }
}

void NdsMapManagementScreen::onFullMapDownloadComplete(QString aMapId, NWholechart::IManager::Result aResult)
{
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    const bool mandatory = manager && !NWholechart::MandatoryMaps(manager).isEmpty();
    log("onFullMapDownloadComplete",
        QStringLiteral("Recieved onFullMapDownloadComplete for map %1 with result %2")
            .arg(aMapId)
            .arg(static_cast<qint32>(aResult)),
        Logger::ELogImportant);
    switch (aResult) {
    case NWholechart::IManager::ResultSuccess:
        onChartfixesButtonPressed();
        onUpdateMainWindowUI();
        break;
    case NWholechart::IManager::ResultFailed:
        if (mandatory) {
            onChartfixesButtonPressed();
        } else {
            showSelectedMapsTab(MapTabAddMaps);
            onUpdateMainWindowUI();
        }
        iStewardManager->ClearPendingMapSpace();
        break;
    case NWholechart::IManager::ResultConnectionError:
        showMessageScreen(NdsMessageScreen::DownloadConnectionLostScreen, aMapId);
        break;
    case NWholechart::IManager::ResultChecksumMismatch:
        showMessageScreen(NdsMessageScreen::FullMapDownloadFailedScreen, aMapId);
        break;
    case NWholechart::IManager::ResultMetadataError:
        break;
    case NWholechart::IManager::ResultInsufficientTotalSpace:
        showMessageScreen(NdsMessageScreen::UsbStickTooSmallScreen, aMapId);
        break;
    case NWholechart::IManager::ResultInsufficientFreeSpace:
        showMessageScreen(NdsMessageScreen::DownloadUsbStickFullScreen, aMapId);
        QMetaObject::invokeMethod(this, "OnUpdateMemoryDriveFreeSpace", Qt::QueuedConnection);
        break;
    }
}

void NdsMapManagementScreen::onFullMapDownloadPaused(QString aMapId)
{
    logEnter("onFullMapDownloadPaused");
    iStewardManager->ReportFullMapDownloadPaused();
    showMessageScreen(NdsMessageScreen::DownloadConnectionLostScreen, aMapId);
}

// --- Answers to messages -------------------------------------------------------------------------

void NdsMapManagementScreen::startFullMapDownload(const QString& mapId, bool newDownload)
{
    iStewardManager->StartFullMapDownload(mapId, newDownload);
    showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, mapId);
}

void NdsMapManagementScreen::onMessageScreenPrimaryButton(NdsMessageScreen::MessageScreenType aScreenId,
                                                          QString aFullMapId, int)
{
    logEnter("onMessageScreenPrimaryButton");
    switch (aScreenId) {
    case NdsMessageScreen::FullMapResetScreen:
    case NdsMessageScreen::MandatoryFullMapScreen:
        startFullMapDownload(aFullMapId, true);
        break;
    case NdsMessageScreen::FullMapDownloadingScreen:
        break;
    case NdsMessageScreen::ConnectionLostScreen:
        iStewardManager->onUserRetry(); // the page stays until the next state change
        break;
    case NdsMessageScreen::DownloadConnectionLostScreen:
        // The download retries by itself: the manager is not asked again.
        iStewardManager->ResumeFullMapDownloadAfterLostConnection();
        showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, aFullMapId);
        break;
    case NdsMessageScreen::UsbStickTooSmallScreen:
    case NdsMessageScreen::DownloadUsbStickFullScreen:
    case NdsMessageScreen::FullMapDownloadFailedScreen:
        onChartfixesButtonPressed();
        break;
    case NdsMessageScreen::UsbStickFullScreen:
        iStewardManager->onUserReconnectAttempt();
        break;
    case NdsMessageScreen::HeadUnitFullScreen:
        onInstalledMapsButtonPressed();
        break;
    case NdsMessageScreen::StopDownloadScreen:
    case NdsMessageScreen::DiscardUpdateScreen:
        iStewardManager->AbortFullMapDownload(aFullMapId);
        break;
    case NdsMessageScreen::UnsavedSettingsScreen:
        iPreferencesScreen->loadPreferences(); // the edits are dropped
        iPreferencesOpen = false;
        if (iStewardManager->IsDeviceReady()) {
            showSelectedMapsTab(MapTabRemembered); // the tab asked for before the question
            onUpdateMainWindowUI();
        } else {
            close();
        }
        break;
    case NdsMessageScreen::QuitApplicationScreen:
        if (iWasVisible)
            showSelectedMapsTab(MapTabRemembered);
        else
            close(); // it was shown only for the question
        break;
    case NdsMessageScreen::SoftwareUpdateAvailableScreen:
        openLocalisedPage(shopBaseUrl());
        retranslate();
        break;
    }
}

void NdsMapManagementScreen::onMessageScreenSecondaryButton(NdsMessageScreen::MessageScreenType aScreenId,
                                                            QString aFullMapId, int)
{
    logEnter("onMessageScreenSecondaryButton");
    switch (aScreenId) {
    case NdsMessageScreen::FullMapResetScreen:
    case NdsMessageScreen::DiscardUpdateScreen:
        if (iPreferencesOpen) {
            showSelectedMapsTab(MapTabPreferences);
            break;
        }
        refreshFullMapRows(aFullMapId); // their buttons can be pressed again
        showSelectedMapsTab(MapTabRemembered);
        retranslate();
        break;
    case NdsMessageScreen::FullMapDownloadingScreen:
    case NdsMessageScreen::DownloadConnectionLostScreen:
        iStewardManager->StopFullMapDownload(aFullMapId);
        showMessageScreen(NdsMessageScreen::StopDownloadScreen, aFullMapId);
        break;
    case NdsMessageScreen::ConnectionLostScreen:
        iStewardManager->onUserDismiss(); // the page stays until the next state change
        break;
    case NdsMessageScreen::StopDownloadScreen:
        startFullMapDownload(aFullMapId, false); // resumes
        break;
    case NdsMessageScreen::UnsavedSettingsScreen:
        showSelectedMapsTab(MapTabPreferences);
        break;
    case NdsMessageScreen::QuitApplicationScreen:
        emit exitApplication();
        break;
    case NdsMessageScreen::SoftwareUpdateAvailableScreen:
        // Deferred first, so that the state change below does not offer it again.
        iSoftwareUpdateDeferred = true;
        iStewardManager->DeferToolUpdate();
        onChartfixesButtonPressed();
        break;
    default:
        break;
    }
}

// --- Supervisor reports --------------------------------------------------------------------------

void NdsMapManagementScreen::onApplicationStateChanged(ApplicationState aState)
{
    logEnter("onApplicationStateChanged");
    if (!isVisible())
        return; // the tray and the pop-up show it
    switch (aState) {
    case ApplicationState::ErrorApplicationConfigCorrupt:
    case ApplicationState::ErrorUsbCorrupt:
        break;
    case ApplicationState::ErrorConnectionLost:
        // The preferences page stays while the stick is still being checked.
        if (!iPreferencesOpen || iStewardManager->IsDeviceCheckComplete())
            showMessageScreen(NdsMessageScreen::ConnectionLostScreen, QString());
        UpdateNavigationDeviceFreeSpace();
        break;
    case ApplicationState::ErrorUsbFull:
        showMessageScreen(NdsMessageScreen::UsbStickFullScreen, QString());
        break;
    default:
        showSelectedMapsTab(MapTabRemembered);
        RefreshFreeSpaceBars();
        break;
    }
}

// --- Software update offer -----------------------------------------------------------------------

void NdsMapManagementScreen::showNewUpdateScreen()
{
    logEnter("showNewUpdateScreen");
    openLocalisedPage(shopBaseUrl());
    if (iStewardManager->IsToolUpdateAvailable())
        showMessageScreen(NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
}
