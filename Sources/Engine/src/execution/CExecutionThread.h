#pragma once

#include <Chartfix/IExecutableJob.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>

namespace NChartfix {

// One execution thread: runs the execution step of one job at a time.
//
// Execute and Stop come from the pumping thread (Stop also from the destructor). iMutex guards
// the current job, the stop request, the running flag and the work-available flag; the thread
// waits on iWakeUp for work. A job is marked as handed over (TriggerMultithreadedExecution) before
// the thread can see it. Stop joins the thread, so the object always outlives it.
class CExecutionThread
{
public:
    using TJob = boost::shared_ptr<IExecutableJob>;

    CExecutionThread();
    CExecutionThread(const CExecutionThread&) = delete;
    CExecutionThread& operator=(const CExecutionThread&) = delete;
    ~CExecutionThread();

    void Start();
    // Takes the job when no job is current; false when busy or stopping.
    bool Execute(const TJob& aJob);
    // Asks the thread to leave its loop once a running step has returned.
    void RequestStop();
    // Waits until the thread has left its loop.
    void Join();
    void Stop();
    // Waits the given time (none for 0 or less), then answers whether the thread is alive.
    bool IsRunning(int32_t aMilliseconds);

private:
    void Run();

    boost::mutex iMutex;
    boost::condition_variable iWakeUp;
    TJob iCurrentJob;
    bool iStopRequested;
    bool iRunning;
    bool iWorkAvailable;
    boost::thread iThread;
};

} // namespace NChartfix
