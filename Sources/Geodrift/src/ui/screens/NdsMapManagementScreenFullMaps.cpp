// What the map management screen does for full-map rows, full-map download reports, the answers
// to its messages and changes of the application state.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/preferences/NdsPreferencesScreen.h"
#include "ui/screens/MapScreenRules.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QtGlobal>

namespace {

// The bars follow a full-map download only when it has moved by more than this (5 MiB).
constexpr qint64 kBarRefreshBytes = 5'242'880;

// The byte count at the last refresh of the bars, once per process: a new download whose first
// report lies far below the last one's refreshes at once. GUI thread only.
qint64 gLastReportedBytes = 0;

// The row's button carries its map ID as a property. A null button, or one without that property,
// gives an empty ID.
QString fullMapIdOf(const QObject* button)
{
    return button ? button->property("FullMapId").toString() : QString();
}

} // namespace

// --- Full-map rows -------------------------------------------------------------------------------

void NdsMapManagementScreen::onButtonFullMapActionPressed()
{
    // The ID travels with the message and comes back as aFullMapId in the button slots, so the
    // screen need not remember which row was pressed.
    logEnter("onButtonFullMapActionPressed");
    // Nothing starts before the user confirms.
    showMessageScreen(NdsMessageScreen::FullMapResetScreen, fullMapIdOf(sender()));
}

void NdsMapManagementScreen::onButtonFullMapDiscardPressed()
{
    logEnter("onButtonFullMapDiscardPressed");
    const QString mapId = fullMapIdOf(sender());
    // Off while the question is open, so it cannot be asked twice. If the user keeps the offer,
    // keepFullMapOffer refills the row.
    setFullMapRowButtonEnabled(mapId, sender(), false);
    showMessageScreen(NdsMessageScreen::DiscardUpdateScreen, mapId);
}

// --- Full-map download reports -------------------------------------------------------------------

void NdsMapManagementScreen::onDownloadingProgress(QString, qint64 bytesReceived, qint64)
{
    // Each report updates the pending space, including those too small to move the bars.
    iStewardManager->SetPendingRequiredMapSpace(bytesReceived);
    // The step must be exceeded: after a refresh at 10,000,000 bytes, a report of 15,242,880
    // changes nothing and one of 15,242,881 refreshes.
    if (qAbs(bytesReceived - gLastReportedBytes) > kBarRefreshBytes) {
        // Moved only on a refresh, so small steps add up: counting from 0 with reports 2 MiB
        // apart, the third one, at 6 MiB, moves the bars.
        gLastReportedBytes = bytesReceived;
        // The stick's bar off this call, the head unit's at once.
        QMetaObject::invokeMethod(this, "OnUpdateMemoryDriveFreeSpace", Qt::QueuedConnection);
        UpdateNavigationDeviceFreeSpace();
    }
}

void NdsMapManagementScreen::onFullMapDownloadComplete(QString aMapId, NWholechart::IManager::Result aResult)
{
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    // Looked up before the switch but used only for a failed download, where it decides which tab
    // the user lands on.
    const bool mandatory = manager && !NWholechart::MandatoryMaps(manager).isEmpty();
    log("onFullMapDownloadComplete",
        QStringLiteral("Recieved onFullMapDownloadComplete for map %1 with result %2")
            .arg(aMapId)
            .arg(static_cast<qint32>(aResult)),
        Logger::ELogImportant);
    // There is no default case, so a result value not listed here is logged and otherwise ignored.
    switch (aResult) {
    case NWholechart::IManager::ResultSuccess:
        // Leads to the tab that lists downloaded full maps: MapTabChartfixes, or MapTabAddMaps
        // when the manager offers full maps only.
        onChartfixesButtonPressed();
        onUpdateMainWindowUI();
        break;
    case NWholechart::IManager::ResultFailed:
        // While mandatory maps exist the user is led through the chartfixes handler; otherwise to
        // the add-maps tab, whose table lists the full maps on offer.
        if (mandatory) {
            onChartfixesButtonPressed();
        } else {
            showSelectedMapsTab(MapTabAddMaps);
            onUpdateMainWindowUI();
        }
        // Drops the space that onDownloadingProgress reserved, since the failed download will not
        // use it. The other results leave the reservation alone here.
        iStewardManager->ClearPendingMapSpace();
        break;
    case NWholechart::IManager::ResultConnectionError:
        // The map ID goes along, so that an answer to resume can name the download.
        showMessageScreen(NdsMessageScreen::DownloadConnectionLostScreen, aMapId);
        break;
    case NWholechart::IManager::ResultChecksumMismatch:
        showMessageScreen(NdsMessageScreen::FullMapDownloadFailedScreen, aMapId);
        break;
    // Only logged: no message is shown and the current page stays.
    case NWholechart::IManager::ResultMetadataError:
        break;
    case NWholechart::IManager::ResultInsufficientTotalSpace:
        showMessageScreen(NdsMessageScreen::UsbStickTooSmallScreen, aMapId);
        break;
    case NWholechart::IManager::ResultInsufficientFreeSpace:
        showMessageScreen(NdsMessageScreen::DownloadUsbStickFullScreen, aMapId);
        // Called by name and queued, so it runs from the event loop after this slot has returned.
        // The name is looked up at run time: renaming the method without changing this text still
        // compiles, but the bar is no longer refreshed.
        QMetaObject::invokeMethod(this, "OnUpdateMemoryDriveFreeSpace", Qt::QueuedConnection);
        break;
    }
}

void NdsMapManagementScreen::onFullMapDownloadPaused(QString aMapId)
{
    logEnter("onFullMapDownloadPaused");
    // The supervisor learns of the pause before the page appears, as the user's answer there goes
    // back to the supervisor. The page is the one used for a connection error.
    iStewardManager->ReportFullMapDownloadPaused();
    showMessageScreen(NdsMessageScreen::DownloadConnectionLostScreen, aMapId);
}

// --- Answers to messages -------------------------------------------------------------------------

void NdsMapManagementScreen::onMessageScreenPrimaryButton(NdsMessageScreen::MessageScreenType aScreenId,
                                                          QString aFullMapId, int)
{
    logEnter("onMessageScreenPrimaryButton");
    // Which answer a button stands for is decided by MapScreenRules from the message type; both
    // slots then end in the same answer().
    answer(MapScreenRules::primaryAnswer(aScreenId), aFullMapId);
}

void NdsMapManagementScreen::onMessageScreenSecondaryButton(NdsMessageScreen::MessageScreenType aScreenId,
                                                            QString aFullMapId, int)
{
    logEnter("onMessageScreenSecondaryButton");
    answer(MapScreenRules::secondaryAnswer(aScreenId), aFullMapId);
}

// Handles the answers about a full-map download. True means the answer is dealt with and answer()
// stops; false hands it on to the second switch there.
bool NdsMapManagementScreen::answerFullMapDownload(MapScreenRules::Answer answer, const QString& mapId)
{
    using Answer = MapScreenRules::Answer;
    switch (answer) {
    case Answer::StartFullMapDownload:
    case Answer::ResumeFullMapDownload:
        // Start and resume share this call. The second argument is true for a fresh start and
        // false for a resume.
        iStewardManager->StartFullMapDownload(mapId, answer == Answer::StartFullMapDownload);
        showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, mapId);
        return true;
    case Answer::ResumeAfterLostConnection:
        // The supervisor gets no ID here; the ID serves only the progress page that follows.
        iStewardManager->ResumeFullMapDownloadAfterLostConnection();
        showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, mapId);
        return true;
    case Answer::StopFullMapDownload:
        iStewardManager->StopFullMapDownload(mapId);
        showMessageScreen(NdsMessageScreen::StopDownloadScreen, mapId);
        return true;
    case Answer::AbortFullMapDownload:
        // Unlike a stop, an abort shows no page from here.
        iStewardManager->AbortFullMapDownload(mapId);
        return true;
    case Answer::KeepFullMapOffer:
        keepFullMapOffer(mapId);
        return true;
    default:
        return false;
    }
}

void NdsMapManagementScreen::answer(MapScreenRules::Answer answer, const QString& mapId)
{
    using Answer = MapScreenRules::Answer;
    // Full-map answers are tried first, so an answer listed in both switches would be handled
    // there and not reach the one below. An answer listed in neither is silently ignored.
    if (answerFullMapDownload(answer, mapId))
        return;
    switch (answer) {
    case Answer::RetryDeviceCheck:
        iStewardManager->onUserRetry(); // the page stays until the next state change
        break;
    case Answer::DismissConnectionLost:
        iStewardManager->onUserDismiss(); // likewise
        break;
    case Answer::ReconnectStick:
        iStewardManager->onUserReconnectAttempt();
        break;
    case Answer::ShowMapUpdates:
        // Uses the tab button's own slot, so unsaved preferences lead to the same question as a
        // real press.
        onChartfixesButtonPressed();
        break;
    case Answer::ShowInstalledMaps:
        onInstalledMapsButtonPressed();
        break;
    case Answer::DiscardSettings:
        discardSettings();
        break;
    case Answer::BackToPreferences:
        // Neither the flag nor the page's values are touched, so the edits are still there to go
        // on with.
        showSelectedMapsTab(MapTabPreferences);
        break;
    case Answer::BackFromQuitQuestion:
        if (iWasVisible)
            showSelectedMapsTab(MapTabRemembered);
        else
            close(); // it was shown only for the question
        break;
    case Answer::Quit:
        // The screen only announces the wish to quit; ending the application is up to whatever is
        // connected to the signal.
        emit exitApplication();
        break;
    case Answer::OpenWebShop:
        openLocalisedPage(shopBaseUrl());
        retranslate();
        break;
    case Answer::DeferSoftwareUpdate:
        // Deferred first, so that the state change does not offer it again.
        iSoftwareUpdateDeferred = true;
        iStewardManager->DeferToolUpdate();
        onChartfixesButtonPressed();
        break;
    default:
        break;
    }
}

void NdsMapManagementScreen::keepFullMapOffer(const QString& mapId)
{
    // An open preferences page has precedence: it is shown again and the row is not refilled.
    if (iPreferencesOpen) {
        showSelectedMapsTab(MapTabPreferences);
        return;
    }
    refreshFullMapRows(mapId); // their buttons can be pressed again
    showSelectedMapsTab(MapTabRemembered);
    retranslate();
}

void NdsMapManagementScreen::discardSettings()
{
    iPreferencesScreen->loadPreferences(); // the edits are dropped
    iPreferencesOpen = false;
    // The map tabs are shown only for a ready device; without one the window closes once the edits
    // are dropped.
    if (iStewardManager->IsDeviceReady()) {
        showSelectedMapsTab(MapTabRemembered); // the tab asked for before the question
        onUpdateMainWindowUI();
    } else {
        close();
    }
}

// --- Supervisor reports --------------------------------------------------------------------------

void NdsMapManagementScreen::onApplicationStateChanged(ApplicationState aState)
{
    logEnter("onApplicationStateChanged");
    if (!isVisible())
        return; // the tray and the pop-up show it
    switch (aState) {
    // These two states bring up no message from here, and the current page stays as it is.
    case ApplicationState::ErrorApplicationConfigCorrupt:
    case ApplicationState::ErrorUsbCorrupt:
        break;
    case ApplicationState::ErrorConnectionLost:
        // The preferences page stays while the stick is still being checked.
        if (!iPreferencesOpen || iStewardManager->IsDeviceCheckComplete())
            showMessageScreen(NdsMessageScreen::ConnectionLostScreen, QString());
        // Outside the condition above, so the head unit's bar is brought up to date even when the
        // preferences page keeps the message back.
        UpdateNavigationDeviceFreeSpace();
        break;
    case ApplicationState::ErrorUsbFull:
        showMessageScreen(NdsMessageScreen::UsbStickFullScreen, QString());
        break;
    default:
        // Every state not named above ends here. It puts the remembered tab back, which also takes
        // away a message page left standing by an earlier state or by a retry.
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
