// NdsStewardManager: the screens' map operations, the head unit's pending map space, the stick's
// finalisation after engine work, and the ends of full-map downloads.
#include "supervisor/NdsStewardManager.h"

#include "devices/UsbManager.h"

#include <Logger/Logger.h>

#include <algorithm>
#include <utility>

namespace {

using Installed = InstalledPackageWithState;

// The user chose something for the package that the stick's ACTIONS.JSON is to carry.
bool HasAction(const Installed& aPackage)
{
    // Either field alone is enough: operation 0 with type 2 still counts as an action, and 0 with
    // 0 means that nothing was chosen.
    const UpdateAction action = aPackage.getUpdateAction();
    return action.operation != 0 || action.type != 0;
}

// A package without an update package counts as 0 bytes, so the sums below need no null check of
// their own; RemovalSize follows the same rule.
qint64 UpdateSize(const Installed& aPackage)
{
    const UpdatePackageWithState* update = aPackage.getUpdatePackage();
    return update ? update->getSizeInBytes() : 0;
}

qint64 RemovalSize(const Installed& aPackage)
{
    const UpdatePackageWithState* removal = aPackage.getRemovalPackage();
    return removal ? removal->getSizeInBytes() : 0;
}

// Decides whether an update counts towards the required space: UpdateMap adds its size and
// CancelUpdate takes it off under this same test.
bool ShowsAsAvailable(const Installed& aPackage)
{
    return aPackage.showInAvailableMapsList() || aPackage.showInAvailableUpdatesList();
}

// The errors of a stick that could not be read or written, as a pulled one fails.
bool IsStickError(NChartfix::TError aError)
{
    // With an error outside this group, such as a cancelled job, endFinalization starts no wait
    // for the stick's removal.
    return aError == NChartfix::EErrorMapAccess || aError == NChartfix::EErrorNoStorageSpace ||
           aError == NChartfix::EErrorNoWriteAccess || aError == NChartfix::EErrorOutOfDiskSpaceQuota;
}

} // namespace

// The package is marked as fetching and the engine's download flag is raised before the engine
// gets the job, so that code reacting to the job already finds the new state. The signals come
// last, once the list of updates and the required space have been brought up to date.
void NdsStewardManager::UpdateMap(const PackagePtr& aPackage, bool aAutoUpdate)
{
    aPackage->setUpdatePackageStateFetching(Installed::PackageUpdate);
    aPackage->updateInstalledPackageOperation(Installed::PackageUpdate, aAutoUpdate);
    aPackage->setUpdatePackageStateFetching(Installed::PackageRemovalHighestVersion);
    aPackage->setUpdatePackageDownloadPercentage(0);
    iEngine->SetDownloading(true);
    iEngine->UpdateMap(aPackage->getInstalledPackage());
    iUpdatesInProgress.append(aPackage);
    if (ShowsAsAvailable(*aPackage))
        iPendingRequiredMapSpace += UpdateSize(*aPackage);
    emit sendUpdateProgress(aPackage, false);
    emit sendUpdateMainWindowUI();
}

// The percentage and the package states go back only if the engine accepts the cancellation; the
// chosen operation and the required space are given up in either case.
void NdsStewardManager::CancelUpdate(const PackagePtr& aPackage)
{
    // Cleared again when a finalisation finds no active job.
    iEngine->SetDownloading(true);
    if (iEngine->CancelUpdate(aPackage->getInstalledPackage())) {
        aPackage->setUpdatePackageDownloadPercentage(0);
        aPackage->setUpdatePackageStateAvailable(Installed::PackageUpdate);
        aPackage->setUpdatePackageStateAvailable(Installed::PackageRemovalHighestVersion);
    }
    aPackage->clearInstalledPackageOperation();
    if (ShowsAsAvailable(*aPackage))
        iPendingRequiredMapSpace -= UpdateSize(*aPackage);
    emit sendUpdateProgress(aPackage, false);
    emit sendUpdateMainWindowUI();
}

// Works in two steps, and a package may need both: fetched data is dropped first, then the engine
// gets a removal job if there is a removal package. When a job was given, this method leaves the
// stick's files alone.
void NdsStewardManager::DeleteMap(const PackagePtr& aPackage)
{
    if (aPackage->allowedDeleteFetched()) {
        aPackage->updateStateForDeletionOfFetchedUpdatePackages();
        aPackage->setUpdatePackageDownloadPercentage(0);
    }
    const bool removable = aPackage->getRemovalPackage() != nullptr;
    if (removable) {
        iEngine->SetDownloading(true);
        aPackage->setUpdatePackageStateFetching(Installed::PackageRemoval);
        iPendingRequiredMapSpace -= aPackage->getSizeInBytes();
        iEngine->DeleteMap(aPackage->getInstalledPackage(), aPackage->allowedDeleteFetched());
        iDeletionsInProgress.append(aPackage);
        aPackage->updateInstalledPackageOperation(Installed::PackageRemoval, false);
    }
    emit sendUpdateMainWindowUI();
    // Without a removal package only fetched data went: the stick's files are written anew.
    if (!removable)
        onUpdateActionsCheckSums(NChartfix::EErrorNone, false);
}

void NdsStewardManager::RestoreMap(const PackagePtr& aPackage)
{
    // Read before the calls below can change it, because the state tells which total the package
    // was counted in, by the same mapping as in calculatePendingMapSpace. A fetched update of 300
    // bytes takes 300 off the required space; a fetched removal takes the installed size off the
    // released space.
    const Installed::PackageState state = aPackage->getState();
    if (state == Installed::StateRemovalFetched)
        iPendingReleasedMapSpace -= aPackage->getSizeInBytes();
    else if (state == Installed::StateNewMapFetched || state == Installed::StateUpdateFetched)
        iPendingRequiredMapSpace -= UpdateSize(*aPackage);
    if (aPackage->allowedDeleteFetched()) {
        iEngine->SetDownloading(true);
        aPackage->updateStateForDeletionOfFetchedUpdatePackages();
        iEngine->RestoreMap(aPackage->getInstalledPackage());
    }
    aPackage->setUpdatePackageDownloadPercentage(0);
    aPackage->clearInstalledPackageOperation();
    emit sendUpdateMainWindowUI();
    // Comes after the operation has been cleared, because generateActionsCheckSums selects
    // packages by the action they hold at that moment.
    onUpdateActionsCheckSums(NChartfix::EErrorNone, false);
}

// Touches packages in StateFetching alone; removals being fetched go on. OnCleanPendingChartfixes
// cancels those too.
void NdsStewardManager::onCancelAllChartfixes()
{
    for (const PackagePtr& package : iEngine->Packages()) {
        if (package->getState() == Installed::StateFetching)
            CancelUpdate(package);
    }
}

void NdsStewardManager::OnCleanPendingChartfixes()
{
    for (const PackagePtr& package : iEngine->Packages()) {
        if (package->isAllRegions())
            continue;
        const Installed::PackageState state = package->getState();
        if (state == Installed::StateFetching || state == Installed::StateRemovalFetching)
            CancelUpdate(package);
        // Read a second time because CancelUpdate may just have changed it: a package that lands
        // in a fetched state is then restored in the same pass.
        const Installed::PackageState now = package->getState();
        if (now == Installed::StateUpdateFetched || now == Installed::StateRemovalFetched ||
            now == Installed::StateNewMapFetched)
            RestoreMap(package);
    }
    emit sendUpdateMainWindowUI();
}

// Sums afresh from the packages' actions and leaves the two pending totals untouched. Update and
// removal sizes are added, not set against each other: an update of 300 bytes and a removal of 200
// report 500.
void NdsStewardManager::OnSendReportMapSpace()
{
    qint64 pending = 0;
    for (const PackagePtr& package : iEngine->Packages()) {
        if (!package->isAllRegions() && HasAction(*package))
            pending += UpdateSize(*package) + RemovalSize(*package);
    }
    emit SendReportPendingMapSpace(pending);
}

void NdsStewardManager::OnUpdateInstalledPackagesInProgress()
{
    const auto notFetching = [](const PackagePtr& aPackage) {
        return aPackage->getState() != Installed::StateFetching;
    };
    // Updates still in StateFetching keep their order in the list; a package that was appended
    // twice stays or goes with both entries.
    iUpdatesInProgress.erase(
        std::remove_if(iUpdatesInProgress.begin(), iUpdatesInProgress.end(), notFetching),
        iUpdatesInProgress.end());
    const auto removalFetching = [](const PackagePtr& aPackage) {
        return aPackage->getState() == Installed::StateRemovalFetching;
    };
    iDeletionsInProgress.erase(
        std::remove_if(iDeletionsInProgress.begin(), iDeletionsInProgress.end(), removalFetching),
        iDeletionsInProgress.end());
}

// Rebuilds both totals from the package states, replacing what the single operations have added
// and subtracted so far. Packages outside navigation and the all-regions entry take no head-unit
// space into account here.
void NdsStewardManager::calculatePendingMapSpace()
{
    iPendingRequiredMapSpace = 0;
    iPendingReleasedMapSpace = 0;
    for (const PackagePtr& package : iEngine->Packages()) {
        if (package->isAllRegions() || !iEngine->IsNavigationType(package))
            continue;
        const Installed::PackageState state = package->getState();
        // Fetched work that still needs its transfer is counted here, work still being fetched
        // further down. The states exclude each other, so one package cannot enter the same total
        // twice.
        if (package->needsTransfer()) {
            if (state == Installed::StateRemovalFetched)
                iPendingReleasedMapSpace += package->getSizeInBytes();
            else if (state == Installed::StateNewMapFetched || state == Installed::StateUpdateFetched)
                iPendingRequiredMapSpace += UpdateSize(*package);
        }
        if (package->showInInstalledMapsList() && state == Installed::StateFetching)
            iPendingReleasedMapSpace += package->getSizeInBytes();
        if (package->showInAvailableMapsList() && state == Installed::StateFetching)
            iPendingRequiredMapSpace += package->calculateDownloadSize();
    }
}

void NdsStewardManager::SetPendingRequiredMapSpace(qint64 aBytes)
{
    iPendingRequiredMapSpace = aBytes;
}

void NdsStewardManager::SetPendingReleasedMapSpace(qint64 aBytes)
{
    iPendingReleasedMapSpace = aBytes;
}

// With 100 bytes free, 30 to be released and 150 required, the sum is -20 and the answer 0.
qint64 NdsStewardManager::GetProjectedFreeMapSpace() const
{
    const qint64 free = iEngine->GetFreeMapSpace() + iPendingReleasedMapSpace - iPendingRequiredMapSpace;
    return std::max<qint64>(free, 0);
}

// Capped at the whole map space, free plus used, but without a lower bound. With 100 free, 400
// used, 150 required and 30 to be released, the sum of 520 becomes 500.
qint64 NdsStewardManager::GetProjectedUsedMapSpace() const
{
    const qint64 free = iEngine->GetFreeMapSpace();
    const qint64 used = iEngine->GetUsedMapSpace();
    return std::min(used + iPendingRequiredMapSpace - iPendingReleasedMapSpace, free + used);
}

void NdsStewardManager::onUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage,
                                         bool aUpdateFreeSpace)
{
    emit sendUpdateProgress(aInstalledPackage, aUpdateFreeSpace);
}

void NdsStewardManager::onDownloadStatusChanged()
{
    emit sendDownloadStatusChanged();
}

void NdsStewardManager::onUpdateMainWindowUI()
{
    emit sendUpdateMainWindowUI();
}

// The common entry for writing the stick's files, after a job as well as after a change made
// without one. While other jobs are active nothing is written, so the end of the last one does it
// for all; an error reported before that is logged, and only a lost connection is shown at once.
void NdsStewardManager::onUpdateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog)
{
    log("onUpdateActionsCheckSums", QStringLiteral("Enter."), Logger::ELogDetail);
    log("onUpdateActionsCheckSums", QStringLiteral("Job error: %1").arg(static_cast<int>(aError)),
        Logger::ELogImportant);
    if (iEngine->ActiveJobsPresent()) {
        log("onUpdateActionsCheckSums",
            QStringLiteral("Active jobs still present. Skipping checksum file generation"),
            Logger::ELogImportant);
        if (aError == NChartfix::EErrorNoNetworkConnection)
            setApplicationState(aError);
        return;
    }
    // Before the check is complete the package list may not match the stick, so no files are
    // written and the finalisation ends at once, with the download flag to be cleared.
    if (IsDeviceCheckComplete())
        generateActionsCheckSums(aError, aTrimCatalog);
    else
        endFinalization(aError, true);
}

// Collects the packages that hold an action and asks for the files to be written. The request goes
// out even when the selection is empty, as after the last action was restored. The answer comes
// back through onFileTreeFinalizedByEngine.
void NdsStewardManager::generateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog)
{
    log("generateActionsCheckSums", QStringLiteral("Enter."), Logger::ELogDetail);
    NChartfix::TInstalledPackageSelection selection;
    for (const PackagePtr& package : iEngine->Packages()) {
        if (!package->isAllRegions() && HasAction(*package))
            selection.push_back(package->getInstalledPackage());
    }
    iEngine->SetDownloading(true);
    // Written from the list read from this stick: what a replaced engine left undone is covered.
    if (packagesReadFromStick())
        iOwedFinalization.reset();
    // Queued before the signal is emitted, so that an answer arriving during the emit already
    // finds its request. Stick, device and engine generation are kept as they are now, to be
    // compared when the answer comes.
    iFinalizations.push_back(Finalization{aError, aTrimCatalog, iStickPath, iDeviceId, iEngineGeneration});
    emit finalizeNdsFileTree(aError, selection, iStickPath, aTrimCatalog);
}

// Answers carry no identity, so each is matched with the oldest request in iFinalizations; this
// needs one answer per request, in the order of asking. An answer with no request waiting goes
// straight to endFinalization.
void NdsStewardManager::onFileTreeFinalizedByEngine(NChartfix::TError aError, bool aClearDownloadFlag)
{
    if (!iFinalizations.empty()) {
        const Finalization request = iFinalizations.front();
        iFinalizations.pop_front();
        // Not carried out because the engine was made anew for the same stick (a retried check, or
        // the stick pulled and plugged in again): the stick must not be left without the files it
        // is to carry, so it is asked again.
        const bool replaced = aError == NChartfix::EErrorJobCancelled && !aClearDownloadFlag &&
                              request.engine != iEngineGeneration && !iStickPath.isEmpty() &&
                              request.stickPath == iStickPath && request.deviceId == iDeviceId &&
                              iUsbManager->IsDeviceConnected(iDeviceId);
        // Asked by engine 3 and cancelled when engine 4 is already in place for the same connected
        // stick, the request is repeated. Cancelled while engine 3 still serves, it ends like any
        // other.
        if (replaced) {
            askAgain(request);
            return;
        }
    }
    endFinalization(aError, aClearDownloadFlag);
}

void NdsStewardManager::askAgain(const Finalization& aRequest)
{
    // Only from a list read from this stick: after a pull the list is empty until the new check
    // has read the stick, and ACTIONS.JSON written from it would drop the user's actions.
    if (packagesReadFromStick()) {
        log("onNdsFileTreeFinalized",
            QStringLiteral("The stick's engine was replaced before its files were written; asking again."),
            Logger::ELogImportant);
        generateActionsCheckSums(aRequest.error, aRequest.trim);
        return;
    }
    log("onNdsFileTreeFinalized",
        QStringLiteral("The stick's engine was replaced before its files were written; asking again once "
                       "the stick has been read."),
        Logger::ELogImportant);
    // There is one owed entry at most, so a second request merges into it. A trim asked for by
    // either survives: true owed and false now give true.
    const bool trim = aRequest.trim || (iOwedFinalization && iOwedFinalization->trim);
    iOwedFinalization = OwedFinalization{iDeviceId, iStickPath, trim};
}

// Does nothing until the owed stick is the current one and its list has been read. An entry for
// another stick is kept, not dropped.
void NdsStewardManager::askOwedFinalization()
{
    if (!iOwedFinalization || iOwedFinalization->deviceId != iDeviceId ||
        iOwedFinalization->stickPath != iStickPath || !packagesReadFromStick())
        return;
    // The entry is taken out before the call, so that a call of this method from within it cannot
    // ask a second time.
    const bool trim = std::exchange(iOwedFinalization, std::nullopt)->trim;
    // As a finished task asks: the error of the old engine's work is not the new check's.
    onUpdateActionsCheckSums(NChartfix::EErrorNone, trim);
}

// The device id ties the package list to the stick now in use; a completed check alone would not
// show whose packages the list holds.
bool NdsStewardManager::packagesReadFromStick() const
{
    return !iStickPath.isEmpty() && iPackagesStick == iDeviceId && IsDeviceCheckComplete();
}

// A stick error starts a wait only while the engine counts as downloading. The error and the flag
// are captured by value, since the end may run long after this method has returned.
void NdsStewardManager::endFinalization(NChartfix::TError aError, bool aClearDownloadFlag)
{
    const bool stickFailure = IsStickError(aError) && iEngine->IsDownloading();
    endOrAwaitRemoval(stickFailure, [this, aError, aClearDownloadFlag] {
        onNdsFileTreeFinalized(aError, aClearDownloadFlag);
    });
}

// Runs an end of work now or keeps it back. A stick that fails while still listed as connected may
// have been pulled without the next poll having noticed; waiting lets the removal be recognised
// first, so that the end can report it instead of a plain error.
void NdsStewardManager::endOrAwaitRemoval(bool aStickFailure, std::function<void()> aEnd)
{
    const bool awaitRemoval =
        aStickFailure && !iStickPath.isEmpty() && iUsbManager->IsDeviceConnected(iDeviceId);
    if (!awaitRemoval && iHeldEnds.empty()) {
        aEnd();
        return;
    }
    // An end behind one that waits waits too: the ends keep their order.
    HeldEnd held{std::nullopt, std::move(aEnd)};
    if (awaitRemoval) {
        log("endOrAwaitRemoval",
            QStringLiteral("Work on the stick failed while it seems present; its removal is awaited."),
            Logger::ELogImportant);
        // Two polls long, so that at least one full polling interval fits in: with an interval of
        // 1000 ms the end waits at most about 2000 ms.
        held.deadline = QDeadlineTimer(2 * UsbManager::kPollingIntervalMs, Qt::PreciseTimer);
    }
    iHeldEnds.push_back(std::move(held));
    // A running timer means that the front of the queue is still waiting. Otherwise the queue is
    // worked through now, which starts the timer if the front has a deadline ahead.
    if (!iRemovalGrace.isActive())
        runDueHeldEnds();
}

// Runs all held ends at once, in order and whatever their deadlines, for when there is nothing
// left to wait for.
void NdsStewardManager::runHeldEnds()
{
    iRemovalGrace.stop();
    // The queue is emptied first: an end may bring a new one, which must not change the container
    // being walked.
    const std::deque<HeldEnd> ends = std::exchange(iHeldEnds, {});
    for (const HeldEnd& held : ends)
        held.end();
}

void NdsStewardManager::runDueHeldEnds()
{
    while (!iHeldEnds.empty()) {
        const std::optional<QDeadlineTimer>& deadline = iHeldEnds.front().deadline;
        // A front that still waits blocks those behind it, even ones without a deadline. If A has
        // 800 ms left and B stands behind it, the timer is set to 800 ms, and both run in order on
        // the first call after that.
        if (deadline && !deadline->hasExpired()) {
            iRemovalGrace.start(static_cast<int>(std::max<qint64>(deadline->remainingTime(), 0)));
            return;
        }
        // Moved out and removed before it is called, because the end may add to the queue or enter
        // this loop again.
        const std::function<void()> end = std::move(iHeldEnds.front().end);
        iHeldEnds.pop_front();
        end();
    }
}

void NdsStewardManager::onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownloadFlag)
{
    log("onNdsFileTreeFinalized", QStringLiteral("Enter."), Logger::ELogDetail);
    // A missing stick is settled before the download flag is cleared below, as that flag is part
    // of the test.
    if (!iUsbManager->IsDeviceConnected(iDeviceId) && iEngine->IsDownloading() &&
        GetState() != ApplicationState::ErrorUsbRemoved)
        SetState(ApplicationState::ErrorUsbRemoved);
    if (!iEngine->ActiveJobsPresent() && aClearDownloadFlag)
        iEngine->SetDownloading(false);
    // The stick's files changed: its free space is read anew.
    if (!iStickPath.isEmpty())
        iStorageReader.Read(iStickPath);
    // The user's dismissal swallows this one state change; the flag and the free space above have
    // been dealt with all the same.
    if (iPendingDismiss) {
        iPendingDismiss = false;
        return;
    }
    // These states belong to the full-map flow or to the stick's presence and outrank the result
    // of a finalisation. An ErrorUsbRemoved set above is therefore not overwritten by the error
    // that the removal caused.
    const ApplicationState state = GetState();
    if (state != ApplicationState::FullMapDownloading && state != ApplicationState::CheckingUsb &&
        state != ApplicationState::NoDeviceConnected && state != ApplicationState::ErrorUsbRemoved)
        setApplicationState(aError);
}

void NdsStewardManager::onFullMapDownloadComplete(QString aMapId, NWholechart::IManager::Result aResult)
{
    log("onFullMapDownloadComplete", QStringLiteral("%1: %2").arg(aMapId).arg(static_cast<int>(aResult)),
        Logger::ELogImportant);
    // The archive is unpacked onto the stick: a failure may be the stick's, unless the user
    // abandoned the download.
    const quint64 download = iFullMapStarts;
    // An empty iFullMapAbandoned equals no number. If download 3 was abandoned and 4 is running, a
    // failure of 4 is not taken for an abandonment.
    const bool abandoned = iFullMapAbandoned == download;
    const bool stickFailure =
        aResult != NWholechart::IManager::ResultSuccess && iFullMapDownloading && !abandoned;
    endOrAwaitRemoval(stickFailure, [this, aResult, download] { endFullMapDownload(aResult, download); });
}

// May run after a wait, so aDownload names the download that was the latest when the result
// arrived.
void NdsStewardManager::endFullMapDownload(NWholechart::IManager::Result aResult, quint64 aDownload)
{
    // If 3 failed and was held back while the user started 4, the late end of 3 must not clear the
    // flag or change the state that 4 now uses; just the free space is read again.
    if (aDownload != iFullMapStarts) {
        log("onFullMapDownloadComplete",
            QStringLiteral("Another full-map download has started since; its state stays."),
            Logger::ELogImportant);
        if (!iStickPath.isEmpty())
            iStorageReader.Read(iStickPath);
        return;
    }
    if (aResult == NWholechart::IManager::ResultSuccess) {
        setStateUnlessRemoved(ApplicationState::PendingUpdates, "onFullMapDownloadComplete");
        SetFullMapDownloading(false);
        if (!iStickPath.isEmpty())
            iStorageReader.Read(iStickPath);
        return;
    }
    // A failure with the stick gone is reported as its removal, which the wait in
    // endOrAwaitRemoval gives time to notice.
    if (!iUsbManager->IsDeviceConnected(iDeviceId) && iFullMapDownloading) {
        if (GetState() != ApplicationState::ErrorUsbRemoved) {
            SetState(ApplicationState::ErrorUsbRemoved);
            SetFullMapDownloading(false);
        }
        return;
    }
    setApplicationState(NChartfix::EErrorNone);
    SetFullMapDownloading(false);
}

void NdsStewardManager::OnWholechartCanceled()
{
    // A removed stick takes precedence over the cancellation, so the user keeps seeing the removal
    // and not the state derived without an error.
    if (GetState() == ApplicationState::ErrorUsbRemoved ||
        (!iUsbManager->IsDeviceConnected(iDeviceId) && iFullMapDownloading)) {
        SetState(ApplicationState::ErrorUsbRemoved);
        SetFullMapDownloading(false);
        emit sendUpdateMainWindowUI();
        return;
    }
    SetFullMapDownloading(false);
    setApplicationState(NChartfix::EErrorNone);
    emit sendUpdateMainWindowUI();
}
