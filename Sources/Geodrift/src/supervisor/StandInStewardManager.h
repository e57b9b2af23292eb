#pragma once

#include "supervisor/ScreenSupervisor.h"

// A supervisor that only logs and answers empty values, standing in for NdsStewardManager until
// the device handling is built: it lets the program start with its tray and screens, hold its
// state and end. Replace it in main.cpp.
//
// Threads: GUI thread only.
class StandInStewardManager : public ScreenSupervisor
{
    Q_OBJECT

public:
    explicit StandInStewardManager(QObject* parent = nullptr);

    void Start() override;
    bool IsDownloading() const override { return false; }
    bool IsFullMapDownloading() const override { return false; }
    void SetFullMapDownloading(bool downloading) override;

    PackageList GetDownloadedPackagesWithState() const override { return {}; }
    bool IsNavigationType(const PackagePtr&) const override { return false; }
    PackageList NavigationPackages(const PackageList& aPackages) const override
    {
        return SelectNavigationPackages(aPackages);
    }
    qint64 GetProjectedFreeMapSpace() const override { return 0; }
    qint64 GetProjectedUsedMapSpace() const override { return 0; }
    void SetPendingRequiredMapSpace(qint64 aBytes) override;
    void SetPendingReleasedMapSpace(qint64 aBytes) override;
    StickStorage GetUsbStorageInfo() const override { return {}; }
    void UpdateMap(const PackagePtr& aPackage, bool aAutoUpdate) override;
    void CancelUpdate(const PackagePtr& aPackage) override;
    void DeleteMap(const PackagePtr& aPackage) override;
    void RestoreMap(const PackagePtr& aPackage) override;
    void OnUpdateInstalledPackagesInProgress() override;
    bool IsDeviceCheckComplete() const override { return false; }
    std::shared_ptr<NWholechart::IManager> GetFullMapManager() const override { return nullptr; }
    bool IsNewFullMapDownload() const override { return false; }
    void SetNewFullMapDownload(bool aNew) override;
    ApplicationState GetLastDerivedState() const override { return GetState(); }

public slots:
    void onUserReconnectAttempt() override;
    void onUserDismiss() override;
    void onUserRetry() override;
    void onUserRetryDeviceChecking() override;
    void onUserSetIdle() override;
    void onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownload) override;

private:
    void logEnter(const char* operation) const;
};
