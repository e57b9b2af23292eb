#pragma once

#include "CExecutionThread.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace NChartfix {

// The engine's execution threads (one in this system), started at construction and stopped and
// joined at destruction. Called from the pumping thread only.
class CExecutionThreadPool
{
public:
    explicit CExecutionThreadPool(int32_t aNumberOfThreads);
    CExecutionThreadPool(const CExecutionThreadPool&) = delete;
    CExecutionThreadPool& operator=(const CExecutionThreadPool&) = delete;
    ~CExecutionThreadPool();

    // Offers the job to each thread in turn; false when none is free.
    bool Execute(const CExecutionThread::TJob& aJob);
    bool AreRunning();
    // Asks every thread to stop, then waits for each.
    void Stop();

private:
    int32_t iNumberOfThreads;
    std::vector<boost::shared_ptr<CExecutionThread>> iThreads;
};

} // namespace NChartfix
