#pragma once

#include <Chartfix/CJobInfo.h>
#include <Chartfix/Export.h>
#include <Chartfix/TError.h>
#include <Chartfix/TJobState.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace NChartfix {

class IJobObserver;

// One piece of work of the engine, as its client sees it. Every getter may be called from any
// thread and reads one consistent snapshot of the job.
class CHARTFIX_API IJob
{
public:
    virtual ~IJob();

    // Unique in the process, never reused; -1 names no job.
    virtual int32_t GetJobHandle() const = 0;
    // Finished (succeeded, failed or cancelled) as soon as the execution step has ended.
    virtual TJobState GetJobState() const = 0;
    // Percent; -1 until a progress was set.
    virtual int32_t GetProgress() const = 0;
    // The first error set on the job.
    virtual TError GetError() const = 0;
    virtual CJobInfo GetJobInfo() const = 0;
    // Each observer is kept once; attach before the job is added to an executor.
    virtual void AttachObserver(const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    virtual void DetachObserver(const boost::shared_ptr<IJobObserver>& aObserver) = 0;
};

} // namespace NChartfix
