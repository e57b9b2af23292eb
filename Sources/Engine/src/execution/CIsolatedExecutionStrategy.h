#pragma once

#include <Chartfix/IJobExecutionStrategy.h>

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <deque>
#include <set>

namespace NChartfix {

// Keeps installations apart from the catalog-type jobs (installed products, update catalog,
// package information, catalog trim) and runs them one at a time in the order they were added;
// fetch and delete-fetched jobs are never held back.
//
// OnJobAdded comes on the adding thread, everything else on the pumping thread: iMutex guards
// every member for each whole operation.
class CIsolatedExecutionStrategy : public IJobExecutionStrategy
{
public:
    enum TExecutableJobType : int32_t
    {
        EExecutableJobTypeDeleteFetched = 0,
        EExecutableJobTypeFetch = 1,
        EExecutableJobTypeInstall = 2,
        EExecutableJobTypeOther = 3,
    };

    CIsolatedExecutionStrategy();
    ~CIsolatedExecutionStrategy() override;

    bool CanExecuteJob(const TJob& aJob) const override;
    void OnJobAdded(const TJob& aJob) override;
    void OnExecutionStarted(const TJob& aJob) override;
    void OnJobStateChanged(const TJob& aJob, IExecutableJob::TExecutionState aOldState,
                           IExecutableJob::TExecutionState aNewState) override;
    void OnJobCompleted(const TJob& aJob) override;

    // From the job type the job reports (fetch, install, delete-fetched); any other job is Other.
    static TExecutableJobType GetExecutableJobType(const TJob& aJob);

private:
    mutable boost::mutex iMutex;
    TExecutableJobType iLastCompletedJobType;
    bool iInstallRunning;
    std::deque<int32_t> iInstallQueue;
    std::set<int32_t> iRunningOtherJobs;
};

} // namespace NChartfix
