/*
 * Runs job steps on a thread of its own, taking them through a single slot, iCurrentJob. Execute
 * fills the slot and wakes Run, which performs the step without holding iMutex and then empties
 * the slot. RequestStop wakes the same wait, so iWorkAvailable stands for either a job or a stop.
 */
#include "CExecutionThread.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>

#include <chrono>
#include <thread>

namespace NChartfix {

CExecutionThread::CExecutionThread() : iStopRequested(false), iRunning(false), iWorkAvailable(false) {}

CExecutionThread::~CExecutionThread()
{
    Stop();
}

void CExecutionThread::Start()
{
    iThread = boost::thread([this] { Run(); });
}

bool CExecutionThread::Execute(const TJob& aJob)
{
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        // The slot stays filled until the step has returned, so a second job is refused while the
        // first is running, not only while it waits.
        if (iCurrentJob || iStopRequested)
            return false;
        iCurrentJob = aJob;
        // Marked before the thread can see it: from here on no pass runs this job's execution step.
        aJob->TriggerMultithreadedExecution();
        iWorkAvailable = true;
    }
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Executing job with handle %d within execution thread.",
                                                   aJob->GetJobHandle()));
    iWakeUp.notify_one();
    return true;
}

void CExecutionThread::RequestStop()
{
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        iStopRequested = true;
        iRunning = false;
        iWorkAvailable = true;
    }
    iWakeUp.notify_one();
}

void CExecutionThread::Join()
{
    // Makes Join harmless when the thread was never started or has already been joined.
    if (iThread.joinable())
        iThread.join();
}

void CExecutionThread::Stop()
{
    RequestStop();
    Join();
}

bool CExecutionThread::IsRunning(int32_t aMilliseconds)
{
    // Sleeps before locking, so the thread can take iMutex and set iRunning meanwhile.
    if (aMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iRunning;
}

void CExecutionThread::Run()
{
    for (;;) {
        TJob job;
        {
            boost::unique_lock<boost::mutex> lock(iMutex);
            // A stop requested during a step has already cleared iRunning, and this pass must not
            // set it again.
            if (!iStopRequested)
                iRunning = true;
            // The flag is tested under the lock, so a notification sent before the wait began is
            // not lost and a spurious wake-up goes back to waiting.
            iWakeUp.wait(lock, [this] { return iWorkAvailable; });
            iWorkAvailable = false;
            if (iStopRequested)
                return;
            job = iCurrentJob;
        }
        if (job) {
            ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
                "Running execution step on job with handle %d (%d).", job->GetJobHandle(), 0));
            try {
                job->ExecuteOnExecutionThread();
            } catch (...) {
                // A job never throws out of its step; nothing may end this thread either.
            }
        }
        TJob done;
        {
            boost::lock_guard<boost::mutex> lock(iMutex);
            done.swap(iCurrentJob);
        }
        // The references are dropped here, outside the lock.
    }
}

} // namespace NChartfix
