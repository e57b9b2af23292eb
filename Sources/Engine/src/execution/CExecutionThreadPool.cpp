/*
 * Spreads jobs over a fixed set of execution threads without queueing any: a job goes to the first
 * thread that accepts it, or the caller has to offer it again later.
 */
#include "CExecutionThreadPool.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/make_shared.hpp>

namespace NChartfix {

CExecutionThreadPool::CExecutionThreadPool(int32_t aNumberOfThreads) : iNumberOfThreads(aNumberOfThreads)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("Creating and starting %d execution threads.", iNumberOfThreads));
    for (int32_t i = 0; i < iNumberOfThreads; ++i) {
        iThreads.push_back(boost::make_shared<CExecutionThread>());
        iThreads.back()->Start();
    }
}

CExecutionThreadPool::~CExecutionThreadPool()
{
    Stop();
}

bool CExecutionThreadPool::Execute(const CExecutionThread::TJob& aJob)
{
    for (const auto& thread : iThreads) {
        if (thread->Execute(aJob))
            return true;
    }
    return false;
}

bool CExecutionThreadPool::AreRunning()
{
    for (const auto& thread : iThreads) {
        if (!thread->IsRunning(0))
            return false;
    }
    return true;
}

void CExecutionThreadPool::Stop()
{
    // An emptied list marks the pool as stopped, so the destructor does nothing after an explicit
    // Stop.
    if (iThreads.empty())
        return;
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Stopping %d execution thread(s).", iNumberOfThreads));
    // Every thread is asked before the first is joined, so their last steps wind down side by side
    // instead of one after another.
    for (const auto& thread : iThreads)
        thread->RequestStop();
    for (const auto& thread : iThreads)
        thread->Join();
    iThreads.clear();
}

} // namespace NChartfix
