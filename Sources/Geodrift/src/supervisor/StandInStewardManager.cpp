/*
 * Implements the supervisor's requests as log entries, so that the tray and the screens can run
 * without any device work behind them. Requests come in through the same virtual methods as for
 * the real supervisor, pass through logEnter and return without changing a state, keeping a value
 * or emitting a signal. The queries therefore go on giving their fixed answers whatever was
 * requested before.
 */
#include "supervisor/StandInStewardManager.h"

#include "config/Preferences.h"

#include <Logger/Logger.h>

StandInStewardManager::StandInStewardManager(QObject* parent) : ScreenSupervisor(parent)
{
    // The real supervisor reads the language here for the full-map manager, before the log file
    // is set; the stand-in keeps that order.
    Preferences::instance().language();
}

// Gives the requests one common form in the log, told apart by the operation's name in the tag.
void StandInStewardManager::logEnter(const char* operation) const
{
    Logger::LogAllowed(tag(operation), QStringLiteral("Enter."), true, Logger::ELogDetail, 0);
}

void StandInStewardManager::Start()
{
    logEnter("Start");
    Logger::LogAllowed(tag("Start"), QStringLiteral("No USB sticks are watched in this build."), true,
                       Logger::ELogImportant, 0);
}

// The value is dropped: IsFullMapDownloading still answers false after a call with true.
void StandInStewardManager::SetFullMapDownloading(bool)
{
    logEnter("SetFullMapDownloading");
}

void StandInStewardManager::SetPendingRequiredMapSpace(qint64)
{
    logEnter("SetPendingRequiredMapSpace");
}

void StandInStewardManager::SetPendingReleasedMapSpace(qint64)
{
    logEnter("SetPendingReleasedMapSpace");
}

// No sendUpdateMainWindowUI follows here or in the other map operations, so a screen must not wait
// for it.
void StandInStewardManager::UpdateMap(const PackagePtr&, bool)
{
    logEnter("UpdateMap");
}

void StandInStewardManager::CancelUpdate(const PackagePtr&)
{
    logEnter("CancelUpdate");
}

void StandInStewardManager::DeleteMap(const PackagePtr&)
{
    logEnter("DeleteMap");
}

void StandInStewardManager::RestoreMap(const PackagePtr&)
{
    logEnter("RestoreMap");
}

void StandInStewardManager::OnUpdateInstalledPackagesInProgress()
{
    logEnter("OnUpdateInstalledPackagesInProgress");
}

void StandInStewardManager::SetNewFullMapDownload(bool)
{
    logEnter("SetNewFullMapDownload");
}

void StandInStewardManager::onUserReconnectAttempt()
{
    logEnter("onUserReconnectAttempt");
}

void StandInStewardManager::onUserDismiss()
{
    logEnter("onUserDismiss");
}

void StandInStewardManager::onUserRetry()
{
    logEnter("onUserRetry");
}

void StandInStewardManager::onUserRetryDeviceChecking()
{
    logEnter("onUserRetryDeviceChecking");
}

void StandInStewardManager::onUserSetIdle()
{
    logEnter("onUserSetIdle");
}

// ReportStickFull of the base class ends here, so with this supervisor a full stick leads to a log
// entry and no change of state.
void StandInStewardManager::onNdsFileTreeFinalized(NChartfix::TError, bool)
{
    logEnter("onNdsFileTreeFinalized");
}
