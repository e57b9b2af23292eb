/*
 * Runs the Chartfix map engine for one stick at a time. Setting up a stick builds a module and its
 * engine and publishes them as one bundle under the state mutex; a timer then pumps the module,
 * while jobs and queries borrow the bundle for the length of a call. When the stick changes, the
 * old bundle is cut off from its observers and destroyed on a retirement thread, and the new
 * module is not pumped until that is done. Results that come back are passed to the maps manager
 * if it still exists.
 */
#include <Lodestar/LodestarLibraryAdapter.h>

#include <Lodestar/ChartfixLogAdapter.h>
#include <Lodestar/NdsMapsManager.h>
#include <Lodestar/StickLayout.h>

#include "engine/ModuleRetirement.h"
#include "engine/ObserverRelay.h"
#include "engine/VersionsToInclude.h"

#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CChartfixEngineFactory.h>
#include <Chartfix/CChartfixModule.h>
#include <Chartfix/CChartfixScheduler.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CJobObserver.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IChartfix.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include <Logger/Logger.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace {

using namespace LodestarStickLayout;

constexpr NChartfix::TUpdateCatalogType kCatalogType = NChartfix::ECatalogRefresh3;

void LogAtLevel(const char* aOperation, const QString& aText, Logger::LogValues aLevel)
{
    Logger::LogAllowed(QString("LodestarLibraryAdapter::%1").arg(aOperation), aText, true, aLevel, 0);
}

void LogEngineMissing(const char* aOperation, const char* aText)
{
    LogAtLevel(aOperation, QString::fromLatin1(aText), Logger::ELogImportant);
}

constexpr const char* kNoEngineForJobs = "Chartfix Engine is not available.";
constexpr const char* kNoEngine = "Chartfix engine is not available.";

// The engine's answer, or aFallback with the log line when no stick has an engine yet.
template <typename Result, typename Call>
Result AskEngine(const boost::shared_ptr<NChartfix::IChartfix>& aEngine, const char* aOperation,
                 Result aFallback, Call aCall)
{
    if (!aEngine) {
        LogEngineMissing(aOperation, kNoEngine);
        return aFallback;
    }
    return aCall(*aEngine);
}

std::string Utf8(const QString& aText)
{
    return aText.toUtf8().toStdString();
}

// Brings two spellings of a folder to one form for comparing: "/media/stick//" and "/media/stick/"
// both become "/media/stick". Upper and lower case stay different.
QString SamePath(const QString& aPath)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(aPath));
}

} // namespace

// One stick's module with what it reports through and is configured by. The relays and the
// configuration outlive the module and its engine, which refer to them: the engine goes first, its
// last jobs still reporting into the (detached) relays.
struct LodestarLibraryAdapter::ModuleParts
{
    ~ModuleParts()
    {
        engine.reset();
        module.reset();
    }

    boost::shared_ptr<NChartfix::CChartfixConfigurationProvider> configuration;
    // To the observer given to CreateChartfixModule, and to this adapter for the job observers.
    std::shared_ptr<LodestarEngine::ObserverRelay> clientRelay;
    std::shared_ptr<LodestarEngine::ObserverRelay> selfRelay;
    boost::shared_ptr<NChartfix::CChartfixModule> module;
    boost::shared_ptr<NChartfix::IChartfix> engine;
    // Ready once the module before this one is destroyed.
    std::shared_future<void> retirement;
};

// The pointer returned owns the whole bundle, not the target alone: its deleter does nothing but
// hold aParts. While a caller keeps it, the bundle's use count stays above one and the retirement
// thread waits, so a lease should last for a call and not be stored. A null target gives a null
// lease, which callers test as "no engine".
template <typename Target>
boost::shared_ptr<Target> LodestarLibraryAdapter::Lease(const std::shared_ptr<ModuleParts>& aParts,
                                                        const boost::shared_ptr<Target>& aTarget)
{
    if (!aTarget)
        return {};
    return boost::shared_ptr<Target>(aTarget.get(), [aParts](Target*) {});
}

LodestarLibraryAdapter::LodestarLibraryAdapter()
    : QObject(nullptr), iRunnerTimer(std::make_unique<QTimer>()),
      iEngineFactory(boost::make_shared<NChartfix::CChartfixEngineFactory>()),
      iLogBridge(boost::make_shared<ChartfixLogAdapter>()), iStickMutex(std::make_shared<std::mutex>()),
      iParts(std::make_shared<ModuleParts>())
{
    // Even without a stick there is a bundle with a configuration, so iParts can be used without a
    // null check; only its module, engine and relays may be null.
    iParts->configuration = boost::make_shared<NChartfix::CChartfixConfigurationProvider>();
    // Connected once: starting the runner again must not pump twice per tick.
    connect(iRunnerTimer.get(), &QTimer::timeout, this, &LodestarLibraryAdapter::RunModule);
    ChartfixLog::RegisterLogger(iLogBridge);
}

LodestarLibraryAdapter::~LodestarLibraryAdapter()
{
    LogAtLevel("~LodestarLibraryAdapter", "Enter.", Logger::ELogDetail);
    ChartfixLog::CleanLogger();
    // The old engine finishes its jobs on the retirement thread; its reports are dropped.
    RetireModule();
    iLogBridge.reset();
    iEngineFactory.reset();
    {
        std::lock_guard<std::mutex> lock(iStateMutex);
        iMapsManager.clear();
    }
    iRunnerTimer.reset();
}

void LodestarLibraryAdapter::SetNdsMapsManager(const QSharedPointer<NdsMapsManager>& aMapsManager)
{
    std::lock_guard<std::mutex> lock(iStateMutex);
    iMapsManager = aMapsManager;
}

void LodestarLibraryAdapter::SetPreferredUpdateType(NChartfix::TPreferredUpdateType aType)
{
    // Takes effect with the next GetUpdateCatalog(); a request already made keeps the type it was
    // given.
    iPreferredUpdateType = aType;
}

std::shared_ptr<LodestarLibraryAdapter::ModuleParts> LodestarLibraryAdapter::Parts() const
{
    // The lock covers only the copying of the pointer. The caller then works on one unchanging
    // bundle, even if the stick is changed a moment later, and no engine call is made under
    // iStateMutex.
    std::lock_guard<std::mutex> lock(iStateMutex);
    return iParts;
}

boost::shared_ptr<NChartfix::CChartfixModule> LodestarLibraryAdapter::Module() const
{
    const auto parts = Parts();
    return Lease(parts, parts->module);
}

boost::shared_ptr<NChartfix::IChartfix> LodestarLibraryAdapter::Engine() const
{
    const auto parts = Parts();
    return Lease(parts, parts->engine);
}

// Takes the engine and the relay from the same bundle. Two separate lookups could pair the old
// stick's engine with the new stick's relay. Without a stick both are null, so the engine must be
// tested before aObserver is dereferenced.
boost::shared_ptr<NChartfix::IChartfix>
LodestarLibraryAdapter::Engine(std::shared_ptr<NChartfix::IChartfixObserver>& aObserver) const
{
    const auto parts = Parts();
    aObserver = parts->selfRelay;
    return Lease(parts, parts->engine);
}

QSharedPointer<NdsMapsManager> LodestarLibraryAdapter::MapsManager() const
{
    std::lock_guard<std::mutex> lock(iStateMutex);
    // The adapter does not keep the manager alive. The strong reference does so for the length of
    // one callback, and is null once the manager is gone.
    return iMapsManager.toStrongRef();
}

bool LodestarLibraryAdapter::RetirementDone() const
{
    std::shared_future<void> retirement;
    {
        std::lock_guard<std::mutex> lock(iStateMutex);
        retirement = iParts->retirement;
    }
    // Does not block: a wait of zero seconds only asks for the state. An invalid future means that
    // nothing has been retired yet, which counts as done.
    return !retirement.valid() || retirement.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Puts an empty bundle in place at once and leaves the destruction to the retirement thread, so
// the caller does not wait for running jobs. CreateChartfixModule() and ReleaseChartfixModule()
// hold iCreateMutex around it; otherwise another change could slip in between the two locked
// blocks, and the future would land in the wrong bundle.
void LodestarLibraryAdapter::RetireModule()
{
    ++iStick; // work on the old stick gives up at its next step
    std::shared_ptr<ModuleParts> old;
    {
        std::lock_guard<std::mutex> state(iStateMutex);
        old = std::move(iParts);
        iParts = std::make_shared<ModuleParts>();
        // The queries before the next module keep a configuration to ask.
        iParts->configuration = boost::make_shared<NChartfix::CChartfixConfigurationProvider>();
        // Carries an unfinished wait along. If a stick is released twice, the second call finds no
        // module and returns early, yet the next engine must still wait for the one retired by the
        // first.
        iParts->retirement = old->retirement;
        iDevicePath.clear();
        iPackagesFolder.clear();
    }
    if (!old->module && !old->engine)
        return;
    // From here on the old engine reports to nobody, so it may go on after the adapter is gone.
    for (const auto& relay : {old->clientRelay, old->selfRelay}) {
        // Both roles may share one relay, which is then detached twice.
        if (relay)
            relay->Detach();
    }
    // The task holds the mutex itself and does not reach it through the adapter, because it may
    // lock it after the adapter is destroyed.
    const std::shared_ptr<std::mutex> stickMutex = iStickMutex;
    const std::shared_future<void> gone =
        LodestarEngine::ModuleRetirement::Instance().Retire([old = std::move(old), stickMutex]() mutable {
            // The pass or the write on the old stick that may be running gives up (its stick changed).
            {
                const std::lock_guard<std::mutex> passOver(*stickMutex);
            }
            // Callers let go of what they hold soon, and no new hold can be taken: the parts are
            // destroyed here, not on a caller's thread.
            while (old.use_count() > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The last reference goes here, so ~ModuleParts() has run before the task ends.
            old.reset();
        });
    std::lock_guard<std::mutex> state(iStateMutex);
    // CreateChartfixModule() copies this future into the new stick's bundle, which is how the new
    // engine learns what to wait for.
    iParts->retirement = gone;
}

// Builds the new bundle aside and publishes it as the last step, so other threads see either no
// engine or a finished one. aObserver is taken by reference and is reported to until its relay is
// detached, so it must live until the stick is changed or released.
void LodestarLibraryAdapter::CreateChartfixModule(const QString& aDevicePath, const QString& aUpdateUrl,
                                                  const QString& aCertificateBundlePath,
                                                  NChartfix::IChartfixObserver& aObserver)
{
    std::lock_guard<std::mutex> oneAtATime(iCreateMutex);
    const QString separator = QDir::separator();
    const QString base = aDevicePath + separator + kUpdateFolder + separator;
    const QString packages = base + kPackagesFolder;
    const QString metaData = base + kMetaDataFolder;
    const QString cache = packages + separator + kFetchedCacheFolder + separator;
    // Creates the folders above the cache as well. A failure is only logged, and the set-up goes
    // on.
    if (!QDir().mkpath(cache))
        LogAtLevel("CreateChartfixModule", QString("Could not create folder: %1").arg(cache),
                   Logger::ELogImportant);

    RetireModule();

    auto parts = std::make_shared<ModuleParts>();
    parts->configuration = boost::make_shared<NChartfix::CChartfixConfigurationProvider>();
    parts->clientRelay = std::make_shared<LodestarEngine::ObserverRelay>(aObserver);
    // When the adapter is itself the client's observer, one relay serves both roles.
    parts->selfRelay =
        &aObserver == this ? parts->clientRelay : std::make_shared<LodestarEngine::ObserverRelay>(*this);
    try {
        parts->module = boost::make_shared<NChartfix::CChartfixModule>(iEngineFactory, parts->configuration,
                                                                       *parts->clientRelay);
        parts->module->CreateEngine(Utf8(metaData), Utf8(packages), Utf8(aDevicePath), Utf8(cache),
                                    Utf8(aUpdateUrl), Utf8(aCertificateBundlePath), "eng", "USA",
                                    *parts->clientRelay, false);
        // The engine can be fetched only after CreateEngine(), and the scheduler gets it before
        // the bundle is published, so no timer pass meets a scheduler without its engine.
        parts->engine = parts->module->GetChartfix();
        parts->module->GetChartfixScheduler()->SetChartfixEngine(parts->engine);
    } catch (const std::exception& error) {
        LogAtLevel("CreateChartfixModule", QString("Could not create the engine: %1").arg(error.what()),
                   Logger::ELogImportant);
        // Nothing has been published yet: the half-built bundle is destroyed on return, and the
        // adapter stays without a stick, as RetireModule() left it.
        return;
    }

    std::lock_guard<std::mutex> state(iStateMutex);
    // Has to be copied before iParts is replaced. Without it RetirementDone() would answer true at
    // once, and the old and the new engine could work on the stick side by side.
    parts->retirement = iParts->retirement;
    iParts = std::move(parts);
    iDevicePath = aDevicePath;
    iPackagesFolder = packages;
}

void LodestarLibraryAdapter::ReleaseChartfixModule()
{
    std::lock_guard<std::mutex> oneAtATime(iCreateMutex);
    RetireModule();
}

void LodestarLibraryAdapter::StartChartfixRunner()
{
    // Starting an active QTimer again would begin its interval anew, so repeated calls could keep
    // putting off the next pass.
    if (iRunnerTimer->isActive())
        return;
    iRunnerTimer->setInterval(kJobTimerInterval);
    iRunnerTimer->start();
}

void LodestarLibraryAdapter::StopChartfixRunner()
{
    iRunnerTimer->stop();
}

void LodestarLibraryAdapter::RunModule()
{
    // Keeps a pass and a WriteToStick() from overlapping: a tick that falls into a write waits
    // here until the write is over.
    std::lock_guard<std::mutex> stick(*iStickMutex);
    // Until the previous engine is gone the new one waits: both may work on one stick.
    if (!RetirementDone())
        return;
    // The lease lasts through Run(), so a stick change during the pass cannot destroy the module
    // under it.
    if (const auto module = Module())
        module->Run();
}

// Without a stick the request is dropped without a log line, as in DeleteMap() and RestoreMap().
void LodestarLibraryAdapter::UpdateMap(const NChartfix::TInstalledPackage& aPackage)
{
    if (const auto module = Module())
        module->GetChartfixScheduler()->UpdateMap(aPackage);
}

void LodestarLibraryAdapter::DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched)
{
    if (const auto module = Module())
        module->GetChartfixScheduler()->DeleteMap(aPackage, aDeleteFetched);
}

void LodestarLibraryAdapter::RestoreMap(const NChartfix::TInstalledPackage& aPackage)
{
    if (const auto module = Module())
        module->GetChartfixScheduler()->RestoreMap(aPackage);
}

bool LodestarLibraryAdapter::CancelUpdate(const NChartfix::TInstalledPackage& aPackage)
{
    const auto module = Module();
    return module && module->GetChartfixScheduler()->CancelUpdate(aPackage);
}

bool LodestarLibraryAdapter::ActiveJobsPresent()
{
    const auto module = Module();
    return module && !module->GetChartfixScheduler()->IsEmpty();
}

void LodestarLibraryAdapter::GetInstalledProductsRegions()
{
    std::shared_ptr<NChartfix::IChartfixObserver> observer;
    const auto engine = Engine(observer);
    if (!engine) {
        LogEngineMissing("GetInstalledProductsRegions", kNoEngineForJobs);
        return;
    }
    // The observer reports into the relay and not straight into the adapter, so an answer that
    // comes after a stick change is dropped.
    engine->GetInstalledProductsRegions(
        boost::make_shared<NChartfix::CGetInstalledProductsRegionsObserver>(*observer));
}

void LodestarLibraryAdapter::GetUpdateCatalog()
{
    // Engine, configuration and relay all come from this one bundle, so the versions read from the
    // metadata folder belong to the stick whose engine is asked.
    const auto parts = Parts();
    const auto engine = Lease(parts, parts->engine);
    if (!engine) {
        LogEngineMissing("GetUpdateCatalog", kNoEngineForJobs);
        return;
    }
    const auto versions = LodestarEngine::VersionsToIncludeFor(
        QString::fromStdString(parts->configuration->GetMetaDataRootPath()));
    engine->GetUpdateCatalog(
        kCatalogType, versions,
        boost::make_shared<NChartfix::CGetUpdateCatalogObserver>(*parts->selfRelay, kCatalogType),
        static_cast<NChartfix::TPreferredUpdateType>(iPreferredUpdateType.load()));
}

int LodestarLibraryAdapter::AddFetchJob(int aUpdateId)
{
    std::shared_ptr<NChartfix::IChartfixObserver> observer;
    // Engine(observer) fills observer before AskEngine() calls the lambda that reads it, and the
    // lease it returns lives until the whole call is over. Without an engine the lambda is not run
    // and the handle is -1.
    return AskEngine(Engine(observer), "AddFetchJob", -1, [&](NChartfix::IChartfix& aEngine) {
        return aEngine.AddFetchJob(aUpdateId, boost::make_shared<NChartfix::CJobObserver>(*observer));
    });
}

int LodestarLibraryAdapter::AddDeleteFetchedJob(int aUpdateId)
{
    std::shared_ptr<NChartfix::IChartfixObserver> observer;
    return AskEngine(Engine(observer), "AddDeleteFetchedJob", -1, [&](NChartfix::IChartfix& aEngine) {
        return aEngine.AddDeleteFetchedJob(aUpdateId, boost::make_shared<NChartfix::CJobObserver>(*observer));
    });
}

bool LodestarLibraryAdapter::CancelJob(int aJobHandle)
{
    return AskEngine(Engine(), "CancelJob", false,
                     [&](NChartfix::IChartfix& aEngine) { return aEngine.CancelJob(aJobHandle); });
}

qint64 LodestarLibraryAdapter::GetFreeMapSpace()
{
    // The type of the fallback sets the type of the answer, hence qint64(-1): a plain -1 would
    // squeeze the number of free bytes into an int.
    return AskEngine(Engine(), "GetFreeMapSpace", qint64(-1),
                     [](NChartfix::IChartfix& aEngine) { return qint64(aEngine.GetFreeMapSpace()); });
}

qint64 LodestarLibraryAdapter::GetUsedMapSpace()
{
    return AskEngine(Engine(), "GetUsedMapSpace", qint64(-1),
                     [](NChartfix::IChartfix& aEngine) { return qint64(aEngine.GetUsedMapSpace()); });
}

bool LodestarLibraryAdapter::ParseGeneralJson()
{
    const auto engine = Engine();
    return engine && engine->ParseGeneralJson();
}

// True says only that the request reached the engine. aObserver is passed on directly and not
// through a relay, so a stick change does not cut it off.
bool LodestarLibraryAdapter::TrimCatalogs(const boost::shared_ptr<NChartfix::IJobObserver>& aObserver)
{
    const auto engine = Engine();
    if (!engine)
        return false;
    engine->TrimCatalogs(aObserver);
    return true;
}

bool LodestarLibraryAdapter::GenerateActionsJson(const std::vector<NChartfix::TInstalledPackage>& aSelection)
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(iStateMutex);
        folder = iPackagesFolder;
    }
    // The folder is empty before the first stick, after a release and after a failed set-up. No
    // engine is asked here, only the path is needed.
    if (folder.isEmpty()) {
        LogAtLevel("GenerateActionsJson", "No stick is set up.", Logger::ELogImportant);
        return false;
    }
    NChartfix::NdsFileTreeJsonFilesParser parser;
    // An empty selection is not refused: no JSON is created, and the parser is given an empty text
    // to save.
    if (aSelection.empty()) {
        LogAtLevel("GenerateActionsJson", "Trying to remove: " + folder + QDir::separator() + kActionsFile,
                   Logger::ELogImportant);
        return parser.SaveActionsJson(Utf8(folder), std::string());
    }
    LogAtLevel("GenerateActionsJson", "ACTIONS.JSON generation started", Logger::ELogImportant);
    const std::string json = parser.CreateActionsJson(aSelection);
    LogAtLevel("GenerateActionsJson", "ACTIONS.JSON generation finished, saving...", Logger::ELogImportant);
    return parser.SaveActionsJson(Utf8(folder), json);
}

// Counts changes, not sticks: each RetireModule() raises it, so the same stick set up again has a
// new number. Take it before preparing a write and hand it to WriteToStick(), which then notices a
// change in between.
quint64 LodestarLibraryAdapter::CurrentStick() const
{
    return iStick.load();
}

LodestarLibraryAdapter::StickWrite
LodestarLibraryAdapter::WriteToStick(quint64 aStick, const QString& aDevicePath,
                                     const std::function<void(const StickChanging&)>& aWork)
{
    // The stick lock is taken before iStateMutex, here as in RunModule(); the opposite order
    // somewhere else could deadlock.
    std::lock_guard<std::mutex> stick(*iStickMutex);
    boost::shared_ptr<NChartfix::CChartfixModule> module;
    {
        std::lock_guard<std::mutex> state(iStateMutex);
        // The number reveals a stick change since the caller asked for it; the path reveals a
        // current number used with another stick's folder.
        if (iStick.load() != aStick || !iParts->module || SamePath(iDevicePath) != SamePath(aDevicePath))
            return StickWrite::StickChanged;
        // Leased straight from iParts, because Module() would lock iStateMutex a second time and
        // hang.
        module = Lease(iParts, iParts->module);
    }
    // A job that runs on would change the files while they are listed; no pass starts a new one
    // while the stick lock is held.
    const auto runner = module->GetChartfixRunner();
    // RetirementDone() locks iStateMutex itself, so it may be called only after the block above
    // has let go of it.
    if (!RetirementDone() || !runner || !runner->IsIdle())
        return StickWrite::EngineBusy;
    // RetireModule() raises iStick without waiting for the stick lock, so the stick can change
    // while aWork runs; aWork has to ask the given function and break off by itself. Written is
    // returned even then and says only that aWork was run. aWork must not call WriteToStick()
    // again, as the lock is not recursive.
    aWork([this, aStick] { return iStick.load() != aStick; });
    return StickWrite::Written;
}

void LodestarLibraryAdapter::FetchInstalledProductsRegions(
    const int32_t&, const std::vector<NChartfix::TInstalledPackage>& aPackages,
    const NChartfix::TError& aError)
{
    if (const auto manager = MapsManager())
        manager->FetchInstalledProductsRegions(aPackages, aError);
}

void LodestarLibraryAdapter::UpdateCatalog(const int32_t&, const NChartfix::TUpdateCatalogType&,
                                           const std::vector<NChartfix::TUpdatePackage>& aPackages,
                                           const NChartfix::TError& aError)
{
    if (const auto manager = MapsManager())
        manager->UpdateCatalog(aPackages, aError);
}

void LodestarLibraryAdapter::OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int32_t aPercent)
{
    if (const auto manager = MapsManager())
        manager->OnTaskProgress(aPackage, aPercent);
}

void LodestarLibraryAdapter::OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                                     std::vector<int32_t> aUpdateIds,
                                                     NChartfixScheduler::TaskType aTaskType)
{
    if (const auto manager = MapsManager())
        manager->OnScheduledTaskFinished(aPackage, std::move(aUpdateIds), aTaskType);
}

// The manager is not told which kind of task failed, unlike in OnScheduledTaskFinished().
void LodestarLibraryAdapter::OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage,
                                                   const NChartfix::TError& aError,
                                                   NChartfixScheduler::TaskType)
{
    if (const auto manager = MapsManager())
        manager->OnScheduledTaskFailed(aPackage, aError);
}

// From here on the reports are accepted and dropped: job states, versions and space figures do not
// reach the maps manager. Callers that need the free or used space ask with GetFreeMapSpace() and
// GetUsedMapSpace().
void LodestarLibraryAdapter::JobAdded(const int32_t&, const NChartfix::TError&) {}

void LodestarLibraryAdapter::JobStarted(const int32_t&) {}

void LodestarLibraryAdapter::JobProgress(const int32_t&, const int32_t&) {}

void LodestarLibraryAdapter::JobFinished(const int32_t&, const NChartfix::TJobState&,
                                         const NChartfix::TError&)
{}

void LodestarLibraryAdapter::VersionChanged(const std::string&) {}

void LodestarLibraryAdapter::UniqueIdChanged(const std::string&) {}

void LodestarLibraryAdapter::ZelkoApiVersionChanged(int32_t, int32_t) {}

void LodestarLibraryAdapter::FreeMapSpaceChanged(const int64_t&) {}

void LodestarLibraryAdapter::UsedMapSpaceChanged(const int64_t&) {}

void LodestarLibraryAdapter::TempMapSpaceChanged(const int64_t&) {}
