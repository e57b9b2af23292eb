#pragma once

#include <cstdint>

namespace NChartfix {

// The state of a job as seen from outside.
enum TJobState : int32_t
{
    EJobStatePending = 0,
    EJobStateRunning = 1,
    EJobStateSucceeded = 2,
    EJobStateFailed = 3,
    EJobStateCancelled = 4,
};

// A set of job states: bit (1 << state) for each state included.
using TMaskJobState = int32_t;

// The mask that holds exactly the given state.
inline constexpr TMaskJobState MaskOf(TJobState aState)
{
    return static_cast<TMaskJobState>(1) << aState;
}

} // namespace NChartfix
