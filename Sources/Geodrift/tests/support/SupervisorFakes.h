#pragma once

#include "devices/IUsbManager.h"
#include "supervisor/StickEngine.h"

#include <Wholechart/IManager.h>

#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

// Fakes behind the supervisor's three seams, for the rules of supervision without an engine, a
// service or a stick. Each records the calls it gets, in order, as short texts.

// The engine side: answers what the test sets, records requests ("UpdateMap 3" names the region).
class FakeStickEngine : public StickEngine
{
    Q_OBJECT

public:
    struct Finalization
    {
        NChartfix::TError error;
        NChartfix::TInstalledPackageSelection selection;
        QString stickPath;
        bool trim;
    };

    void CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                      const QString& aCaBundlePath, NChartfix::TPreferredUpdateType aUpdateType) override;
    void ReleaseModule() override { calls << "ReleaseModule"; }
    void StartRunner() override { calls << "StartRunner"; }
    void StopRunner() override { calls << "StopRunner"; }
    void Shutdown() override { calls << "Shutdown"; }

    bool ParseGeneralJson() override;
    void GetInstalledProductsRegions() override { calls << "GetInstalledProductsRegions"; }
    bool ActiveJobsPresent() override { return activeJobs; }
    qint64 GetFreeMapSpace() override { return freeMapSpace; }
    qint64 GetUsedMapSpace() override { return usedMapSpace; }
    void UpdateMap(const NChartfix::TInstalledPackage& aPackage) override;
    void DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched) override;
    void RestoreMap(const NChartfix::TInstalledPackage& aPackage) override;
    bool CancelUpdate(const NChartfix::TInstalledPackage& aPackage) override;

    PackageList Packages() const override { return packages; }
    bool IsNavigationType(const PackagePtr&) const override { return navigation; }
    int GetAvailableUpdatesCount() const override { return availableUpdates; }
    bool IsDeviceNoMapsInstalled() const override { return noMapsInstalled; }
    bool IsDeviceUpToDate() const override { return upToDate; }
    bool IsDownloading() const override { return downloading; }
    void SetDownloading(bool aDownloading) override;
    void ResetPackages() override;

    // The package list's view of one record: a package whose candidates are the record's.
    PackagePtr add(const NChartfix::TInstalledPackage& aRecord);

public slots:
    void FinalizeFileTree(NChartfix::TError aError, NChartfix::TInstalledPackageSelection aSelection,
                          QString aStickPath, bool aTrimCatalog) override;

public:
    QStringList calls;
    std::vector<Finalization> finalizations;
    PackageList packages;
    QString updateSourceUri;
    QString caBundlePath;
    bool parseGeneralJson = true;
    bool activeJobs = false;
    bool cancelAnswer = true;
    qint64 freeMapSpace = 0;
    qint64 usedMapSpace = 0;
    bool navigation = true;
    int availableUpdates = 0;
    bool noMapsInstalled = false;
    bool upToDate = true;
    bool downloading = false;
};

// The full-map manager: its requests are recorded; its getters answer what the test sets. The
// locale change arrives on the manager's thread, so the record is locked.
class FakeFullMapManager : public NWholechart::IManager
{
    Q_OBJECT

public:
    NWholechart::MapInfoMap GetMaps() const override;
    QString GetRegion() const override { return QString(); }
    QString GetReleaseCycle() const override;
    int GetProductIndex() const override { return 0; }
    bool IsFullMapOnly() const override;
    QString GetLatestApplicationVersion() const override;
    bool IsApplicationUpdateMandatory() const override { return false; }

    // A map of the table; mandatory and offered when asked.
    void setMap(const QString& aId, const QString& aVersion, bool aMandatory);
    void set(bool aFullMapOnly, const QString& aReleaseCycle, const QString& aLatestVersion = QString());
    QStringList calls() const;
    void clearCalls();
    // The thread the last locale change arrived on; null before the first.
    QThread* localeThread() const { return iLocaleThread; }

public slots:
    void OnStartCheck() override { record("OnStartCheck"); }
    void OnUpdateCheck(const QString& identifier, const QString& currentVersion) override;
    void OnStartDownload(const QString& mapId) override { record("OnStartDownload " + mapId); }
    void OnAbortDownload(const QString& mapId) override { record("OnAbortDownload " + mapId); }
    void OnPauseDownload(const QString& mapId) override { record("OnPauseDownload " + mapId); }
    void OnSendReportMapSpace(qint64 mapSpace) override;
    void OnLocaleChanged(const QString& locale) override;
    void OnStop() override { record("OnStop"); }
    void OnUpdateInstallationPackagePrefix(const QString& stickRoot) override;

private:
    void record(const QString& aCall);

    mutable std::mutex iMutex;
    QStringList iCalls;
    std::atomic<QThread*> iLocaleThread{nullptr};
    NWholechart::MapInfoMap iMaps;
    bool iFullMapOnly = false;
    QString iReleaseCycle;
    QString iLatestVersion;
};

// The USB stick manager: the test emits its signals and says which sticks are present.
class FakeUsbManager : public IUsbManager
{
    Q_OBJECT

public:
    bool Stop() override
    {
        ++stops;
        return true;
    }
    bool IsDeviceConnected(uint64_t deviceId) const override { return connected.count(deviceId) != 0; }

    std::set<uint64_t> connected;
    int stops = 0;
    int discoveryStarts = 0;
    int resumes = 0;

public slots:
    void OnStartUsbDiscovery() override { ++discoveryStarts; }
    void OnResumeUsbCheck() override { ++resumes; }
};
