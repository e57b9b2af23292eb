#pragma once

#include <Chartfix/CJobExecutor.h>

#include <chrono>
#include <thread>

namespace ChartfixTest {

// Runs passes of the executor on the calling thread until the condition holds or the time (a
// second unless told) has passed; answers the condition.
template <typename Condition>
bool PumpUntil(NChartfix::CJobExecutor& aExecutor, Condition aCondition,
               std::chrono::milliseconds aLimit = std::chrono::seconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + aLimit;
    while (!aCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        aExecutor.ExecutePendingJobs();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Pumps until the executor holds no job.
inline bool PumpUntilIdle(NChartfix::CJobExecutor& aExecutor,
                          std::chrono::milliseconds aLimit = std::chrono::seconds(1))
{
    return PumpUntil(
        aExecutor, [&aExecutor] { return aExecutor.IsIdle(); }, aLimit);
}

} // namespace ChartfixTest
