#pragma once

#include <Chartfix/Export.h>

#include <cstdint>

namespace NChartfix {

// Kept for clients that read it; both values are 0.
struct TRunnerInfo
{
    int32_t first = 0;
    int32_t second = 0;
};

// The engine's pump: every call of Run advances each pending job by one step, on the calling
// thread (the library thread), where the job notices then arrive.
class CHARTFIX_API IChartfixRunner
{
public:
    virtual ~IChartfixRunner();

    virtual void Run() = 0;
    // No job is pending.
    virtual bool IsIdle() = 0;
    virtual TRunnerInfo GetRunnerInfo() = 0;
};

} // namespace NChartfix
