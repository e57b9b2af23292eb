#include <Chartfix/CJobExecutor.h>
#include <Chartfix/ChartfixLog.h>

#include "CExecutionThreadPool.h"

#include <boost/thread/lock_guard.hpp>

namespace NChartfix {

IJobExecutionStrategy::~IJobExecutionStrategy() = default;

namespace {

// Marks a pass as running for its lifetime; a second pass finds the mark and leaves at once.
class CPassGuard
{
public:
    explicit CPassGuard(std::atomic<bool>& aRunning) : iRunning(aRunning)
    {
        bool expected = false;
        iOwner = iRunning.compare_exchange_strong(expected, true);
    }
    CPassGuard(const CPassGuard&) = delete;
    CPassGuard& operator=(const CPassGuard&) = delete;
    ~CPassGuard()
    {
        if (iOwner)
            iRunning = false;
    }
    bool Owner() const { return iOwner; }

private:
    std::atomic<bool>& iRunning;
    bool iOwner;
};

} // namespace

CJobExecutor::CJobExecutor(IJobExecutionStrategy& aStrategy, int32_t aNumberOfThreads)
    : iStrategy(aStrategy), iPool(std::make_unique<CExecutionThreadPool>(aNumberOfThreads)),
      iShuttingDown(false), iPassRunning(false)
{
    ChartfixLog::LogInfo("CJobExecutor::CJobExecutor()");
}

CJobExecutor::~CJobExecutor()
{
    ChartfixLog::LogInfo("CJobExecutor::~CJobExecutor()");
    iPool.reset();
}

void CJobExecutor::AddNewJob(const boost::shared_ptr<IJob>& aJob)
{
    if (!aJob)
        return;
    const TJob job = boost::dynamic_pointer_cast<IExecutableJob>(aJob);
    if (!job) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "CJobExecutor::AddNewJob: job with handle %d cannot be executed", aJob->GetJobHandle()));
        return;
    }
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Adding new job with handle: %d", job->GetJobHandle()));
    // Announced before any pass can see it: a job never starts or completes before it was added.
    iStrategy.OnJobAdded(job);
    job->RaiseJobAdded();
    boost::lock_guard<boost::mutex> lock(iMutex);
    // Under the lock that Shutdown takes: no job slips in uncancelled.
    if (iShuttingDown)
        job->Cancel();
    iPendingJobs.push_back(job);
}

bool CJobExecutor::CancelJob(int32_t aJobHandle, TError aError)
{
    TJob job;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        for (const TJob& pending : iPendingJobs) {
            if (pending->GetJobHandle() == aJobHandle) {
                job = pending;
                break;
            }
        }
    }
    if (!job)
        return false;
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Cancelling job with handle: %d, state %d, error %d",
                                                   aJobHandle, static_cast<int>(job->GetExecutionState()),
                                                   static_cast<int>(job->GetError())));
    if (aError != EErrorNone)
        job->Cancel(aError);
    else
        job->Cancel();
    return true;
}

void CJobExecutor::CancelAllJobs()
{
    TPendingList jobs;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        jobs = iPendingJobs;
    }
    for (const TJob& job : jobs)
        job->Cancel();
}

void CJobExecutor::Shutdown()
{
    ChartfixLog::LogInfo("CJobExecutor::Shutdown()");
    boost::lock_guard<boost::mutex> lock(iMutex);
    iShuttingDown = true;
    for (const TJob& job : iPendingJobs)
        job->Cancel();
}

void CJobExecutor::ExecutePendingJobs()
{
    const CPassGuard guard(iPassRunning);
    if (!guard.Owner()) {
        ChartfixLog::LogWarning("CJobExecutor::ExecutePendingJobs: another pass is running");
        return;
    }
    TPendingList::iterator entry;
    TJob job;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        entry = iPendingJobs.begin();
        if (entry == iPendingJobs.end())
            return;
        job = *entry;
    }
    // Only the pass removes entries and others only append, so the iterator stays valid while the
    // lock is released; jobs appended during the pass are visited in it.
    for (;;) {
        const bool finished = Step(job);
        boost::lock_guard<boost::mutex> lock(iMutex);
        entry = finished ? iPendingJobs.erase(entry) : std::next(entry);
        if (entry == iPendingJobs.end())
            return;
        job = *entry;
    }
}

bool CJobExecutor::Step(const TJob& aJob)
{
    if (iStrategy.CanExecuteJob(aJob)) {
        const IExecutableJob::TExecutionState oldState = aJob->GetExecutionState();
        if (oldState == IExecutableJob::EExecutionStateInitial)
            iStrategy.OnExecutionStarted(aJob);
        if (oldState != IExecutableJob::EExecutionStatePrepared) {
            aJob->Execute();
        } else if (!aJob->IsMultithreadedExecutionTriggered()) {
            // Once handed over, the execution thread owns the job until its execution step has
            // ended. Before that, a job with an error goes straight to Finalize here, and any
            // other is offered to the threads (a busy thread refuses it until a later pass).
            if (aJob->GetError() != EErrorNone)
                aJob->Execute();
            else
                iPool->Execute(aJob);
        }
        const IExecutableJob::TExecutionState newState = aJob->GetExecutionState();
        if (newState != oldState)
            iStrategy.OnJobStateChanged(aJob, oldState, newState);
    }
    if (aJob->GetExecutionState() != IExecutableJob::EExecutionStateFinished)
        return false;
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "Finished executing of job with handle: %d, state: %d, error %d", aJob->GetJobHandle(),
        static_cast<int>(IExecutableJob::EExecutionStateFinished), static_cast<int>(aJob->GetError())));
    iStrategy.OnJobCompleted(aJob);
    return true;
}

bool CJobExecutor::IsIdle() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iPendingJobs.empty();
}

bool CJobExecutor::AreRunning()
{
    return iPool->AreRunning();
}

int32_t CJobExecutor::GetNumberOfPendingJobs() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return static_cast<int32_t>(iPendingJobs.size());
}

} // namespace NChartfix
