#pragma once

#include <Wholechart/IManager.h>

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <mutex>

// The full-map manager behind NWholechart::IManager, for the supervisor's and the screens' tests: a
// map table, the installed map's region and release cycle, the full-map-only and
// mandatory-application-update flags set by the test; the requests it receives are recorded, and
// its signals are emitted on demand from the manager's own thread (queued when the test or the
// supervisor moved it to another thread, as the real one is).
//
// Threads: the setters, getters and records take iMutex and may be called from any thread (the
// requests arrive on the manager's thread); the emit helpers from the GUI thread.
class FakeFullMapManager : public NWholechart::IManager
{
    Q_OBJECT

public:
    struct Request
    {
        QString operation; // "OnStartDownload", "OnPauseDownload", "OnAbortDownload", ...
        QString argument;  // the map id, locale, stick root, or map space as text
    };

    FakeFullMapManager();
    ~FakeFullMapManager() override;

    // A map of the table: valid with an id and a state other than MapInvalid.
    static NWholechart::MapInfo map(const QString& id, NWholechart::MapInfo::State state,
                                    qint64 sizeInBytes = 0, bool mandatory = false);

    void setMaps(const NWholechart::MapInfoMap& maps);
    void addMap(const NWholechart::MapInfo& map);
    void setRegion(const QString& region);
    void setReleaseCycle(const QString& releaseCycle);
    void setFullMapOnly(bool fullMapOnly);
    void setApplicationUpdateMandatory(bool mandatory);
    void setLatestApplicationVersion(const QString& version);

    QVector<Request> requests() const;
    // The map ids of the requests of one operation, in order.
    QStringList requested(const QString& operation) const;
    // Every request as one text, in order: the operation, and a blank and the argument when it
    // has one ("OnStartDownload M1", "OnStop").
    QStringList calls() const;
    void clearRequests();
    // The thread the last locale change arrived on; null before the first.
    QThread* localeThread() const { return iLocaleThread; }

    void emitDownloadProgress(const QString& mapId, qint64 bytesReceived, qint64 bytesTotal);
    void emitDownloadComplete(const QString& mapId, NWholechart::IManager::Result result);
    void emitDownloadPaused(const QString& mapId);
    void emitCheckComplete(NWholechart::IManager::Result result);
    // How many connections a signal has, by its SIGNAL() text ("2DownloadProgress(QString,qint64,qint64)").
    int receiverCount(const char* signal) const { return receivers(signal); }

    // NWholechart::IManager
    NWholechart::MapInfoMap GetMaps() const override;
    QString GetRegion() const override;
    QString GetReleaseCycle() const override;
    int GetProductIndex() const override { return 0; }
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

private:
    void record(const char* operation, const QString& argument = QString());
    // Runs the emission in the manager's thread.
    template <typename Emit> void inOwnThread(Emit emitSignal);

    mutable std::mutex iMutex; // a standard mutex: visible to ThreadSanitizer
    NWholechart::MapInfoMap iMaps;
    QString iRegion;
    QString iReleaseCycle;
    bool iFullMapOnly = false;
    bool iApplicationUpdateMandatory = false;
    QString iLatestApplicationVersion;
    QVector<Request> iRequests;
    std::atomic<QThread*> iLocaleThread{nullptr};
};

// Runs a manager in a thread of its own while it exists, as the program runs the real one (its
// signals then reach the GUI thread queued); the manager comes back to the creating thread after.
class ManagerThread
{
public:
    explicit ManagerThread(NWholechart::IManager* manager);
    ~ManagerThread();
    ManagerThread(const ManagerThread&) = delete;
    ManagerThread& operator=(const ManagerThread&) = delete;

private:
    NWholechart::IManager* iManager;
    QThread* iHome;
    QThread iThread;
};
