#pragma once

#include "state/StewardManager.h"
#include "supervisor/StickStorage.h"

#include <Chartfix/TError.h>
#include <Lodestar/InstalledPackageWithState.h>

#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace NWholechart {
class IManager;
}

// The supervisor as the tray, the pop-up and the screens see it: every question they ask and
// every request they make, and the signals they follow. The real supervisor (NdsStewardManager)
// and the tests' fake derive from it; the screens hold a ScreenSupervisor* and never cast it.
//
// Threads: GUI thread only, like StewardManager. Signals are emitted on the GUI thread.
class ScreenSupervisor : public StewardManager
{
    Q_OBJECT

public:
    using PackagePtr = QSharedPointer<InstalledPackageWithState>;
    using PackageList = QVector<PackagePtr>;

    explicit ScreenSupervisor(QObject* parent = nullptr);
    ~ScreenSupervisor() override;

    // A copy of the stick's package list: shared pointers that stay valid however the list
    // changes afterwards. Compare packages by the identity of the pointed-to object.
    virtual PackageList GetDownloadedPackagesWithState() const = 0;
    virtual bool IsNavigationType(const PackagePtr& aPackage) const = 0;
    // The packages of aPackages (a copy of the package list) for which IsNavigationType holds, in
    // their order, found in one pass: asking IsNavigationType of each would scan the list again
    // for every package.
    virtual PackageList NavigationPackages(const PackageList& aPackages) const = 0;

    // Head-unit map space after the pending work, in bytes: free is never below 0, used is not
    // clamped.
    virtual qint64 GetProjectedFreeMapSpace() const = 0;
    virtual qint64 GetProjectedUsedMapSpace() const = 0;
    virtual void SetPendingRequiredMapSpace(qint64 aBytes) = 0;
    virtual void SetPendingReleasedMapSpace(qint64 aBytes) = 0;

    // The checked stick's volume as the latest reading found it: read when the stick was checked,
    // after each change on it, every second while a download writes onto it, and whenever a screen
    // asks. Pending until the stick's first reading has answered.
    virtual StickStorage GetUsbStorageInfo() const = 0;
    // Asks for a new reading of the checked stick's volume, off the GUI thread; its answer comes
    // with sendUsbStorageInfoChanged. Nothing without a checked stick.
    virtual void RefreshUsbStorageInfo() = 0;

    // Map operations; each ends in sendUpdateMainWindowUI (possibly before it returns).
    virtual void UpdateMap(const PackagePtr& aPackage, bool aAutoUpdate) = 0;
    virtual void CancelUpdate(const PackagePtr& aPackage) = 0;
    virtual void DeleteMap(const PackagePtr& aPackage) = 0;
    virtual void RestoreMap(const PackagePtr& aPackage) = 0;
    virtual void OnUpdateInstalledPackagesInProgress() = 0;

    // The installed maps, the catalog and the full-map check have all answered.
    virtual bool IsDeviceCheckComplete() const = 0;
    // The full-map manager; null when there is none.
    virtual std::shared_ptr<NWholechart::IManager> GetFullMapManager() const = 0;
    virtual bool IsNewFullMapDownload() const = 0;
    virtual void SetNewFullMapDownload(bool aNew) = 0;
    // The state last derived from the checks and the engine, without the tool-update step.
    virtual ApplicationState GetLastDerivedState() const = 0;

    // True for the right-to-left user-interface languages ("he_il", "ar_sa", any letter case);
    // an empty text asks for the language stored in the preferences.
    static bool IsRightToLeftLanguage(const QString& aLocale = QString());
    // The one head-unit rule of the screens, for the row's button and for the press alike: bytes
    // fit when the projected free map space minus them stays above 0.
    static bool FitsOnHeadUnit(qint64 aProjectedFree, qint64 aBytes);
    // The packages of the list whose product (product, baseline and supplier id) has an entry in
    // the list with the navigation bit (bit 0 of the type mask), in list order; one pass.
    static PackageList SelectNavigationPackages(const PackageList& aPackages);

    // --- The full-map flow as the screens drive it -----------------------------------------------
    // Each is a sequence of the seam's own calls, in the order the screens rely on; the screen says
    // what happened, these say what it does to the state. Without a full-map manager the
    // manager's part and the state change that goes with it are left out.

    // The user confirmed a full map, or resumed a stopped one: the state FullMapDownloading
    // first, then the manager's OnStartDownload, then the flag; a new download also restarts
    // the progress page's count.
    void StartFullMapDownload(const QString& aMapId, bool aNewDownload);
    // The user cancelled the running download: the manager pauses, then FullMapDownloadStopped.
    void StopFullMapDownload(const QString& aMapId);
    // The user abandoned the download: the manager aborts and the flag stays set until the
    // manager reports the end; the pending map space is dropped in any case.
    void AbortFullMapDownload(const QString& aMapId);
    // The user retried after a lost connection: the download retries by itself, so only the
    // state FullMapDownloading and the flag, the manager is not asked.
    void ResumeFullMapDownloadAfterLostConnection();
    // The manager paused the download (connection lost): ErrorConnectionLost.
    void ReportFullMapDownloadPaused();
    // The space a full-map download would take or free is pending no more (it failed or was
    // abandoned).
    void ClearPendingMapSpace();
    // A map download does not fit on the stick: reported as the stick finalisation reports it,
    // so that the one derivation of ErrorUsbFull (not during a full-map download, nor while a
    // dismiss is pending) applies to it too.
    void ReportStickFull();
    // The user put the software update off: back to the last derived state, then the tool-update
    // flag cleared, so that ToolUpdateAvailable is left and not entered again.
    void DeferToolUpdate();

public slots:
    // End of stick finalisation; the screens also call it with EErrorNoStorageSpace and false
    // when a download does not fit on the stick.
    virtual void onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownload) = 0;

protected:
    // Full-map downloads started (StartFullMapDownload): the number of the latest one.
    quint64 iFullMapStarts = 0;
    // The number of the download the user abandoned (AbortFullMapDownload), if any.
    std::optional<quint64> iFullMapAbandoned;

signals:
    void sendUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage,
                            bool aUpdateFreeSpace);
    void closeSelectionScreen();
    void sendUpdateMainWindowUI();
    void sendDownloadStatusChanged();
    // GetUsbStorageInfo has a new reading.
    void sendUsbStorageInfoChanged();
};
