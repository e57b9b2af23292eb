#pragma once

#include <Chartfix/TError.h>

#include <cstdint>

namespace NChartfixScheduler {

// One job a scheduled request added: its handle, the update it works on (-1 for a trim job) and,
// once it completed, its error.
struct TScheduledJob
{
    int32_t jobId = -1;
    int32_t packageId = -1;
    NChartfix::TError error = NChartfix::EErrorNone;
    bool finished = false;
};

} // namespace NChartfixScheduler
