// NdsStewardManager: the application state derived from every result.
#include "supervisor/NdsStewardManager.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

// Turns an error into the state to show and changes no member. Success has no case of its own and
// would land in the default branch, so setApplicationState deals with EErrorNone before it calls
// this.
ApplicationState NdsStewardManager::JobErrorToState(const NChartfix::TError& aError) const
{
    switch (static_cast<int>(aError)) {
    case NChartfix::EErrorMapAccess:
        return ApplicationState::NoMetaData;
    case NChartfix::EErrorNoProductsInstalled:
        return ApplicationState::NoMapsInstalled;
    case NChartfix::EErrorNoSourcesConfigured:
        return ApplicationState::ErrorApplicationConfigCorrupt;
    // From here to EErrorAccessDenied the result is the state also derived for a device without
    // updates, so the screen does not tell these errors apart.
    case NChartfix::EErrorUnknownProduct:
    case NChartfix::EErrorUnknownRegion:
    case NChartfix::EErrorUpdateNotFound:
    case NChartfix::EErrorResourceNotFound:
    case NChartfix::EErrorCatalogNotAvailable:
    case NChartfix::EErrorAccessDenied:
        return ApplicationState::DeviceIsUpToDate;
    case NChartfix::EErrorNoStorageSpace:
    case NChartfix::EErrorNoWriteAccess:
    case NChartfix::EErrorOutOfDiskSpaceQuota:
        return ApplicationState::ErrorUsbFull;
    case NChartfix::EErrorConnectionFailed:
    case NChartfix::EErrorCommunicationError:
    case NChartfix::EErrorNoNetworkConnection:
        return ApplicationState::ErrorConnectionLost;
    case NChartfix::EErrorGeneralFileCorrupt:
        return ApplicationState::ErrorUsbCorrupt;
    default:
        log("JobErrorToState",
            QStringLiteral("Unhandled error %1, remain in checking for updates state.")
                .arg(static_cast<int>(aError)),
            Logger::ELogWarning);
        return ApplicationState::CheckingForChartfixes;
    }
}

// Besides answering, this writes a log line under aOperation when it returns true, so call it only
// where a state change is really being held back.
bool NdsStewardManager::isRemovalShown(const char* aOperation) const
{
    if (GetState() != ApplicationState::ErrorUsbRemoved)
        return false;
    log(aOperation, QStringLiteral("The stick was removed; the state stays until the user acts."),
        Logger::ELogImportant);
    return true;
}

// A false result means aState was dropped, not postponed. iLastDerivedState stays as it was either
// way.
bool NdsStewardManager::setStateUnlessRemoved(ApplicationState aState, const char* aOperation)
{
    if (isRemovalShown(aOperation))
        return false;
    SetState(aState);
    return true;
}

// Keeps the shown state and iLastDerivedState in step. Code that calls SetState directly changes
// only what is shown.
void NdsStewardManager::setDerivedState(ApplicationState aState)
{
    SetState(aState);
    iLastDerivedState = aState;
}

// Must follow setDerivedState, because it covers the state just set. With ChartfixesAvailable
// derived and a tool update waiting, ToolUpdateAvailable is shown while iLastDerivedState still
// holds ChartfixesAvailable.
void NdsStewardManager::toolUpdateStep()
{
    if (iToolUpdateAvailable)
        SetState(ApplicationState::ToolUpdateAvailable);
}

void NdsStewardManager::setApplicationState(const NChartfix::TError& aError)
{
    // Only the user (going idle) or a new check of sticks ends the removal message.
    if (isRemovalShown("setApplicationState"))
        return;
    if (!IsDeviceCheckComplete() && aError == NChartfix::EErrorNone)
        log("setApplicationState",
            QStringLiteral("Catalog and full map check not completed yet; state %1 might be incorrect")
                .arg(static_cast<int>(aError)),
            Logger::ELogWarning);

    // Missing mandatory maps outrank the other results, success included. The two network errors
    // pass on, so that outside full-map-only mode they end as ErrorConnectionLost instead of
    // asking for a download.
    if (!NWholechart::MandatoryMaps(iFullMapManager).isEmpty() &&
        aError != NChartfix::EErrorNoNetworkConnection && aError != NChartfix::EErrorConnectionFailed) {
        setDerivedState(ApplicationState::WholechartRequired);
        toolUpdateStep();
        return;
    }
    // In this mode the state comes from the maps alone; aError is not looked at again.
    if (iFullMapManager->IsFullMapOnly()) {
        const NWholechart::MapInfoMap maps = iFullMapManager->GetMaps();
        // The empty test has to come first, since first() needs an entry. Only the first map's
        // version is compared with the release cycle.
        if (maps.isEmpty() || maps.first().version == iFullMapManager->GetReleaseCycle())
            setDerivedState(ApplicationState::DeviceIsUpToDate);
        else if (GetState() == ApplicationState::ErrorConnectionLost)
            setDerivedState(ApplicationState::FullMapDownloading);
        else
            setDerivedState(ApplicationState::ChartfixesAvailable);
        toolUpdateStep();
        return;
    }
    if (aError == NChartfix::EErrorNone) {
        iNewItemsCount = iEngine->GetAvailableUpdatesCount();
        // The order decides: a positive count wins over both device queries, and PendingUpdates is
        // what remains when neither of them holds.
        if (iNewItemsCount > 0)
            setDerivedState(ApplicationState::ChartfixesAvailable);
        else if (iEngine->IsDeviceNoMapsInstalled())
            setDerivedState(ApplicationState::NoMapsInstalled);
        else if (iEngine->IsDeviceUpToDate())
            setDerivedState(ApplicationState::DeviceIsUpToDate);
        else
            setDerivedState(ApplicationState::PendingUpdates);
        toolUpdateStep();
        return;
    }
    // Neither error says anything new about the stick, so the current state and iLastDerivedState
    // are kept.
    if (aError == NChartfix::EErrorRequestInProgress || aError == NChartfix::EErrorJobCancelled) {
        toolUpdateStep();
        return;
    }
    if (aError == NChartfix::EErrorNoNetworkConnection)
        calculatePendingMapSpace();
    // No toolUpdateStep follows here, so an offered tool update does not cover the error state.
    setDerivedState(JobErrorToState(aError));
}
