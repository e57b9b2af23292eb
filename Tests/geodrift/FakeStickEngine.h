#pragma once

#include "supervisor/StickEngine.h"

#include <QStringList>

#include <vector>

// The engine side behind the supervisor's StickEngine seam, for the rules of supervision without
// an engine or a stick: it answers what the test sets and records the calls it gets, in order, as
// short texts ("UpdateMap 3" names the region). GUI thread only, like the supervisor.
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
