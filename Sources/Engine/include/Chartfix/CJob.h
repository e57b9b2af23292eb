#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IExecutableJob.h>
#include <Chartfix/IJobObserver.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

namespace NChartfix {

// The common base of the engine's jobs: the state machine, the first error, progress, the
// cancelled flag and the observers. A concrete job supplies DoExecute and, when it needs them,
// Prepare and Finalize.
//
// One step per Execute (pumping thread): the started notice and Prepare; then the execution step
// (DoExecute, normally on the execution thread through ExecuteOnExecutionThread); then Finalize
// and the completed notice. A job that was cancelled or got an error before its execution step
// skips DoExecute; one cancelled before Prepare skips Prepare and Finalize too. Whatever a step
// throws becomes EErrorUnexpected; a throw from Finalize still completes the job, once.
//
// iMutex guards the execution state, error, progress and flags; it is never held while a step or
// an observer runs. iObserversMutex guards the observer set, which notices copy before they call
// out. Prepare and Finalize run on the pumping thread, DoExecute on whichever thread runs the
// execution step.
class CHARTFIX_API CJob : public IExecutableJob
{
public:
    CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;
    ~CJob() override;

    int32_t GetJobHandle() const override;
    TJobState GetJobState() const override;
    int32_t GetProgress() const override;
    TError GetError() const override;
    CJobInfo GetJobInfo() const override;
    void AttachObserver(const boost::shared_ptr<IJobObserver>& aObserver) override;
    void DetachObserver(const boost::shared_ptr<IJobObserver>& aObserver) override;

    void RaiseJobAdded() const override;
    void Execute() override;
    bool IsMultithreadedExecutionTriggered() const override;
    void TriggerMultithreadedExecution() override;
    TExecutionState GetExecutionState() const override;
    void Cancel(TError aError) override;
    void Cancel() override;
    int64_t GetFreedDiskSpaceInBytes() const override;
    int64_t GetRequiredDiskSpaceInBytes() const override;
    bool CanOccupyOrFreeDiskSpace() const override;
    void ExecuteOnExecutionThread() override;

protected:
    virtual void Prepare();
    virtual void DoExecute() = 0;
    virtual void Finalize();
    virtual bool IsError() const;
    virtual bool IsCancelled() const;
    // Ignored for EErrorNone and when the job already has an error. A non-empty text is logged.
    virtual void SetError(TError aError, const std::string& aText);
    virtual void SetProgress(int32_t aPercent);
    virtual void LogError(const std::string& aText) const;
    virtual State GetInternalState() const;

private:
    using TObservers = std::set<boost::shared_ptr<IJobObserver>>;

    void SetExecutionState(TExecutionState aState);
    // Records the error (when none is recorded yet) and moves to the state, in one step.
    void SetErrorAndState(TError aError, const std::string& aText, TExecutionState aState);
    // The execution step from the prepared state, on whichever thread runs it.
    void RunExecutionStep();
    void HandleStepException();
    TObservers CopyObservers() const;
    void RaiseOnStarted();
    void RaiseOnProgress();
    void RaiseOnCompleted();
    void Report();
    std::string CancelledText(const char* aBeforeWhat) const;

    static std::atomic<int32_t> sJobHandle;

    const int32_t iJobHandle;
    mutable boost::mutex iMutex;
    TExecutionState iExecutionState;
    TError iError;
    int32_t iProgress;
    bool iMultithreadedExecutionTriggered;
    bool iProgressChanged;
    bool iCancelled;
    mutable boost::mutex iObserversMutex;
    TObservers iObservers;
};

} // namespace NChartfix
