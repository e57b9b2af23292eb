/*
 * Keeps the list of installed packages and updates it as results arrive. The public callbacks only
 * post a queued call to the object's own thread, where the matching Internal method does the work
 * and reports by signal. A successful fetch of installed packages fills iPackages and asks the
 * adapter for the catalogue; catalogue entries are attached to their packages as candidates, and
 * task callbacks later change the state of those candidates. iMutex guards iPackages against query
 * methods called from other threads, and signals are emitted only after it is released.
 */
#include <Lodestar/NdsMapsManager.h>

#include <Lodestar/LodestarLibraryAdapter.h>

#include "packages/PackageRecords.h"

#include <Logger/Logger.h>

#include <QMutexLocker>

#include <algorithm>

namespace {

using Installed = InstalledPackageWithState;

void LogJobError(const char* aOperation, NChartfix::TError aError)
{
    Logger::LogAllowed(QString("NdsMapsManager::%1").arg(aOperation),
                       QString("Job Error: %1").arg(static_cast<int>(aError)), true, Logger::ELogImportant,
                       0);
}

bool IsRegionPackage(const Installed& aPackage)
{
    return !aPackage.isAllRegions();
}

// The const reference selects the const getters, which look a candidate up without detaching the
// shared list. Null means the package has no candidate of that kind.
const UpdatePackageWithState* CandidateOf(const Installed& aPackage, Installed::Package aKind)
{
    switch (aKind) {
    case Installed::PackageUpdate:
        return aPackage.getUpdatePackage();
    case Installed::PackageRemoval:
        return aPackage.getRemovalPackage();
    case Installed::PackageRemovalHighestVersion:
        return aPackage.getRemovalPackageForHighestVersion();
    }
    return nullptr;
}

} // namespace

NdsMapsManager::NdsMapsManager(QSharedPointer<LodestarLibraryAdapter> aAdapter)
    : QObject(nullptr), iAdapter(std::move(aAdapter))
{
    LodestarMetaTypes::Register();
}

NdsMapsManager::~NdsMapsManager() = default;

void NdsMapsManager::FetchInstalledProductsRegions(const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                                   NChartfix::TError aError)
{
    // Queued even when the caller is on this object's thread, so the method returns before the
    // list has changed. The lambda captures copies because the caller's references may be gone
    // when it runs.
    QMetaObject::invokeMethod(
        this, [this, aPackages, aError] { FetchInstalledProductsRegionsInternal(aPackages, aError); },
        Qt::QueuedConnection);
}

void NdsMapsManager::UpdateCatalog(const std::vector<NChartfix::TUpdatePackage>& aUpdatePackages,
                                   NChartfix::TError aError)
{
    QMetaObject::invokeMethod(
        this, [this, aUpdatePackages, aError] { UpdateCatalogInternal(aUpdatePackages, aError); },
        Qt::QueuedConnection);
}

void NdsMapsManager::OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int aPercent)
{
    QMetaObject::invokeMethod(
        this, [this, aPackage, aPercent] { OnTaskProgressInternal(aPackage, aPercent); },
        Qt::QueuedConnection);
}

void NdsMapsManager::OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                             std::vector<int32_t> aUpdateIds,
                                             NChartfixScheduler::TaskType aTaskType)
{
    QMetaObject::invokeMethod(
        this,
        [this, aPackage, ids = std::move(aUpdateIds), aTaskType] {
            OnScheduledTaskFinishedInternal(aPackage, ids, aTaskType);
        },
        Qt::QueuedConnection);
}

void NdsMapsManager::OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage,
                                           NChartfix::TError aError)
{
    QMetaObject::invokeMethod(
        this, [this, aPackage, aError] { OnScheduledTaskFailedInternal(aPackage, aError); },
        Qt::QueuedConnection);
}

void NdsMapsManager::FetchInstalledProductsRegionsInternal(
    const std::vector<NChartfix::TInstalledPackage>& aPackages, NChartfix::TError aError)
{
    LogJobError("FetchInstalledProductsRegions", aError);
    {
        // This scope ends before the signal and the adapter call below, so a directly connected
        // slot can call the query methods without meeting a held mutex.
        QMutexLocker lock(&iMutex);
        // Cleared on failure too: after an error the list is empty rather than out of date.
        iPackages.clear();
        if (aError == NChartfix::EErrorNone) {
            for (const auto& record : aPackages)
                iPackages.push_back(PackagePtr::create(record));
        }
    }
    if (aError != NChartfix::EErrorNone) {
        emit SendUpdateActionsCheckSums(aError, true);
        return;
    }
    SetDownloading(true);
    iAdapter->GetUpdateCatalog();
}

void NdsMapsManager::UpdateCatalogInternal(const std::vector<NChartfix::TUpdatePackage>& aUpdatePackages,
                                           NChartfix::TError aError)
{
    LogJobError("UpdateCatalog", aError);
    if (aError == NChartfix::EErrorNone) {
        {
            QMutexLocker lock(&iMutex);
            for (const auto& record : aUpdatePackages) {
                const UpdatePackageWithState candidate(record);
                if (candidate.isAllRegions())
                    continue;
                // The first package with the same product group, baseline, supplier, product and
                // region takes the candidate. Inserting it also extends the package's
                // updatePackages, which GetInstalledPackageByReference() compares, so a record
                // taken before this point no longer finds the package.
                const auto owner = std::find_if(iPackages.begin(), iPackages.end(), [&](const PackagePtr& p) {
                    return p->relatesToUpdatePackage(candidate);
                });
                if (owner == iPackages.end()) {
                    Logger::LogAllowed(
                        "NdsMapsManager::UpdateCatalog",
                        QString("(%1): no suitable installed package").arg(candidate.getRegionId()), true,
                        Logger::ELogImportant, 0);
                    continue;
                }
                (*owner)->insertUpdatePackage(candidate);
            }
        }
        emit SendCatalogUpdated();
        emit SendUpdateMainWindowUI();
    }
    emit SendUpdateActionsCheckSums(aError, true);
}

void NdsMapsManager::OnTaskProgressInternal(const NChartfix::TInstalledPackage& aPackage, int aPercent)
{
    // The lookup takes iMutex itself, so it has to finish before the lock below. The shared
    // pointer keeps the package alive even if iPackages is cleared in between.
    const PackagePtr package = GetInstalledPackageByReference(aPackage);
    if (!package)
        return;
    {
        QMutexLocker lock(&iMutex);
        package->setUpdatePackageDownloadPercentage(aPercent);
    }
    emit SendUpdateProgress(package, true);
}

void NdsMapsManager::OnScheduledTaskFinishedInternal(const NChartfix::TInstalledPackage& aPackage,
                                                     const std::vector<int32_t>& aUpdateIds,
                                                     NChartfixScheduler::TaskType aTaskType)
{
    const PackagePtr package = GetInstalledPackageByReference(aPackage);
    if (!package)
        return;
    {
        QMutexLocker lock(&iMutex);
        const Installed::Package kinds[] = {Installed::PackageUpdate, Installed::PackageRemoval,
                                            Installed::PackageRemovalHighestVersion};
        // Each finished id marks the candidates that carry it. With ids {7, 9}, an update
        // candidate 7 and a removal candidate 9 both become fetched, while a candidate 8 keeps its
        // state.
        for (const int32_t id : aUpdateIds) {
            for (const auto kind : kinds) {
                // Looked up anew on each pass because the setter may detach the list, which leaves
                // earlier pointers aimed at the old one.
                const UpdatePackageWithState* candidate = CandidateOf(*package, kind);
                if (candidate && candidate->getUpdateId() == id)
                    package->setUpdatePackageStateFetched(kind);
            }
        }
        if (aTaskType == NChartfixScheduler::ETaskUpdate)
            package->setUpdatePackageDownloadPercentage(100);
    }
    emit SendUpdateInstalledPackagesInProgress();
    emit SendUpdateMainWindowUI();
    emit SendUpdateActionsCheckSums(NChartfix::EErrorNone, false);
}

void NdsMapsManager::OnScheduledTaskFailedInternal(const NChartfix::TInstalledPackage& aPackage,
                                                   NChartfix::TError aError)
{
    // The lock lives only inside this block. Unlike the finished case, the signals below go out
    // even when the package is not found, so the error is reported either way.
    if (const PackagePtr package = GetInstalledPackageByReference(aPackage)) {
        QMutexLocker lock(&iMutex);
        package->clearInstalledPackageOperation();
        package->setUpdatePackageStateAvailable(Installed::PackageUpdate);
        package->setUpdatePackageDownloadPercentage(0);
    }
    emit SendUpdateMainWindowUI();
    emit SendUpdateActionsCheckSums(aError, false);
}

NdsMapsManager::PackagePtr
NdsMapsManager::GetInstalledPackageByReference(const NChartfix::TInstalledPackage& aPackage) const
{
    QMutexLocker lock(&iMutex);
    // Matches on the record without its action, including the attached updates in order, so a
    // changed action or candidate state does not hide the package. The first match wins; null
    // means none.
    for (const auto& package : iPackages) {
        if (LodestarPackages::SameRecordIgnoringAction(*package, aPackage))
            return package;
    }
    return PackagePtr();
}

NdsMapsManager::PackageList NdsMapsManager::GetDownloadedPackagesWithState() const
{
    QMutexLocker lock(&iMutex);
    return iPackages;
}

NdsMapsManager::PackageList NdsMapsManager::GetDownloadPackagesInProgress() const
{
    QMutexLocker lock(&iMutex);
    PackageList inProgress;
    for (const auto& package : iPackages) {
        // Removals being fetched have StateRemovalFetching and are left out.
        if (package->getState() == Installed::StateFetching)
            inProgress.push_back(package);
    }
    return inProgress;
}

int NdsMapsManager::GetAvailableUpdatesCount() const
{
    QMutexLocker lock(&iMutex);
    int count = 0;
    for (const auto& package : iPackages) {
        if (IsRegionPackage(*package) && package->getState() == Installed::StateUpdateAvailable &&
            IsNavigationTypeLocked(*package))
            ++count;
    }
    return count;
}

bool NdsMapsManager::IsDeviceUpToDate() const
{
    QMutexLocker lock(&iMutex);
    // all_of is true for an empty list, so no known packages means up to date. A region package
    // with an update available, being fetched or already fetched makes it false.
    return std::all_of(iPackages.begin(), iPackages.end(), [](const PackagePtr& package) {
        const auto state = package->getState();
        return !IsRegionPackage(*package) || state == Installed::StateInstalled ||
               state == Installed::StateNotInstalled;
    });
}

bool NdsMapsManager::IsDeviceNoMapsInstalled() const
{
    QMutexLocker lock(&iMutex);
    // Also true for an empty list. A first navigation map that is still being fetched has
    // StateFetching, not StateNotInstalled, and so already makes this false.
    return std::none_of(iPackages.begin(), iPackages.end(), [this](const PackagePtr& package) {
        return IsRegionPackage(*package) && package->getState() != Installed::StateNotInstalled &&
               IsNavigationTypeLocked(*package);
    });
}

bool NdsMapsManager::IsNavigationType(const PackagePtr& aPackage) const
{
    if (!aPackage)
        return false;
    QMutexLocker lock(&iMutex);
    return IsNavigationTypeLocked(*aPackage);
}

// Expects the caller to hold iMutex. The type bit may sit on any entry with the same product,
// baseline and supplier: a package with mask 2 passes if a sibling has mask 1 or 3, since 1 & 1
// and 3 & 1 give 1 while 2 & 1 gives 0.
bool NdsMapsManager::IsNavigationTypeLocked(const InstalledPackageWithState& aPackage) const
{
    return std::any_of(iPackages.begin(), iPackages.end(), [&](const PackagePtr& entry) {
        return entry->getProductId() == aPackage.getProductId() &&
               entry->getBaselineId() == aPackage.getBaselineId() &&
               entry->getSupplierId() == aPackage.getSupplierId() && (entry->getProductTypeMask() & 1) != 0;
    });
}

// Drops the whole list, not just a number: the count becomes 0 and IsDeviceUpToDate() gives true
// until packages are fetched again.
void NdsMapsManager::ResetAvailableUpdatesCount()
{
    QMutexLocker lock(&iMutex);
    iPackages.clear();
}

bool NdsMapsManager::IsDownloading() const
{
    return iDownloading.load();
}

void NdsMapsManager::SetDownloading(bool aDownloading)
{
    // exchange() gives back the former value in one atomic step, so a repeated call with the same
    // value emits nothing.
    if (iDownloading.exchange(aDownloading) != aDownloading)
        emit SendDownloadStatusChanged();
}
