#pragma once

#include <Chartfix/CJobExecutor.h>

#include <chrono>
#include <thread>

namespace ChartfixTest {

// Runs passes of the executor on the calling thread until the condition holds or a second has
// passed; answers the condition.
template <typename Condition> bool PumpUntil(NChartfix::CJobExecutor& aExecutor, Condition aCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!aCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        aExecutor.ExecutePendingJobs();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Pumps until the executor holds no job.
inline bool PumpUntilIdle(NChartfix::CJobExecutor& aExecutor)
{
    return PumpUntil(aExecutor, [&aExecutor] { return aExecutor.IsIdle(); });
}

} // namespace ChartfixTest
