#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IExecutableJob.h>

#include <boost/shared_ptr.hpp>

namespace NChartfix {

// Decides which pending jobs may step, and learns of their life. OnJobAdded comes on the thread
// that adds the job, the others on the thread that pumps the engine: an implementation guards its
// own state.
class CHARTFIX_API IJobExecutionStrategy
{
public:
    using TJob = boost::shared_ptr<IExecutableJob>;

    virtual ~IJobExecutionStrategy();

    // May the job step in this pass.
    virtual bool CanExecuteJob(const TJob& aJob) const = 0;
    // The job is being added; it is not yet visible to a pass.
    virtual void OnJobAdded(const TJob& aJob) = 0;
    // The job is about to take its first step.
    virtual void OnExecutionStarted(const TJob& aJob) = 0;
    virtual void OnJobStateChanged(const TJob& aJob, IExecutableJob::TExecutionState aOldState,
                                   IExecutableJob::TExecutionState aNewState) = 0;
    // The job has completed and leaves the pending list.
    virtual void OnJobCompleted(const TJob& aJob) = 0;
};

} // namespace NChartfix
