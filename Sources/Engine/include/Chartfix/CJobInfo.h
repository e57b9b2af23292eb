#pragma once

#include <Chartfix/TError.h>
#include <Chartfix/TJobState.h>
#include <Chartfix/TJobType.h>

#include <boost/optional.hpp>

#include <cstdint>

namespace NChartfix {

// What a job reports about itself. The type and update id are set only by the jobs that work on
// one registered update (fetch, install, delete-fetched).
struct CJobInfo
{
    int32_t jobHandle = 0;
    TJobState jobState = EJobStatePending;
    TError error = EErrorNone;
    boost::optional<TJobType> jobType;
    boost::optional<int32_t> updateId;
};

} // namespace NChartfix
