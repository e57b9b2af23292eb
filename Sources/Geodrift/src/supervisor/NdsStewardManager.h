#pragma once

#include "devices/IUsbManager.h"
#include "platform/EventThread.h"
#include "supervisor/ScreenSupervisor.h"
#include "supervisor/StickEngine.h"
#include "supervisor/StickStorageReader.h"

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Wholechart/IManager.h>

#include <QDeadlineTimer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApplicationConfig;
class QTimer;

// The application's supervisor: it owns the engine of the checked stick (StickEngine: the engine
// adapter with its package list and the stick finaliser), the full-map manager and the USB stick
// manager, wires their signals to its slots, brings a checked stick to a state in which the user
// can act (engine start, GENERAL.JSON, full-map check, installed maps and catalog), derives the
// application state from every result, carries the screens' requests to the engine and the
// full-map manager, and has the stick's ACTIONS.JSON and CHECKSUMS.MD5 written after engine work.
//
// Threads: lives on the GUI thread, where every slot and operation runs; it takes no lock of its
// own. The engine's package list and the USB manager report on the GUI thread (directly); the
// full-map manager lives on iFullMapThread (its requests post themselves there, its getters copy
// under its lock, its signals arrive queued); the finaliser runs on the engine's library thread
// (requests and answers queued). The stick's root is iStickPath, the one path every step after
// the check works below; iUsbStorageInfo holds only the volume's figures for the screens, read off
// the GUI thread (StickStorageReader) and kept no older than about a second while a download
// writes onto the stick (iStorageTimer).
class NdsStewardManager : public ScreenSupervisor
{
    Q_OBJECT

public:
    // The program's supervisor: the engine adapter, the full-map manager and the USB manager of
    // this machine, with the configuration singleton.
    explicit NdsStewardManager(QObject* parent = nullptr);
    // The supervisor over these parts (tests put fakes in their place); the configuration names the
    // update service, the application's version and the resources folder.
    NdsStewardManager(std::unique_ptr<StickEngine> aEngine,
                      std::shared_ptr<NWholechart::IManager> aFullMapManager,
                      std::unique_ptr<IUsbManager> aUsbManager, const ApplicationConfig& aConfig,
                      QObject* parent = nullptr);
    // Stops the USB discovery and its checks, the full-map manager and the engine, and waits for
    // every thread (a finalisation under way first writes its files).
    ~NdsStewardManager() override;

    // StewardManager
    void Start() override;
    bool IsDownloading() const override;
    bool IsFullMapDownloading() const override;
    void SetFullMapDownloading(bool downloading) override;

    // ScreenSupervisor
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
    bool IsDeviceCheckComplete() const override;
    std::shared_ptr<NWholechart::IManager> GetFullMapManager() const override;
    bool IsNewFullMapDownload() const override;
    void SetNewFullMapDownload(bool aNew) override;
    ApplicationState GetLastDerivedState() const override;

    // The engine for the stick below aStickPath, and its runner.
    void initializeChartfixLibrary(const QString& aStickPath);
    // The update service's URL, "?key=" and the access key. Never logged.
    QString updateSourceUri() const;
    // The application's product code for the version check ("CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.9.0").
    QString productCode();
    // The stick that passed its check; empty when none is in use.
    QString stickPath() const { return iStickPath; }
    // Both pending map spaces anew from the package list.
    void calculatePendingMapSpace();
    // The state an engine error stands for.
    ApplicationState JobErrorToState(const NChartfix::TError& aError) const;
    // Derives the state from the error, the full-map manager's maps, the package list and the
    // tool-update flag; nothing changes while the stick's removal is being shown.
    void setApplicationState(const NChartfix::TError& aError);
    void startToolUpdateCheck();

signals:
    void finalizeNdsFileTree(NChartfix::TError aError, NChartfix::TInstalledPackageSelection aSelection,
                             QString aDevicePath, bool aTrimCatalog);
    void SendReportPendingMapSpace(qlonglong aMapSpace);

public slots:
    void OnUsbCheckStarted();
    void OnUsbCheckComplete(IUsbManager::CheckResult result, QString filePath, uint64_t deviceId);
    void OnTargetUsbRemoved();
    void OnNoUsbPresent();
    void onContinueDeviceChecking();
    void onFinishDeviceChecking();
    void onNdsCatalogUpdated();
    void onUpdateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog);
    void onUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage, bool aUpdateFreeSpace);
    void onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownloadFlag) override;
    void onDownloadStatusChanged();
    void onUpdateMainWindowUI();
    void onCancelAllChartfixes();
    void onFullMapCheckComplete(NWholechart::IManager::Result aResult);
    void onFullMapDownloadComplete(QString aMapId, NWholechart::IManager::Result aResult);
    void OnUpdateInstalledPackagesInProgress() override;
    void OnSendReportMapSpace();
    void OnCleanPendingChartfixes();
    void OnWholechartCanceled();
    void OnUpdateInstallationPackagePrefixComplete();
    void OnUpdateCheckComplete();

    void onUserReconnectAttempt() override;
    void onUserDismiss() override;
    void onUserRetry() override;
    void onUserRetryDeviceChecking() override;
    void onUserSetIdle() override;

private slots:
    // The finaliser's answer to the oldest request still open.
    void onFileTreeFinalizedByEngine(NChartfix::TError aError, bool aClearDownloadFlag);
    void onStickStorageRead(StickStorage aStorage);
    // While a download writes onto the stick, its volume is read every second.
    void followStickStorage();

private:
    // A request to the finaliser, kept until it is answered.
    struct Finalization
    {
        NChartfix::TError error;
        bool trim;
        QString stickPath;
        quint64 deviceId;
        quint64 engine; // iEngineGeneration when it was made
    };
    // The files of a stick that the finaliser could not write for an engine that has been
    // replaced; asked again once the package list has been read from that stick.
    struct OwedFinalization
    {
        quint64 deviceId;
        QString stickPath;
        bool trim;
    };

    void registerMetaTypes();
    void connectParts();
    void generateActionsCheckSums(NChartfix::TError aError, bool aTrimCatalog);
    // A request that the replaced engine did not carry out, asked again from the package list read
    // from the stick, now or once the check has read it.
    void askAgain(const Finalization& aRequest);
    void askOwedFinalization();
    // The package list is the one a completed check read from the stick in use.
    bool packagesReadFromStick() const;
    // The finaliser's (or the engine's) answer, through the wait for a removal (endOrAwaitRemoval).
    void endFinalization(NChartfix::TError aError, bool aClearDownloadFlag);
    // The end of full-map download number aDownload (iFullMapStarts when it ended); once another
    // has started, the flag and the state are that one's and stay.
    void endFullMapDownload(NWholechart::IManager::Result aResult, quint64 aDownload);
    // Runs aEnd now; or, when aStickFailure (work writing onto the stick failed) while the stick
    // still seems present, or while an earlier end waits, only after the removal that a pulled
    // stick's failure precedes: when it comes (OnTargetUsbRemoved), or when its own wait of two
    // polls has passed (an end behind it waits for it, never longer than its own wait).
    void endOrAwaitRemoval(bool aStickFailure, std::function<void()> aEnd);
    // Every held end, in order (a removal came).
    void runHeldEnds();
    // The held ends whose wait has passed, in order, up to the first that still waits.
    void runDueHeldEnds();
    // Sets the state unless the stick's removal is being shown (it stays until the user goes idle
    // or a new check starts); answers whether it was set.
    bool setStateUnlessRemoved(ApplicationState aState, const char* aOperation);
    bool isRemovalShown(const char* aOperation) const;
    void setDerivedState(ApplicationState aState);
    void toolUpdateStep();
    bool isStickBeingWritten() const;

    ApplicationState iLastDerivedState = ApplicationState::CheckingForChartfixes;
    // How long the destructor waits for the full-map thread before it warns (and waits on).
    int iThreadStopTimeout = 500;
    std::unique_ptr<StickEngine> iEngine;
    std::shared_ptr<NWholechart::IManager> iFullMapManager;
    QString iUpdateUrl;
    QString iUpdateAccessKey;
    EventThread iFullMapThread;
    QString iStickPath;
    StickStorage iUsbStorageInfo;
    StickStorageReader iStorageReader;
    // Runs while a download writes onto the stick; a child named "stickStorageTimer".
    QTimer* iStorageTimer;
    bool iFullMapDownloading = false;
    bool iCatalogCheckComplete = false;
    bool iFullMapCheckComplete = false;
    bool iNewFullMapDownload = false;
    quint64 iDeviceId = 0;
    qint64 iPendingRequiredMapSpace = 0;
    qint64 iPendingReleasedMapSpace = 0;
    std::unique_ptr<IUsbManager> iUsbManager;
    PackageList iUpdatesInProgress;
    PackageList iDeletionsInProgress;
    bool iPendingDismiss = false;
    const ApplicationConfig& iConfig;
    QString iProductCode;
    // Counts the engines made for sticks; an answer for an older one was not carried out for it.
    quint64 iEngineGeneration = 0;
    std::deque<Finalization> iFinalizations;
    // The stick whose package list a completed check read; none after a removal.
    std::optional<quint64> iPackagesStick;
    std::optional<OwedFinalization> iOwedFinalization;
    // An end that waits (endOrAwaitRemoval): a failure's until its deadline, two of the discovery's
    // polls after it came (a pulled stick's writes fail before a poll reports it gone); any other
    // only for the ends before it.
    struct HeldEnd
    {
        std::optional<QDeadlineTimer> deadline;
        std::function<void()> end;
    };
    // Runs when the first held end's deadline has passed.
    QTimer iRemovalGrace;
    std::deque<HeldEnd> iHeldEnds;
};
