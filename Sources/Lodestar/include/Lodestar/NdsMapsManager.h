#pragma once

#include <Lodestar/InstalledPackageWithState.h>
#include <Lodestar/LodestarExport.h>
#include <Lodestar/LodestarMetaTypes.h>

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TUpdatePackage.h>
#include <Chartfix/TaskType.h>

#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <vector>

class LodestarLibraryAdapter;

// The map packages of the stick that is connected, each with the candidates the update catalog
// offers for it: built from the engine's installed-products result, completed by the catalog,
// changed by the scheduler's progress and completion reports. Answers the application's questions
// about the whole device and tells it through signals when something changed.
//
// Lives on the application's (GUI) thread and is never moved. The engine's reports arrive on the
// library thread; each is posted to this object's thread and takes effect there, in the order they
// arrived, so the list and its packages are only ever changed on the thread that reads them, and
// every signal is emitted there. iMutex (recursive) still guards the list for every operation,
// and readers get a copy of the list of shared pointers, never a reference into it.
class LODESTAR_API NdsMapsManager : public QObject
{
    Q_OBJECT

public:
    using PackagePtr = QSharedPointer<InstalledPackageWithState>;
    using PackageList = QVector<PackagePtr>;

    explicit NdsMapsManager(QSharedPointer<LodestarLibraryAdapter> aAdapter);
    ~NdsMapsManager() override;

    // Engine reports, from any thread; each takes effect later on this object's thread.
    // Rebuilds the list and asks for the update catalog (the list is emptied on an error).
    void FetchInstalledProductsRegions(const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                       NChartfix::TError aError);
    // Gives each region's update and removal packages to the first package they relate to.
    void UpdateCatalog(const std::vector<NChartfix::TUpdatePackage>& aUpdatePackages,
                       NChartfix::TError aError);
    void OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int aPercent);
    void OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                 std::vector<int32_t> aUpdateIds, NChartfixScheduler::TaskType aTaskType);
    void OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage, NChartfix::TError aError);

    // A copy of the list, in the engine's order.
    PackageList GetDownloadedPackagesWithState() const;
    // The packages in StateFetching, in list order.
    PackageList GetDownloadPackagesInProgress() const;
    // Region packages in StateUpdateAvailable whose product is of navigation type.
    int GetAvailableUpdatesCount() const;
    // Every region package is in StateInstalled or StateNotInstalled (an empty list is up to date).
    bool IsDeviceUpToDate() const;
    // No region package of navigation type is installed, fetched or being fetched.
    bool IsDeviceNoMapsInstalled() const;
    // The list holds an entry of the package's product (same product, baseline and supplier)
    // whose type mask has bit 0 (navigation).
    bool IsNavigationType(const PackagePtr& aPackage) const;
    // Empties the list.
    void ResetAvailableUpdatesCount();

    bool IsDownloading() const;
    // Emits SendDownloadStatusChanged when the value changes.
    void SetDownloading(bool aDownloading);

signals:
    // The list or a state changed.
    void SendUpdateMainWindowUI();
    // Write ACTIONS.JSON and CHECKSUMS.MD5 anew (trimming the catalogs first when asked).
    void SendUpdateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog);
    void SendUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage,
                            bool aUpdateFreeSpace);
    void SendDownloadStatusChanged();
    void SendCatalogUpdated();
    // A scheduled task ended successfully.
    void SendUpdateInstalledPackagesInProgress();

private:
    void FetchInstalledProductsRegionsInternal(const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                               NChartfix::TError aError);
    void UpdateCatalogInternal(const std::vector<NChartfix::TUpdatePackage>& aUpdatePackages,
                               NChartfix::TError aError);
    void OnTaskProgressInternal(const NChartfix::TInstalledPackage& aPackage, int aPercent);
    void OnScheduledTaskFinishedInternal(const NChartfix::TInstalledPackage& aPackage,
                                         const std::vector<int32_t>& aUpdateIds,
                                         NChartfixScheduler::TaskType aTaskType);
    void OnScheduledTaskFailedInternal(const NChartfix::TInstalledPackage& aPackage,
                                       NChartfix::TError aError);

    // The first package equal to the record but for the action; null when none.
    PackagePtr GetInstalledPackageByReference(const NChartfix::TInstalledPackage& aPackage) const;
    bool IsNavigationTypeLocked(const InstalledPackageWithState& aPackage) const;

    QSharedPointer<LodestarLibraryAdapter> iAdapter;
    mutable QRecursiveMutex iMutex;
    PackageList iPackages;
    std::atomic<bool> iDownloading{false};
};
