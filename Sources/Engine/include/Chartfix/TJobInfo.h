#pragma once

#include <Chartfix/TError.h>
#include <Chartfix/TJobState.h>
#include <Chartfix/TJobType.h>

#include <cstdint>

namespace NChartfix {

// What the engine's job history keeps per job handle. An unknown handle gives a record with
// valid false and every other field 0.
struct TJobInfo
{
    TJobType jobType = EJobTypeFetch;
    int32_t updateId = 0;
    TJobState jobState = EJobStatePending;
    TError error = EErrorNone;
    bool valid = false;
};

} // namespace NChartfix
