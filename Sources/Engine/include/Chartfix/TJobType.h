#pragma once

#include <cstdint>

namespace NChartfix {

// The kinds of job that work on one registered update and are recorded in the job history.
enum TJobType : int32_t
{
    EJobTypeFetch = 0,
    EJobTypeInstall = 1,
    EJobTypeDeleteFetched = 2,
};

} // namespace NChartfix
