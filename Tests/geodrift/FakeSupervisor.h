#pragma once

#include "supervisor/ScreenSupervisor.h"

#include <QSet>

#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

// The supervisor behind the screens' seam, for GUI tests: it answers what the test set, records
// every call made on it (questions included, in order) and emits its signals when the test asks.
// Nothing it does reaches a stick, the engine or a service.
//
// Threads: GUI thread only, like the real supervisor.
class FakeSupervisor : public ScreenSupervisor
{
    Q_OBJECT

public:
    struct Call
    {
        QString name;       // the operation, as "UpdateMap"
        QVariantList args;  // its plain arguments (bool, qint64, error as int ...)
        PackagePtr package; // the package of a map operation
    };

    explicit FakeSupervisor(QObject* parent = nullptr);

    // --- What it answers -----------------------------------------------------------------------
    void setPackages(const PackageList& packages) { iPackages = packages; }
    // IsNavigationType answers false for this package (true for every other one);
    // NavigationPackages leaves it out.
    void setNotNavigation(const PackagePtr& package) { iNotNavigation.insert(package.data()); }
    void setProjectedMapSpace(qint64 free, qint64 used);
    void setUsbStorageInfo(const StickStorage& storage) { iStorage = storage; }
    // What each RefreshUsbStorageInfo reads: the answer becomes the stick's figures after the
    // call has returned (through the event loop), announced with sendUsbStorageInfoChanged, as
    // the supervisor's reader does. Without one a request is only recorded.
    void setUsbStorageReading(std::function<StickStorage()> reading) { iReading = std::move(reading); }
    void setDeviceCheckComplete(bool complete) { iDeviceCheckComplete = complete; }
    void setFullMapManager(std::shared_ptr<NWholechart::IManager> manager)
    {
        iFullMapManager = std::move(manager);
    }
    void setLastDerivedState(ApplicationState state) { iLastDerivedState = state; }
    // The running package download; announced with sendDownloadStatusChanged when emit is set.
    void setDownloading(bool downloading, bool emitChange = false);
    // The state without StewardManager's guard (any state from any state), then announced.
    void enterState(ApplicationState state);
    // UpdateMap, CancelUpdate, DeleteMap and RestoreMap emit sendUpdateMainWindowUI before they
    // return, as the real supervisor may (off by default).
    void setRefreshesOnOperations(bool refreshes) { iRefreshesOnOperations = refreshes; }
    // Runs inside Start(), for tests of what exists when the supervisor is started.
    void setStartHook(std::function<void()> hook) { iStartHook = std::move(hook); }
    // Runs inside each map operation (UpdateMap, CancelUpdate, DeleteMap, RestoreMap) after it
    // is recorded, as the real supervisor refreshes the screens before such a call returns.
    void setOperationHook(std::function<void(const Call&)> hook) { iOperationHook = std::move(hook); }

    qint64 pendingRequiredMapSpace() const { return iPendingRequired; }
    qint64 pendingReleasedMapSpace() const { return iPendingReleased; }

    // --- What it was asked -----------------------------------------------------------------------
    const QVector<Call>& calls() const { return iCalls; }
    QStringList callNames() const;
    int count(const QString& name) const;
    void clearCalls() { iCalls.clear(); }

    // --- ScreenSupervisor --------------------------------------------------------------------------
    void Start() override;
    bool IsDownloading() const override;
    bool IsFullMapDownloading() const override;
    void SetFullMapDownloading(bool downloading) override;
    PackageList GetDownloadedPackagesWithState() const override;
    bool IsNavigationType(const PackagePtr& aPackage) const override;
    PackageList NavigationPackages(const PackageList& aPackages) const override;
    qint64 GetProjectedFreeMapSpace() const override;
    qint64 GetProjectedUsedMapSpace() const override;
    void SetPendingRequiredMapSpace(qint64 aBytes) override;
    void SetPendingReleasedMapSpace(qint64 aBytes) override;
    StickStorage GetUsbStorageInfo() const override;
    void RefreshUsbStorageInfo() override;
    void UpdateMap(const PackagePtr& aPackage, bool aAutoUpdate) override;
    void CancelUpdate(const PackagePtr& aPackage) override;
    void DeleteMap(const PackagePtr& aPackage) override;
    void RestoreMap(const PackagePtr& aPackage) override;
    void OnUpdateInstalledPackagesInProgress() override;
    bool IsDeviceCheckComplete() const override;
    std::shared_ptr<NWholechart::IManager> GetFullMapManager() const override;
    bool IsNewFullMapDownload() const override;
    void SetNewFullMapDownload(bool aNew) override;
    ApplicationState GetLastDerivedState() const override;

public slots:
    void onUserReconnectAttempt() override;
    void onUserDismiss() override;
    void onUserRetry() override;
    void onUserRetryDeviceChecking() override;
    void onUserSetIdle() override;
    void onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownload) override;

private:
    void record(const char* name, QVariantList args = {}, const PackagePtr& package = PackagePtr()) const;
    void recordOperation(const char* name, QVariantList args, const PackagePtr& package);

    PackageList iPackages;
    QSet<const InstalledPackageWithState*> iNotNavigation;
    qint64 iProjectedFree = 0;
    qint64 iProjectedUsed = 0;
    qint64 iPendingRequired = 0;
    qint64 iPendingReleased = 0;
    StickStorage iStorage;
    std::function<StickStorage()> iReading;
    bool iDeviceCheckComplete = true;
    std::shared_ptr<NWholechart::IManager> iFullMapManager;
    bool iNewFullMapDownload = false;
    ApplicationState iLastDerivedState = ApplicationState::NoDeviceConnected;
    bool iDownloading = false;
    bool iFullMapDownloading = false;
    bool iRefreshesOnOperations = false;
    mutable QVector<Call> iCalls;
    std::function<void()> iStartHook;
    std::function<void(const Call&)> iOperationHook;
};
