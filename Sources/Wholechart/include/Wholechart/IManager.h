#pragma once

#include <Wholechart/MapInfo.h>
#include <Wholechart/WholechartExport.h>

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace NWholechart {

// The full-map manager: finds out which map the stick's head unit has, asks the full-map service
// which whole maps exist for it, keeps them in the map table, downloads and unpacks one onto the
// stick on request, and checks whether a newer version of the application is published.
//
// Made by NWholechart::CreateManager (Wholechart.h) in the caller's thread; the caller moves it to
// a thread of its own (the full-map thread) and drives it from any thread:
// - the request slots (OnStartCheck ... OnUpdateInstallationPackagePrefix) only post the work to
//   the manager's thread and return at once; OnLocaleChanged runs in the thread that calls it
//   and must be delivered in the manager's thread (a queued connection);
// - the getters run in the caller's thread and copy under the manager's lock;
// - every outcome comes back as a signal from the manager's thread.
class WHOLECHART_API IManager : public QObject
{
    Q_OBJECT

public:
    enum Result : qint32
    {
        ResultSuccess = 0,
        ResultFailed = 1,
        ResultConnectionError = 2,
        ResultChecksumMismatch = 3,
        ResultMetadataError = 4,
        ResultInsufficientTotalSpace = 5,
        ResultInsufficientFreeSpace = 6,
    };
    Q_ENUM(Result)

    IManager();
    ~IManager() override;

    // A copy of the map table.
    virtual MapInfoMap GetMaps() const = 0;
    // Region and version of the installed map, as read from the stick by the last check.
    virtual QString GetRegion() const = 0;
    virtual QString GetReleaseCycle() const = 0;
    // 0: first head-unit generation, 1: second (from the name of the stick's content metadata).
    virtual int GetProductIndex() const = 0;
    // Second generation in the region "THA" or "TWN": the device takes whole maps only.
    virtual bool IsFullMapOnly() const = 0;
    // What the last application version check found (empty / false when nothing newer).
    virtual QString GetLatestApplicationVersion() const = 0;
    virtual bool IsApplicationUpdateMandatory() const = 0;

signals:
    // The check started by OnStartCheck has ended.
    void CheckComplete(NWholechart::IManager::Result result);
    void DownloadComplete(const QString& mapId, NWholechart::IManager::Result result);
    void DownloadProgress(const QString& mapId, qint64 bytesReceived, qint64 bytesTotal);
    // The download lost its connection and waits to retry.
    void DownloadPaused(const QString& mapId);
    // An abort arrived while no download was running.
    void DownloadCanceled();
    // Asks for the space that the application's pending map updates hold (answer:
    // OnSendReportMapSpace); a check completes only with that answer.
    void SendReportMapSpace();
    // A download has started: the application drops its pending map updates now.
    void SendCleanPendingChartfixes();
    // The stick root given to OnUpdateInstallationPackagePrefix has been taken over.
    void UpdateInstallationPackagePrefixComplete();
    // The application version check found a newer version and read its metadata.
    void OnUpdateCheckComplete();

public slots:
    virtual void OnStartCheck() = 0;
    // identifier: the application's product code; currentVersion: as "1.2.3".
    virtual void OnUpdateCheck(const QString& identifier, const QString& currentVersion) = 0;
    // Starts a download, or resumes the paused one.
    virtual void OnStartDownload(const QString& mapId) = 0;
    virtual void OnAbortDownload(const QString& mapId) = 0;
    virtual void OnPauseDownload(const QString& mapId) = 0;
    virtual void OnSendReportMapSpace(qint64 mapSpace) = 0;
    // locale as "en_GB"; names are fetched again in that language.
    virtual void OnLocaleChanged(const QString& locale) = 0;
    // Drops the stick: stops a download without a signal and empties the table.
    virtual void OnStop() = 0;
    virtual void OnUpdateInstallationPackagePrefix(const QString& stickRoot) = 0;
};

} // namespace NWholechart
