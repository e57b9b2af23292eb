/*
 * Decides whether a job may take its next step, based on what is queued and what is running.
 * OnJobAdded puts installations in a queue, OnExecutionStarted marks installations and catalog
 * jobs as running, and OnJobCompleted takes those marks away. CanExecuteJob only reads this state,
 * so its answers depend on all three being called for each job in that order.
 */
#include "CIsolatedExecutionStrategy.h"

#include <boost/thread/lock_guard.hpp>

#include <algorithm>

namespace NChartfix {

CIsolatedExecutionStrategy::CIsolatedExecutionStrategy()
    : iLastCompletedJobType(EExecutableJobTypeOther), iInstallRunning(false)
{}

CIsolatedExecutionStrategy::~CIsolatedExecutionStrategy() = default;

CIsolatedExecutionStrategy::TExecutableJobType
CIsolatedExecutionStrategy::GetExecutableJobType(const TJob& aJob)
{
    const CJobInfo info = aJob->GetJobInfo();
    // A job that reports no type is treated as Other and so is kept apart from installations.
    if (!info.jobType)
        return EExecutableJobTypeOther;
    switch (*info.jobType) {
    case EJobTypeFetch:
        return EExecutableJobTypeFetch;
    case EJobTypeInstall:
        return EExecutableJobTypeInstall;
    case EJobTypeDeleteFetched:
        return EExecutableJobTypeDeleteFetched;
    }
    return EExecutableJobTypeOther;
}

bool CIsolatedExecutionStrategy::CanExecuteJob(const TJob& aJob) const
{
    const TExecutableJobType type = GetExecutableJobType(aJob);
    boost::lock_guard<boost::mutex> lock(iMutex);
    switch (type) {
    case EExecutableJobTypeInstall:
        // With handles 5 and 8 queued and no catalog job running, 5 may step and 8 is refused
        // until OnJobCompleted removes 5. The running installation is itself the head, so
        // iInstallRunning needs no test here.
        return iRunningOtherJobs.empty() && !iInstallQueue.empty() &&
               iInstallQueue.front() == aJob->GetJobHandle();
    case EExecutableJobTypeOther:
        if (iInstallRunning)
            return false;
        return iLastCompletedJobType != EExecutableJobTypeInstall || iInstallQueue.empty();
    default:
        return true;
    }
}

void CIsolatedExecutionStrategy::OnJobAdded(const TJob& aJob)
{
    if (GetExecutableJobType(aJob) != EExecutableJobTypeInstall)
        return;
    boost::lock_guard<boost::mutex> lock(iMutex);
    // The place in the queue is fixed on adding, before the job can take a step.
    iInstallQueue.push_back(aJob->GetJobHandle());
}

void CIsolatedExecutionStrategy::OnExecutionStarted(const TJob& aJob)
{
    const TExecutableJobType type = GetExecutableJobType(aJob);
    boost::lock_guard<boost::mutex> lock(iMutex);
    if (type == EExecutableJobTypeInstall)
        iInstallRunning = true;
    else if (type == EExecutableJobTypeOther)
        iRunningOtherJobs.insert(aJob->GetJobHandle());
}

void CIsolatedExecutionStrategy::OnJobStateChanged(const TJob&, IExecutableJob::TExecutionState,
                                                   IExecutableJob::TExecutionState)
{}

void CIsolatedExecutionStrategy::OnJobCompleted(const TJob& aJob)
{
    const TExecutableJobType type = GetExecutableJobType(aJob);
    const int32_t handle = aJob->GetJobHandle();
    boost::lock_guard<boost::mutex> lock(iMutex);
    iLastCompletedJobType = type;
    if (type == EExecutableJobTypeInstall) {
        // The head of the queue, as only the head may step.
        const auto queued = std::find(iInstallQueue.begin(), iInstallQueue.end(), handle);
        // Erasing end() would be undefined, so a handle that is not queued is passed over.
        if (queued != iInstallQueue.end())
            iInstallQueue.erase(queued);
        iInstallRunning = false;
    } else if (type == EExecutableJobTypeOther) {
        // Erasing by value does nothing for a job that completes without having been marked as
        // started.
        iRunningOtherJobs.erase(handle);
    }
}

} // namespace NChartfix
