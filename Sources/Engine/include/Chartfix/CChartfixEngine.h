#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfix.h>
#include <Chartfix/IChartfixRunner.h>
#include <Chartfix/IChartfixSources.h>

#include <boost/shared_ptr.hpp>

#include <memory>

namespace NChartfix {

class CIsolatedExecutionStrategy;
class CJobExecutor;
class CJobFactory;
class CJobHistory;
class CQuotaCheckerStrategy;
class IChartfixServiceProvider;
class IEngineActivityObserver;
class IJob;

// The engine of one stick: turns each request into a job, records the fetch, delete-fetched and
// install jobs in its job history, and runs them through its executor (one execution thread,
// installations kept apart from catalog work, jobs that would not fit on the stick refused). Made
// by the engine factory; owned by the engine module.
//
// Destruction cancels every pending job, and every job added while it runs, and pumps the
// executor on the destroying thread (a short sleep between passes) until each has completed and
// its observers were told; then the execution thread is joined. The client stops pumping first.
//
// Threads: see IChartfix, IChartfixRunner and IChartfixSources. The executor and the job history
// lock themselves; the engine holds no lock of its own.
class CHARTFIX_API CChartfixEngine : public IChartfix, public IChartfixRunner, public IChartfixSources
{
public:
    // The activity observer must outlive the engine.
    CChartfixEngine(std::unique_ptr<IChartfixServiceProvider> aServices,
                    IEngineActivityObserver& aActivityObserver, bool aCopyCatalogs);
    CChartfixEngine(const CChartfixEngine&) = delete;
    CChartfixEngine& operator=(const CChartfixEngine&) = delete;
    ~CChartfixEngine() override;

    void GetUpdateCatalog(const CProductRegions& aSelectionCriteria, TUpdateCatalogType aCatalogType,
                          TVersionsToInclude aVersionsToInclude,
                          const boost::shared_ptr<IJobObserver>& aObserver,
                          TPreferredUpdateType aPreferredUpdateType) override;
    void GetUpdateCatalog(TUpdateCatalogType aCatalogType, TVersionsToInclude aVersionsToInclude,
                          const boost::shared_ptr<IJobObserver>& aObserver,
                          TPreferredUpdateType aPreferredUpdateType) override;
    void GetInstalledProductsRegions(const boost::shared_ptr<IJobObserver>& aObserver) override;
    int32_t AddFetchJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) override;
    int32_t AddDeleteFetchedJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) override;
    int32_t AddInstallJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) override;
    bool CancelJob(int32_t aJobHandle) override;
    int32_t TrimCatalogs(const boost::shared_ptr<IJobObserver>& aObserver) override;
    TJobInfo GetJobInfo(int32_t aJobHandle) override;
    std::vector<int32_t> GetJobList(TMaskJobState aMaskJobState) override;
    void GetUpdatePackageInfo(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) override;
    bool CleanUpDownloadLocation() override;
    std::string GetVersion() override;
    std::string GetUniqueId() override;
    int64_t GetFreeMapSpace() override;
    int64_t GetUsedMapSpace() override;
    int64_t GetTempMapSpace() override;
    bool ParseGeneralJson() override;

    void Run() override;
    bool IsIdle() override;
    TRunnerInfo GetRunnerInfo() override;

    void AddUpdateSource(const std::string& aUri) override;
    std::vector<std::string> GetUpdateSources() override;
    void ClearUpdateSources() override;

private:
    // Attaches the observer (and, for the jobs the history records, the history), hands the job to
    // the executor and wakes the activity observer; the job's handle.
    int32_t AddJob(const boost::shared_ptr<IJob>& aJob, const boost::shared_ptr<IJobObserver>& aObserver,
                   bool aRecorded);
    // Whether the fetch folder may be removed: set, and strictly below the disk location.
    bool IsRemovableDownloadLocation(const std::string& aFolder) const;

    std::unique_ptr<IChartfixServiceProvider> iServices;
    IEngineActivityObserver& iActivityObserver;
    std::unique_ptr<CIsolatedExecutionStrategy> iIsolatedStrategy;
    std::unique_ptr<CQuotaCheckerStrategy> iQuotaStrategy;
    std::unique_ptr<CJobExecutor> iExecutor;
    std::unique_ptr<CJobFactory> iJobFactory;
    boost::shared_ptr<CJobHistory> iJobHistory;
    const bool iCopyCatalogs;
};

} // namespace NChartfix
