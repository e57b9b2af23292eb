/*
 * Accepts catalog, fetch, install and cleanup requests, turns them into jobs and runs them through
 * one executor. A request passes from the job factory to AddJob, which attaches observers, queues
 * the job and signals the activity observer; the job is then carried forward by calls to Run().
 * Fetch, delete and install jobs are also recorded in the history, which answers GetJobInfo and
 * GetJobList. Sources, registered updates and general file data live in the service provider that
 * the engine owns.
 */
#include <Chartfix/CChartfixEngine.h>

#include "IChartfixServiceProvider.h"

#include "engine/CJobFactory.h"
#include "engine/CJobHistory.h"
#include "execution/CIsolatedExecutionStrategy.h"
#include "execution/CQuotaCheckerStrategy.h"
#include "files/ActionsFile.h"
#include "files/CGeneralFileParser.h"
#include "files/CleaningCacheFileManager.h"
#include "files/PathBelow.h"
#include "sources/CSourceRegistry.h"
#include "sources/CZELKOLogger.h"

#include <Chartfix/CJobExecutor.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IChartfixConfigurationProvider.h>
#include <Chartfix/IEngineActivityObserver.h>
#include <Chartfix/IJob.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <chrono>
#include <thread>

namespace NChartfix {

namespace {

const char* const kVersionText = "Chartfix Library Version: 0840cae-master";
// Between the passes of the destructor's drain: the execution thread needs the time to notice a
// cancel, and a busy loop would only take it from it.
constexpr auto kDrainPause = std::chrono::milliseconds(5);

} // namespace

// The initialisers build on each other: the quota strategy needs the services and the isolated
// strategy, and the executor needs the quota strategy. Members are initialised in declaration
// order, so the class must declare them in this sequence.
CChartfixEngine::CChartfixEngine(std::unique_ptr<IChartfixServiceProvider> aServices,
                                 IEngineActivityObserver& aActivityObserver, bool aCopyCatalogs)
    : iServices(std::move(aServices)), iActivityObserver(aActivityObserver),
      iIsolatedStrategy(std::make_unique<CIsolatedExecutionStrategy>()),
      iQuotaStrategy(std::make_unique<CQuotaCheckerStrategy>(
          iServices->GetConfigurationProvider().GetDiskLocation(), iIsolatedStrategy.get())),
      iExecutor(std::make_unique<CJobExecutor>(*iQuotaStrategy, 1)),
      iJobFactory(std::make_unique<CJobFactory>(*iServices)), iJobHistory(boost::make_shared<CJobHistory>()),
      iCopyCatalogs(aCopyCatalogs)
{
    const IChartfixConfigurationProvider& configuration = iServices->GetConfigurationProvider();
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "CChartfixEngine::CChartfixEngine(...): MapRootPath: %s, DownloadDirectory: %s",
        configuration.GetMapRootPath().c_str(), configuration.GetDownloadLocationRootPath().c_str()));
    ChartfixLog::LogInfo("Set logger for ZELKO");
    ChartfixLog::LogInfo(std::string("GIT-Version: ") + kVersionText);
    // Set before the cleanup and the first parse, so that messages the library prints from here on
    // go through this logger.
    Veltor::Nds::Update::Log::setPrinter(CZELKOLogger::GetInstance());
    // What a killed write left on this stick goes before the first job writes again.
    NActionsFile::RemoveLeftovers(configuration.GetActionsFilePath());
    CleaningCacheFileManager::Instance().RemoveLeftovers(configuration.GetCacheFilePath());
    // A failed parse is only logged and the engine is still built; ParseGeneralJson() lets the
    // caller try again later.
    if (!iServices->GetGeneralFileParser().Parse())
        ChartfixLog::LogWarning("General.json parser error in CChartfixEngine constructor");
}

// Blocks until the executor is idle, so destroying the engine can take as long as its jobs need to
// wind down. The executor is told to shut down first and is then driven from here, since nobody
// else may be calling Run() any more.
CChartfixEngine::~CChartfixEngine()
{
    ChartfixLog::LogInfo("CChartfixEngine::~CChartfixEngine(): Destroying ChartfixEngine.");
    iExecutor->Shutdown();
    for (;;) {
        iExecutor->ExecutePendingJobs();
        // Tested after a pass, so pending work gets at least one pass and an idle executor causes
        // no pause.
        if (iExecutor->IsIdle())
            break;
        std::this_thread::sleep_for(kDrainPause);
    }
    // Released only after the drain, because recorded jobs have the history attached as an
    // observer.
    iJobHistory.reset();
    ChartfixLog::LogInfo("CChartfixEngine::~CChartfixEngine(): ChartfixEngine is destroyed.");
}

// Common path for all requests that create a job. The returned handle is the one CancelJob()
// takes; only with aRecorded true does the history observe the job.
int32_t CChartfixEngine::AddJob(const boost::shared_ptr<IJob>& aJob,
                                const boost::shared_ptr<IJobObserver>& aObserver, bool aRecorded)
{
    // Observers are attached before the job is queued, so they are in place whenever it starts.
    aJob->AttachObserver(aObserver);
    if (aRecorded)
        aJob->AttachObserver(iJobHistory);
    iExecutor->AddNewJob(aJob);
    // Signalled after queueing, so an observer that responds by calling Run() finds the job there.
    iActivityObserver.OnWakeUp();
    return aJob->GetJobHandle();
}

// The handle is dropped, so the caller gets the outcome through aObserver alone and has no handle
// to cancel with.
void CChartfixEngine::GetUpdateCatalog(const CProductRegions& aSelectionCriteria,
                                       TUpdateCatalogType aCatalogType, TVersionsToInclude aVersionsToInclude,
                                       const boost::shared_ptr<IJobObserver>& aObserver,
                                       TPreferredUpdateType aPreferredUpdateType)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "CChartfixEngine::GetUpdateCatalog(aSelectionCriteria, aCatalogType=%d, aVersionsToInclude=%d)",
        static_cast<int>(aCatalogType), static_cast<int>(aVersionsToInclude)));
    AddJob(iJobFactory->CreateGetUpdateCatalogJob(aSelectionCriteria, aCatalogType, aVersionsToInclude,
                                                  aPreferredUpdateType),
           aObserver, false);
}

void CChartfixEngine::GetUpdateCatalog(TUpdateCatalogType aCatalogType, TVersionsToInclude aVersionsToInclude,
                                       const boost::shared_ptr<IJobObserver>& aObserver,
                                       TPreferredUpdateType aPreferredUpdateType)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixEngine::GetUpdateCatalog(aCatalogType=%d, "
                                                   "aVersionsToInclude=%d)",
                                                   static_cast<int>(aCatalogType),
                                                   static_cast<int>(aVersionsToInclude)));
    // boost::none stands for no selection criteria; otherwise this is the same job as in the
    // overload above.
    AddJob(iJobFactory->CreateGetUpdateCatalogJob(boost::none, aCatalogType, aVersionsToInclude,
                                                  aPreferredUpdateType),
           aObserver, false);
}

void CChartfixEngine::GetInstalledProductsRegions(const boost::shared_ptr<IJobObserver>& aObserver)
{
    ChartfixLog::LogInfo("CChartfixEngine::GetInstalledProductsRegions");
    AddJob(iJobFactory->CreateGetInstalledProductsRegionsJob(), aObserver, false);
}

int32_t CChartfixEngine::AddFetchJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixEngine::AddFetchJob(aUpdateId=%d)", aUpdateId));
    // Recorded, so the returned handle can later be given to GetJobInfo() as well as CancelJob().
    return AddJob(iJobFactory->CreateFetchJob(aUpdateId), aObserver, true);
}

int32_t CChartfixEngine::AddDeleteFetchedJob(int32_t aUpdateId,
                                             const boost::shared_ptr<IJobObserver>& aObserver)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixEngine::AddDeleteFetchedJob(aUpdateId=%d)", aUpdateId));
    return AddJob(iJobFactory->CreateDeleteFetchedJob(aUpdateId), aObserver, true);
}

int32_t CChartfixEngine::AddInstallJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixEngine::AddInstallJob(aUpdateId=%d)", aUpdateId));
    return AddJob(iJobFactory->CreateInstallJob(aUpdateId), aObserver, true);
}

// The job is cancelled with EErrorNone as its error, which marks a cancel asked for by the caller.
// The result is whatever the executor reports for this handle.
bool CChartfixEngine::CancelJob(int32_t aJobHandle)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixEngine::CancelJob(aJobHandle=%d)", aJobHandle));
    return iExecutor->CancelJob(aJobHandle, EErrorNone);
}

// The handle can be used with CancelJob(), but the job is not recorded, so the history does not
// observe it.
int32_t CChartfixEngine::TrimCatalogs(const boost::shared_ptr<IJobObserver>& aObserver)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixEngine::TrimCatalogs() iCopyCatalogs=%d", iCopyCatalogs ? 1 : 0));
    return AddJob(iJobFactory->CreateTrimJob(iCopyCatalogs), aObserver, false);
}

// Answers from the history, which is attached only to fetch, delete and install jobs.
TJobInfo CChartfixEngine::GetJobInfo(int32_t aJobHandle)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixEngine::GetJobInfo(aJobHandle=%d)", aJobHandle));
    return iJobHistory->GetJobInfo(aJobHandle);
}

std::vector<int32_t> CChartfixEngine::GetJobList(TMaskJobState aMaskJobState)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixEngine::GetJobList(aMaskJobState=%d)", aMaskJobState));
    return iJobHistory->GetJobHandleList(aMaskJobState);
}

void CChartfixEngine::GetUpdatePackageInfo(int32_t aUpdateId,
                                           const boost::shared_ptr<IJobObserver>& aObserver)
{
    AddJob(iJobFactory->CreateGetUpdatePackageInfoJob(aUpdateId), aObserver, false);
}

// Guards the recursive delete in CleanUpDownloadLocation(): the folder must be non-empty and
// PathBelow must give a result for it against the disk location.
bool CChartfixEngine::IsRemovableDownloadLocation(const std::string& aFolder) const
{
    if (aFolder.empty())
        return false;
    return NFiles::PathBelow(iServices->GetConfigurationProvider().GetDiskLocation(), aFolder).has_value();
}

// Both checks come before any change, so a refused call leaves registry and folder as they were.
// Once past them the registry is emptied first; if the delete then fails, the method returns false
// with the updates already gone from the registry and perhaps some files removed.
bool CChartfixEngine::CleanUpDownloadLocation()
{
    ChartfixLog::LogInfo("CChartfixEngine::CleanUpDownloadLocation()");
    const std::string folder =
        iServices->GetConfigurationProvider().GetDownloadLocationUpdatePackagesRootPath();
    if (!IsRemovableDownloadLocation(folder)) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "Could not remove fetch directory at %s. It is not a folder of the stick.", folder.c_str()));
        return false;
    }
    // Deleting while the executor works could take files away from a fetch or install job.
    if (!iExecutor->IsIdle()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "Could not remove fetch directory at %s. Executor is working.", folder.c_str()));
        return false;
    }
    iServices->GetUpdateRegistry().RemoveAllUpdates();
    boost::system::error_code error;
    // The error_code overload reports a failure instead of throwing. A folder that does not exist
    // is no error, so a repeated cleanup still returns true.
    boost::filesystem::remove_all(folder, error);
    if (error) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("Could not remove fetch directory at %s (%s)",
                                                        folder.c_str(), error.message().c_str()));
        return false;
    }
    return true;
}

// This version comes from the general file parser and is unrelated to kVersionText, which is only
// logged.
std::string CChartfixEngine::GetVersion()
{
    return iServices->GetGeneralFileParser().GetVersion();
}

std::string CChartfixEngine::GetUniqueId()
{
    return iServices->GetGeneralFileParser().GetUniqueId();
}

int64_t CChartfixEngine::GetFreeMapSpace()
{
    return iServices->GetGeneralFileParser().GetFreeMapSpace();
}

int64_t CChartfixEngine::GetUsedMapSpace()
{
    return iServices->GetGeneralFileParser().GetUsedMapSpace();
}

int64_t CChartfixEngine::GetTempMapSpace()
{
    return iServices->GetGeneralFileParser().GetTempMapSpace();
}

// Repeats the parse done in the constructor and passes its result on, where the constructor only
// logs a warning.
bool CChartfixEngine::ParseGeneralJson()
{
    return iServices->GetGeneralFileParser().Parse();
}

// Makes one pass over the pending jobs. AddJob() queues and signals but executes nothing itself,
// so the host has to keep calling this for jobs to progress.
void CChartfixEngine::Run()
{
    iExecutor->ExecutePendingJobs();
}

bool CChartfixEngine::IsIdle()
{
    return iExecutor->IsIdle();
}

// Returns a default-constructed value, whatever the engine is doing.
TRunnerInfo CChartfixEngine::GetRunnerInfo()
{
    return TRunnerInfo();
}

void CChartfixEngine::AddUpdateSource(const std::string& aUri)
{
    ChartfixLog::LogInfo("CChartfixEngine::AddUpdateSource()");
    iServices->GetSourceRegistry().AddSource(aUri);
}

// Returns copies of the URIs in the registry's order, so later changes to the sources do not
// affect the list.
std::vector<std::string> CChartfixEngine::GetUpdateSources()
{
    ChartfixLog::LogInfo("CChartfixEngine::GetUpdateSources()");
    std::vector<std::string> uris;
    for (const auto& source : iServices->GetSourceRegistry().GetSources())
        uris.push_back(source->GetUri());
    return uris;
}

// Also empties the update registry, so updates found earlier have to be looked up again after new
// sources are added.
void CChartfixEngine::ClearUpdateSources()
{
    ChartfixLog::LogInfo("CChartfixEngine::ClearUpdateSources()");
    iServices->GetUpdateRegistry().RemoveAllUpdates();
    iServices->GetSourceRegistry().Clear();
}

} // namespace NChartfix
