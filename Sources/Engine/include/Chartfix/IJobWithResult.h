#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IJob.h>

namespace NChartfix {

// A job that hands back a value of type T once it has completed.
template <typename T> class CHARTFIX_API IJobWithResult
{
public:
    virtual ~IJobWithResult() = default;

    // A copy of the result.
    virtual T GetResult() const = 0;

    // The result of a job known to carry one of type T; std::bad_cast for any other job.
    static T GetResult(const IJob& aJob) { return dynamic_cast<const IJobWithResult<T>&>(aJob).GetResult(); }
};

} // namespace NChartfix
