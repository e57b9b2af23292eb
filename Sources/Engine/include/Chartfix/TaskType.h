#pragma once

#include <cstdint>

namespace NChartfixScheduler {

// The kind of a scheduled map request.
enum TaskType : int32_t
{
    ETaskUpdate = 0,
    // Kept only in the scheduler's stash and replayed as a cancellation.
    ETaskCancel = 1,
    ETaskDelete = 2,
    ETaskRestore = 3,
};

} // namespace NChartfixScheduler
