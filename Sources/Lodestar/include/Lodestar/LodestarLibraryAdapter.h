#pragma once

#include <Lodestar/LodestarExport.h>

#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IJobObserver.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TPreferredUpdateType.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ChartfixLogAdapter;
class NdsMapsManager;
class QTimer;

namespace NChartfix {
class CChartfixConfigurationProvider;
class CChartfixEngineFactory;
class CChartfixModule;
class IChartfix;
} // namespace NChartfix

// The application's one handle on the update engine. For each stick it lays out the update folder
// and creates the engine module; a 300 ms timer pumps the engine on the library thread; requests
// and queries go to the engine and its scheduler; the engine's results reach NdsMapsManager. It
// also bridges the engine's log into the application's log and writes ACTIONS.JSON.
//
// Threads: created on the GUI thread, which keeps the runner timer and calls the requests and
// queries; moved to the library thread, where RunModule and the engine's callbacks run. iStateMutex
// guards the module with its engine, relays and configuration, the stick's paths, the retirement
// of the previous module and the maps manager reference; every caller works on its own reference,
// so a module replaced meanwhile lives until that caller is done. iStickMutex is held by every
// engine pass and by every write onto the stick (WriteToStick).
//
// A stick change (CreateChartfixModule) and the destructor never wait for the old module: its
// reports are cut off at once (the engine reports through relays that are detached), and it is
// destroyed on a thread of its own once the pass or write in progress has given up. Until it is
// gone, no engine pass runs and nothing is written onto the stick.
class LODESTAR_API LodestarLibraryAdapter : public QObject, public NChartfix::IChartfixObserver
{
    Q_OBJECT

public:
    static constexpr int kJobTimerInterval = 300;

    // Asked by work on the stick, from any thread: true once a stick change waits for it.
    using StickChanging = std::function<bool()>;

    // What became of a write onto the stick (WriteToStick).
    enum class StickWrite
    {
        // The work ran.
        Written,
        // The stick is another one (or none, or the adapter is shutting down): nothing ran.
        StickChanged,
        // The engine has jobs that may still write onto the stick, or the previous module is still
        // being destroyed: nothing ran; ask again later.
        EngineBusy,
    };

    LodestarLibraryAdapter();
    ~LodestarLibraryAdapter() override;

    // Kept as a weak reference: the adapter never owns the maps manager.
    void SetNdsMapsManager(const QSharedPointer<NdsMapsManager>& aMapsManager);
    // For every later catalog request.
    void SetPreferredUpdateType(NChartfix::TPreferredUpdateType aType);

    // Queue the installed-products job and the update catalog job; their results reach the maps manager.
    virtual void GetInstalledProductsRegions();
    virtual void GetUpdateCatalog();
    // Creates S/VeltorNDSUpdate/packages/downloaded_packages_info/ (a failure is logged) and a new
    // module with its engine for the stick, replacing the module of an earlier stick without
    // waiting for it (see above). aUpdateUrl carries the access key and is never logged.
    virtual void CreateChartfixModule(const QString& aDevicePath, const QString& aUpdateUrl,
                                      const QString& aCertificateBundlePath,
                                      NChartfix::IChartfixObserver& aObserver);
    // Lets go of the stick: its module is retired as by a stick change (its reports are cut off,
    // nothing more is written onto the stick) and no module exists until the next
    // CreateChartfixModule. For a stick that was pulled: its mount point may now be a folder of
    // another file system.
    virtual void ReleaseChartfixModule();
    // -1 or false without an engine.
    virtual int AddFetchJob(int aUpdateId);
    virtual int AddDeleteFetchedJob(int aUpdateId);
    virtual bool CancelJob(int aJobHandle);
    // The scheduler still has requests; false without a module.
    virtual bool ActiveJobsPresent();
    // From GENERAL.JSON; -1 without an engine.
    virtual qint64 GetFreeMapSpace();
    virtual qint64 GetUsedMapSpace();
    // Reads GENERAL.JSON again; false without an engine.
    virtual bool ParseGeneralJson();

    // Starts the 300 ms engine pump unless it runs; call on the thread that created the adapter.
    void StartChartfixRunner();
    void StopChartfixRunner();

    // The scheduler's requests; nothing (false) without a module.
    void UpdateMap(const NChartfix::TInstalledPackage& aPackage);
    void DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched);
    void RestoreMap(const NChartfix::TInstalledPackage& aPackage);
    bool CancelUpdate(const NChartfix::TInstalledPackage& aPackage);

    // Queues a catalog trim job reporting to aObserver; false, starting nothing, without an engine.
    bool TrimCatalogs(const boost::shared_ptr<NChartfix::IJobObserver>& aObserver);
    // Writes ACTIONS.JSON for the selection into the stick's packages folder, or removes it for an
    // empty selection; false when that failed or no stick is set up.
    bool GenerateActionsJson(const std::vector<NChartfix::TInstalledPackage>& aSelection);

    // The stick the adapter drives: a number that changes with every CreateChartfixModule and when
    // the adapter is destroyed.
    quint64 CurrentStick() const;
    // Runs aWork while aStick is still the current stick and aDevicePath its path, and no engine job
    // is pending that could write onto the stick meanwhile; never at the same time as an engine
    // pass. aWork should give up once its StickChanging answers true.
    StickWrite WriteToStick(quint64 aStick, const QString& aDevicePath,
                            const std::function<void(const StickChanging&)>& aWork);

    // NChartfix::IChartfixObserver, called by the engine: the results go to the maps manager.
    void FetchInstalledProductsRegions(const int32_t& aJobHandle,
                                       const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                       const NChartfix::TError& aError) override;
    void UpdateCatalog(const int32_t& aJobHandle, const NChartfix::TUpdateCatalogType& aCatalogType,
                       const std::vector<NChartfix::TUpdatePackage>& aPackages,
                       const NChartfix::TError& aError) override;
    void JobAdded(const int32_t& aJobHandle, const NChartfix::TError& aError) override;
    void JobStarted(const int32_t& aJobHandle) override;
    void JobProgress(const int32_t& aJobHandle, const int32_t& aProgress) override;
    void JobFinished(const int32_t& aJobHandle, const NChartfix::TJobState& aJobState,
                     const NChartfix::TError& aError) override;
    void VersionChanged(const std::string& aVersion) override;
    void UniqueIdChanged(const std::string& aUniqueId) override;
    void ZelkoApiVersionChanged(int32_t aLibraryApiVersion, int32_t aDeviceApiVersion) override;
    void FreeMapSpaceChanged(const int64_t& aBytes) override;
    void UsedMapSpaceChanged(const int64_t& aBytes) override;
    void TempMapSpaceChanged(const int64_t& aBytes) override;
    void OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int32_t aPercent) override;
    void OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                 std::vector<int32_t> aUpdateIds,
                                 NChartfixScheduler::TaskType aTaskType) override;
    void OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage, const NChartfix::TError& aError,
                               NChartfixScheduler::TaskType aTaskType) override;

public slots:
    // One engine pass; nothing without a module.
    virtual void RunModule();

private:
    struct ModuleParts;

    // The module and the engine as a caller may hold them: each hold keeps the module's parts
    // alive (and with them the relays and the configuration the engine refers to), so that the
    // parts are destroyed in order wherever the last hold goes, which the retirement thread waits
    // to be.
    template <typename Target>
    static boost::shared_ptr<Target> Lease(const std::shared_ptr<ModuleParts>& aParts,
                                           const boost::shared_ptr<Target>& aTarget);
    std::shared_ptr<ModuleParts> Parts() const;
    boost::shared_ptr<NChartfix::CChartfixModule> Module() const;
    boost::shared_ptr<NChartfix::IChartfix> Engine() const;
    // The engine with the observer its jobs report to.
    boost::shared_ptr<NChartfix::IChartfix>
    Engine(std::shared_ptr<NChartfix::IChartfixObserver>& aObserver) const;
    QSharedPointer<NdsMapsManager> MapsManager() const;
    // The previous module is destroyed (or there is none).
    bool RetirementDone() const;
    // Takes the module out and forgets the stick, cuts off its reports and has it destroyed on the
    // retirement thread once the pass or write in progress is over; waits for none of it.
    void RetireModule();

    std::atomic<int32_t> iPreferredUpdateType{NChartfix::EPreferredUpdateTypeNone};
    std::unique_ptr<QTimer> iRunnerTimer;
    boost::shared_ptr<NChartfix::CChartfixEngineFactory> iEngineFactory;
    boost::shared_ptr<ChartfixLogAdapter> iLogBridge;

    std::mutex iCreateMutex; // one stick change at a time
    // Shared with the retirement of old modules, which may outlive the adapter.
    std::shared_ptr<std::mutex> iStickMutex;
    std::atomic<quint64> iStick{0};
    mutable std::mutex iStateMutex;
    std::shared_ptr<ModuleParts> iParts;
    QString iDevicePath;
    QString iPackagesFolder;
    QWeakPointer<NdsMapsManager> iMapsManager;
};
