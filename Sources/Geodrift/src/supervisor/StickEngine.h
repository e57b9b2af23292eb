#pragma once

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TPreferredUpdateType.h>
#include <Lodestar/InstalledPackageWithState.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

// The engine side of the checked stick as the supervisor drives it: the engine with its runner,
// the package list and the stick finaliser. NdsStewardManager reaches the engine through nothing
// else, so that its rules can be tried over a fake (LodestarStickEngine is the real one).
//
// Threads: every operation is called on the GUI thread and every signal is emitted there. The
// package list is changed on the GUI thread only; Packages() hands out a copy of the list, whose
// packages stay valid however the list changes afterwards.
class StickEngine : public QObject
{
    Q_OBJECT

public:
    using PackagePtr = QSharedPointer<InstalledPackageWithState>;
    using PackageList = QVector<PackagePtr>;

    explicit StickEngine(QObject* parent = nullptr);
    ~StickEngine() override;

    // A new engine for the stick below aStickPath (its update folders are made), replacing the one
    // of an earlier stick; aUpdateSourceUri carries the access key and is never logged.
    virtual void CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                              const QString& aCaBundlePath, NChartfix::TPreferredUpdateType aUpdateType) = 0;
    // Lets go of the stick: nothing is written onto it any more (it was pulled).
    virtual void ReleaseModule() = 0;
    // The engine pump; starting it again while it runs changes nothing.
    virtual void StartRunner() = 0;
    virtual void StopRunner() = 0;
    // Stops the pump and ends the engine's threads, after a finalisation under way has written
    // its files. Nothing runs afterwards.
    virtual void Shutdown() = 0;

    // The engine; false, -1 or nothing without one.
    virtual bool ParseGeneralJson() = 0;
    virtual void GetInstalledProductsRegions() = 0;
    virtual bool ActiveJobsPresent() = 0;
    virtual qint64 GetFreeMapSpace() = 0;
    virtual qint64 GetUsedMapSpace() = 0;
    virtual void UpdateMap(const NChartfix::TInstalledPackage& aPackage) = 0;
    virtual void DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched) = 0;
    virtual void RestoreMap(const NChartfix::TInstalledPackage& aPackage) = 0;
    virtual bool CancelUpdate(const NChartfix::TInstalledPackage& aPackage) = 0;

    // The package list.
    virtual PackageList Packages() const = 0;
    virtual bool IsNavigationType(const PackagePtr& aPackage) const = 0;
    virtual int GetAvailableUpdatesCount() const = 0;
    virtual bool IsDeviceNoMapsInstalled() const = 0;
    virtual bool IsDeviceUpToDate() const = 0;
    virtual bool IsDownloading() const = 0;
    // Emits DownloadStatusChanged when the value changes.
    virtual void SetDownloading(bool aDownloading) = 0;
    // Empties the list.
    virtual void ResetPackages() = 0;

public slots:
    // Has the finaliser write ACTIONS.JSON for the selection and CHECKSUMS.MD5 below aStickPath;
    // answered by FileTreeFinalized, requests in order. Only for the engine made for the stick now:
    // once ReleaseModule or CreateModule has run, the request is answered without writing.
    virtual void FinalizeFileTree(NChartfix::TError aError, NChartfix::TInstalledPackageSelection aSelection,
                                  QString aStickPath, bool aTrimCatalog) = 0;

signals:
    // A scheduled task, the installed-products job or the catalog ended: the stick's files are to
    // be written anew (aError: the task's error).
    void UpdateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog);
    void DownloadStatusChanged();
    void UpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage, bool aUpdateFreeSpace);
    void UpdateMainWindowUI();
    // The installed packages and the catalog are known (only on success).
    void CatalogUpdated();
    // A scheduled task ended successfully.
    void UpdateInstalledPackagesInProgress();
    // The finaliser's answer: EErrorJobCancelled with aClearDownloadFlag false when the request
    // was not carried out because its engine was replaced or let go.
    void FileTreeFinalized(NChartfix::TError aError, bool aClearDownloadFlag);
};
