#pragma once

#include <Chartfix/IChartfixRunner.h>

#include <chrono>
#include <thread>

namespace ChartfixTest {

// Pumps the engine (or module) on the calling thread until the condition holds or the time has
// passed; answers the condition.
template <typename Runner, typename Condition>
bool RunUntil(Runner& aRunner, Condition aCondition,
              std::chrono::milliseconds aLimit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + aLimit;
    while (!aCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        aRunner.Run();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace ChartfixTest
