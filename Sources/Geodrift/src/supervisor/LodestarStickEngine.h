#pragma once

#include "platform/EventThread.h"
#include "supervisor/StickEngine.h"

#include <QSharedPointer>

class LodestarLibraryAdapter;
class NdsAdditionalFilesWorker;
class NdsMapsManager;

// The engine of the checked stick through the engine adapter: the adapter (iLibraryAdapter) with
// its package list (iMapsManager) and the stick finaliser (iAdditionalFilesWorker), and the library
// thread on which the adapter's engine passes and the finaliser run once a stick is checked.
//
// Threads: made and called on the GUI thread, which keeps the adapter's runner timer and the
// package list; the adapter and the finaliser move to iLibraryThread with the first stick. The
// adapter's operations are safe from the GUI thread (the adapter guards its module); no lock of
// this object is held across any of them. The package list emits on the GUI thread, where its
// signals reach this object's directly, once each; the finaliser's answers come back queued.
class LodestarStickEngine : public StickEngine
{
    Q_OBJECT

public:
    // After this long Shutdown warns that the library thread is slow to end, and waits on.
    static constexpr int kThreadStopTimeoutMs = 500;

    LodestarStickEngine();
    ~LodestarStickEngine() override;

    // The thread the adapter and the finaliser move to with the first stick, started then.
    const QThread& LibraryThread() const { return iLibraryThread; }

    void CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                      const QString& aCaBundlePath, NChartfix::TPreferredUpdateType aUpdateType) override;
    void ReleaseModule() override;
    void StartRunner() override;
    void StopRunner() override;
    void Shutdown() override;

    bool ParseGeneralJson() override;
    void GetInstalledProductsRegions() override;
    bool ActiveJobsPresent() override;
    qint64 GetFreeMapSpace() override;
    qint64 GetUsedMapSpace() override;
    void UpdateMap(const NChartfix::TInstalledPackage& aPackage) override;
    void DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched) override;
    void RestoreMap(const NChartfix::TInstalledPackage& aPackage) override;
    bool CancelUpdate(const NChartfix::TInstalledPackage& aPackage) override;

    PackageList Packages() const override;
    bool IsNavigationType(const PackagePtr& aPackage) const override;
    int GetAvailableUpdatesCount() const override;
    bool IsDeviceNoMapsInstalled() const override;
    bool IsDeviceUpToDate() const override;
    bool IsDownloading() const override;
    void SetDownloading(bool aDownloading) override;
    void ResetPackages() override;

public slots:
    void FinalizeFileTree(NChartfix::TError aError, NChartfix::TInstalledPackageSelection aSelection,
                          QString aStickPath, bool aTrimCatalog) override;

signals:
    // To the finaliser on the library thread (queued), for the stick the adapter drives now.
    void finalizeNdsFileTree(NChartfix::TError aError, NChartfix::TInstalledPackageSelection aSelection,
                             QString aStickPath, bool aTrimCatalog, quint64 aStick);

private:
    QSharedPointer<LodestarLibraryAdapter> iLibraryAdapter;
    QSharedPointer<NdsMapsManager> iMapsManager;
    EventThread iLibraryThread;
    // Deleted on the library thread as it ends (or here, when it never ran).
    NdsAdditionalFilesWorker* iAdditionalFilesWorker;
    bool iShutDown = false;
};
