#pragma once

#include "download/MapDownloader.h"
#include "manager/ManagerOptions.h"
#include "model/PackageIdentity.h"

#include <Wholechart/IManager.h>
#include <Wholechart/Settings.h>

#include <QString>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>

namespace NWholechart {

class MetadataDownloader;

// The full-map manager (see IManager): the check of a stick against the full-map service, the
// map table, the download of one map at a time and the application version check.
//
// Threads: the manager and its service client live in the manager's thread (the full-map thread),
// where every "...Internal" slot and every handler runs. Each download runs a MapDownloader in
// iDownloadThread, which the manager starts at its first download and ends in its destructor.
// iLock guards what the getters read from other threads: the map table and the installed map's
// region, release cycle, product index and the latest application version. Everything else is
// the manager's thread's own.
//
// Answers that come late are dropped: a check's outcome counts only while that check runs, and a
// downloader's signals only while it is the current one (each carries the number of its download).
class Manager : public IManager
{
    Q_OBJECT

public:
    Manager(const Settings& settings, const QString& locale, const ManagerOptions& options = {});
    ~Manager() override;

    MapInfoMap GetMaps() const override;
    QString GetRegion() const override;
    QString GetReleaseCycle() const override;
    int GetProductIndex() const override;
    bool IsFullMapOnly() const override;
    QString GetLatestApplicationVersion() const override;
    bool IsApplicationUpdateMandatory() const override;

public slots:
    void OnStartCheck() override;
    void OnUpdateCheck(const QString& identifier, const QString& currentVersion) override;
    void OnStartDownload(const QString& mapId) override;
    void OnAbortDownload(const QString& mapId) override;
    void OnPauseDownload(const QString& mapId) override;
    void OnSendReportMapSpace(qint64 mapSpace) override;
    void OnLocaleChanged(const QString& locale) override;
    void OnStop() override;
    void OnUpdateInstallationPackagePrefix(const QString& stickRoot) override;

    // Handlers of the service client and of the current downloader.
    void OnMetadataDownloaded();
    void OnUpdateLocaleFinished();
    void OnMetadataFailed(quint32 httpCode);
    void OnUpdateCheckDone();
    void OnDownloadProgress(const QString& mapId, qint64 received, qint64 total);
    void OnDownloadComplete(const QString& mapId, NWholechart::MapDownloader::Result result);
    void OnDownloadPaused(const QString& mapId);

private slots:
    void OnStartCheckInternal();
    void OnUpdateCheckInternal(const QString& identifier, const QString& currentVersion);
    void OnAbortDownloadInternal(const QString& mapId);
    void OnStartDownloadInternal(const QString& mapId);
    void OnPauseDownloadInternal(const QString& mapId);
    void OnSendReportMapSpaceInternal(qint64 mapSpace);
    void OnStopInternal();
    void OnUpdateInstallationPackagePrefixInternal(const QString& stickRoot);

private:
    enum class Check
    {
        Idle,
        Running,          // the service client is at work
        AwaitingMapSpace, // the application's answer to SendReportMapSpace completes it
    };

    QString Tag(const char* operation) const;
    void EndCheck(Result result);
    QString FirstMetadataFile() const;
    void PublishInstalled();

    // The map table, under iLock.
    MapInfo Entry(const QString& mapId) const;
    void SetState(const QString& mapId, MapInfo::State state);    // adds an absent entry
    void UpdateState(const QString& mapId, MapInfo::State state); // only an entry that is there

    // Downloads.
    Result StartDownload(const QString& mapId, const MapInfo& entry);
    void ConnectDownloader(MapDownloader* downloader);
    void ForgetDownloader();
    QString FullMapFolder() const;
    bool RemoveFullMapFolder();
    SpaceCheck::Stick MeasureStick() const;

    const Settings iSettings;
    const ManagerOptions iOptions;
    QString iLocale;
    PackageIdentity iInstalled;
    MetadataDownloader* iMetadata; // child
    Check iCheck = Check::Idle;

    MapDownloader* iDownloader = nullptr;        // lives in iDownloadThread
    quint64 iDownloadNumber = 0;                 // of iDownloader; moves on when it is forgotten
    bool iCleanRequested = false;                // SendCleanPendingChartfixes sent for iDownloader
    QString iDownloadDatabaseName;               // of iDownloader, taken at its start:
    std::optional<QByteArray> iDownloadMetadata; // a check meanwhile does not change them
    std::unique_ptr<QThread> iDownloadThread;    // left to end by itself when it outlasts the destructor

    QString iStickRoot;
    QString iFullMapTarget; // the full-map folder of the current stick's last download
    qint64 iPendingMapSpace = 0;

    mutable std::recursive_mutex iLock;
    MapInfoMap iMaps;              // under iLock
    QString iRegion;               // under iLock
    QString iReleaseCycle;         // under iLock
    int iProductIndex = 0;         // under iLock (written in the manager's thread only)
    QString iLatestVersion;        // under iLock
    bool iUpdateMandatory = false; // under iLock
};

} // namespace NWholechart
