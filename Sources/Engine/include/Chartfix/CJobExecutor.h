#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IExecutableJob.h>
#include <Chartfix/IJob.h>
#include <Chartfix/IJobExecutionStrategy.h>
#include <Chartfix/TError.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

namespace NChartfix {

class CExecutionThreadPool;

// Keeps the engine's pending jobs and advances each by one step per pass (ExecutePendingJobs),
// asking the strategy first. A job's execution step goes to the execution threads; every other
// step, and every notice, runs on the thread that makes the pass.
//
// Threads: AddNewJob and CancelJob from any thread; passes from the pumping thread, one at a time
// (a pass asked for while another runs returns at once). iMutex guards the pending list only and
// is never held while a job, the strategy or the threads are called. The destructor stops and
// joins the execution threads.
class CHARTFIX_API CJobExecutor
{
public:
    // The strategy must outlive the executor.
    CJobExecutor(IJobExecutionStrategy& aStrategy, int32_t aNumberOfThreads);
    CJobExecutor(const CJobExecutor&) = delete;
    CJobExecutor& operator=(const CJobExecutor&) = delete;
    virtual ~CJobExecutor();

    // Announces the job (the strategy's OnJobAdded, then the observers' OnAdded, both on the calling
    // thread), then makes it visible to the passes. An empty reference or a job that is not
    // executable is ignored.
    virtual void AddNewJob(const boost::shared_ptr<IJob>& aJob);
    // Cancels the pending job with the handle (recording the error unless it is EErrorNone);
    // false when no pending job has it.
    virtual bool CancelJob(int32_t aJobHandle, TError aError);
    virtual void CancelAllJobs();
    // Cancels every pending job and, from now on, every job as it is added (it is still announced
    // and completes, cancelled, in a later pass): the executor is being shut down, and whatever a
    // completing job's observers ask for must not start.
    virtual void Shutdown();
    // One pass.
    virtual void ExecutePendingJobs();
    virtual bool IsIdle() const;
    // Every execution thread is alive.
    virtual bool AreRunning();
    virtual int32_t GetNumberOfPendingJobs() const;

private:
    using TJob = boost::shared_ptr<IExecutableJob>;
    using TPendingList = std::list<TJob>;

    // One job's step of a pass; true when the job has completed.
    bool Step(const TJob& aJob);

    IJobExecutionStrategy& iStrategy;
    std::unique_ptr<CExecutionThreadPool> iPool;
    mutable boost::mutex iMutex;
    TPendingList iPendingJobs;
    bool iShuttingDown;
    std::atomic<bool> iPassRunning;
};

} // namespace NChartfix
