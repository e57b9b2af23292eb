#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IJob.h>
#include <Chartfix/TError.h>

#include <cstdint>

namespace NChartfix {

// A job as the executor drives it: one step per call, through the execution states below.
//
// Threads: Execute and the notices it raises run on the thread that pumps the engine;
// ExecuteOnExecutionThread runs the execution step on the engine's execution thread, which owns
// the job from the moment it accepted it (TriggerMultithreadedExecution) until that step has
// ended; RaiseJobAdded runs on the thread that adds the job; Cancel may come from any thread.
class CHARTFIX_API IExecutableJob : public IJob
{
public:
    enum TExecutionState : int32_t
    {
        // Created and added: the started notice and Prepare come next.
        EExecutionStateInitial = 0,
        // Prepared: the execution step comes next.
        EExecutionStatePrepared = 1,
        // The execution step runs; a pass only reports progress.
        EExecutionStateExecuting = 2,
        // The execution step is done, failed or skipped: Finalize and the completed notice come next.
        EExecutionStateExecuted = 3,
        // Completed; the observers have been released.
        EExecutionStateFinished = 4,
    };

    // A snapshot of the job's inner state, taken under its lock.
    struct State
    {
        TExecutionState executionState = EExecutionStateInitial;
        TError error = EErrorNone;
        int32_t progress = -1;
        bool multithreadedExecutionTriggered = false;
        bool progressChanged = false;
    };

    ~IExecutableJob() override;

    // Tells every observer that the job was added.
    virtual void RaiseJobAdded() const = 0;
    // Performs one step on the pumping thread. Never throws. Does nothing while the execution
    // thread owns the job's execution step.
    virtual void Execute() = 0;
    virtual bool IsMultithreadedExecutionTriggered() const = 0;
    // The execution thread has accepted the job: from now on only that thread runs its execution
    // step.
    virtual void TriggerMultithreadedExecution() = 0;
    virtual TExecutionState GetExecutionState() const = 0;
    // Records the error (the first error stays), then cancels.
    virtual void Cancel(TError aError) = 0;
    // Sets the cancelled flag; a running step notices it when it next looks.
    virtual void Cancel() = 0;
    virtual int64_t GetFreedDiskSpaceInBytes() const = 0;
    virtual int64_t GetRequiredDiskSpaceInBytes() const = 0;
    virtual bool CanOccupyOrFreeDiskSpace() const = 0;
    // The execution step, on the execution thread: from the prepared state only, and never
    // Finalize or a notice. Never throws.
    virtual void ExecuteOnExecutionThread() = 0;
};

} // namespace NChartfix
