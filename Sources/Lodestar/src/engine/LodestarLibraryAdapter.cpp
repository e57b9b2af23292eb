#include <Lodestar/LodestarLibraryAdapter.h>

#include <Lodestar/ChartfixLogAdapter.h>
#include <Lodestar/NdsMapsManager.h>
#include <Lodestar/StickLayout.h>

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

#include <exception>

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

QString SamePath(const QString& aPath)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(aPath));
}

} // namespace

LodestarLibraryAdapter::LodestarLibraryAdapter()
    : QObject(nullptr), iRunnerTimer(std::make_unique<QTimer>()),
      iEngineFactory(boost::make_shared<NChartfix::CChartfixEngineFactory>()),
      iConfigurationProvider(boost::make_shared<NChartfix::CChartfixConfigurationProvider>()),
      iLogBridge(boost::make_shared<ChartfixLogAdapter>())
{
    // Connected once: starting the runner again must not pump twice per tick.
    connect(iRunnerTimer.get(), &QTimer::timeout, this, &LodestarLibraryAdapter::RunModule);
    ChartfixLog::RegisterLogger(iLogBridge);
}

LodestarLibraryAdapter::~LodestarLibraryAdapter()
{
    LogAtLevel("~LodestarLibraryAdapter", "Enter.", Logger::ELogDetail);
    ChartfixLog::CleanLogger();
    boost::shared_ptr<NChartfix::CChartfixModule> module;
    boost::shared_ptr<NChartfix::IChartfix> engine;
    TakeModuleOut(module, engine);
    iLogBridge.reset();
    // The old engine finishes its jobs here, outside every lock; its reports are dropped.
    engine.reset();
    module.reset();
    iConfigurationProvider.reset();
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
    iPreferredUpdateType = aType;
}

boost::shared_ptr<NChartfix::CChartfixModule> LodestarLibraryAdapter::Module() const
{
    std::lock_guard<std::mutex> lock(iStateMutex);
    return iModule;
}

boost::shared_ptr<NChartfix::IChartfix> LodestarLibraryAdapter::Engine() const
{
    std::lock_guard<std::mutex> lock(iStateMutex);
    return iEngine;
}

QSharedPointer<NdsMapsManager> LodestarLibraryAdapter::MapsManager() const
{
    std::lock_guard<std::mutex> lock(iStateMutex);
    return iMapsManager.toStrongRef();
}

void LodestarLibraryAdapter::TakeModuleOut(boost::shared_ptr<NChartfix::CChartfixModule>& aModule,
                                           boost::shared_ptr<NChartfix::IChartfix>& aEngine)
{
    ++iStick; // work on the old stick gives up at its next step
    std::lock_guard<std::mutex> stick(iStickMutex);
    std::lock_guard<std::mutex> state(iStateMutex);
    aModule.swap(iModule);
    aEngine.swap(iEngine);
    iDevicePath.clear();
    iPackagesFolder.clear();
}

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
    if (!QDir().mkpath(cache))
        LogAtLevel("CreateChartfixModule", QString("Could not create folder: %1").arg(cache),
                   Logger::ELogImportant);

    {
        boost::shared_ptr<NChartfix::CChartfixModule> oldModule;
        boost::shared_ptr<NChartfix::IChartfix> oldEngine;
        TakeModuleOut(oldModule, oldEngine);
        // Both die here, before the new module shares the configuration provider, outside the locks
        // that engine passes, writes and queries take (only stick changes wait): the old engine's
        // destructor finishes its jobs.
    }

    boost::shared_ptr<NChartfix::CChartfixModule> module;
    boost::shared_ptr<NChartfix::IChartfix> engine;
    try {
        module =
            boost::make_shared<NChartfix::CChartfixModule>(iEngineFactory, iConfigurationProvider, aObserver);
        module->CreateEngine(Utf8(metaData), Utf8(packages), Utf8(aDevicePath), Utf8(cache), Utf8(aUpdateUrl),
                             Utf8(aCertificateBundlePath), "eng", "USA", aObserver, false);
        engine = module->GetChartfix();
        module->GetChartfixScheduler()->SetChartfixEngine(engine);
    } catch (const std::exception& error) {
        LogAtLevel("CreateChartfixModule", QString("Could not create the engine: %1").arg(error.what()),
                   Logger::ELogImportant);
        return;
    }

    std::lock_guard<std::mutex> stick(iStickMutex);
    std::lock_guard<std::mutex> state(iStateMutex);
    iModule = std::move(module);
    iEngine = std::move(engine);
    iDevicePath = aDevicePath;
    iPackagesFolder = packages;
}

void LodestarLibraryAdapter::StartChartfixRunner()
{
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
    std::lock_guard<std::mutex> stick(iStickMutex);
    if (const auto module = Module())
        module->Run();
}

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
    const auto engine = Engine();
    if (!engine) {
        LogEngineMissing("GetInstalledProductsRegions", kNoEngineForJobs);
        return;
    }
    engine->GetInstalledProductsRegions(
        boost::make_shared<NChartfix::CGetInstalledProductsRegionsObserver>(*this));
}

void LodestarLibraryAdapter::GetUpdateCatalog()
{
    const auto engine = Engine();
    if (!engine) {
        LogEngineMissing("GetUpdateCatalog", kNoEngineForJobs);
        return;
    }
    const auto versions = LodestarEngine::VersionsToIncludeFor(
        QString::fromStdString(iConfigurationProvider->GetMetaDataRootPath()));
    engine->GetUpdateCatalog(kCatalogType, versions,
                             boost::make_shared<NChartfix::CGetUpdateCatalogObserver>(*this, kCatalogType),
                             static_cast<NChartfix::TPreferredUpdateType>(iPreferredUpdateType.load()));
}

int LodestarLibraryAdapter::AddFetchJob(int aUpdateId)
{
    return AskEngine(Engine(), "AddFetchJob", -1, [&](NChartfix::IChartfix& aEngine) {
        return aEngine.AddFetchJob(aUpdateId, boost::make_shared<NChartfix::CJobObserver>(*this));
    });
}

int LodestarLibraryAdapter::AddDeleteFetchedJob(int aUpdateId)
{
    return AskEngine(Engine(), "AddDeleteFetchedJob", -1, [&](NChartfix::IChartfix& aEngine) {
        return aEngine.AddDeleteFetchedJob(aUpdateId, boost::make_shared<NChartfix::CJobObserver>(*this));
    });
}

bool LodestarLibraryAdapter::CancelJob(int aJobHandle)
{
    return AskEngine(Engine(), "CancelJob", false,
                     [&](NChartfix::IChartfix& aEngine) { return aEngine.CancelJob(aJobHandle); });
}

qint64 LodestarLibraryAdapter::GetFreeMapSpace()
{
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
    if (folder.isEmpty()) {
        LogAtLevel("GenerateActionsJson", "No stick is set up.", Logger::ELogImportant);
        return false;
    }
    NChartfix::NdsFileTreeJsonFilesParser parser;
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

quint64 LodestarLibraryAdapter::CurrentStick() const
{
    return iStick.load();
}

bool LodestarLibraryAdapter::WriteToStick(quint64 aStick, const QString& aDevicePath,
                                          const std::function<void(const StickChanging&)>& aWork)
{
    std::lock_guard<std::mutex> stick(iStickMutex);
    {
        std::lock_guard<std::mutex> state(iStateMutex);
        if (iStick.load() != aStick || !iModule || SamePath(iDevicePath) != SamePath(aDevicePath))
            return false;
    }
    aWork([this, aStick] { return iStick.load() != aStick; });
    return true;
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

void LodestarLibraryAdapter::OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage,
                                                   const NChartfix::TError& aError,
                                                   NChartfixScheduler::TaskType)
{
    if (const auto manager = MapsManager())
        manager->OnScheduledTaskFailed(aPackage, aError);
}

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
