/*
 * Drives a job through its states Initial, Prepared, Executing, Executed and Finished, normally
 * one step per Execute call, and tells its observers on the way. The pumping thread calls Execute
 * repeatedly, while DoExecute may run there or, once triggered, through ExecuteOnExecutionThread.
 * iMutex guards state, error, progress and flags, iObserversMutex the observer set; neither is
 * held while a step or an observer runs. The first error wins, and together with the state it
 * decides what GetJobState shows outside.
 */
#include <Chartfix/CJob.h>
#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>

namespace NChartfix {

IJob::~IJob() = default;
IExecutableJob::~IExecutableJob() = default;
IJobObserver::~IJobObserver() = default;

namespace {

const char* const kUnknownException = "CJob::Execute threw unknown exception";

// Initial and Prepared both show as pending, even with an error already stored; the error counts
// once the execution step is over. Executed and Finished look alike here, so a job can show as
// succeeded before Finalize has run.
TJobState OutsideState(IExecutableJob::TExecutionState aState, TError aError)
{
    switch (aState) {
    case IExecutableJob::EExecutionStateExecuting:
        return EJobStateRunning;
    case IExecutableJob::EExecutionStateExecuted:
    case IExecutableJob::EExecutionStateFinished:
        if (aError == EErrorNone)
            return EJobStateSucceeded;
        return aError == EErrorJobCancelled ? EJobStateCancelled : EJobStateFailed;
    default:
        return EJobStatePending;
    }
}

// Calls one notice on every observer; a failing observer is logged and skipped.
template <typename Observers, typename Notice>
void NotifyEach(const Observers& aObservers, Notice aNotice, const char* aFailure)
{
    for (const auto& observer : aObservers) {
        try {
            aNotice(*observer);
        } catch (...) {
            ChartfixLog::LogError(aFailure);
        }
    }
}

// The line for an error a job has just taken; an empty text says nothing.
void LogErrorSet(TError aError, const std::string& aText)
{
    if (!aText.empty())
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Setting error %d=%s: %s", static_cast<int>(aError),
                                                       ToString(aError).c_str(), aText.c_str()));
}

} // namespace

std::atomic<int32_t> CJob::sJobHandle{0};

// The pre-increment gives the first job handle 1, and the atomic keeps jobs constructed on
// different threads from sharing one. Progress starts at -1 so that a first SetProgress(0) counts
// as a change and is reported.
CJob::CJob()
    : iJobHandle(++sJobHandle), iExecutionState(EExecutionStateInitial), iError(EErrorNone), iProgress(-1),
      iMultithreadedExecutionTriggered(false), iProgressChanged(false), iCancelled(false)
{}

CJob::~CJob() = default;

int32_t CJob::GetJobHandle() const
{
    return iJobHandle;
}

TJobState CJob::GetJobState() const
{
    // One snapshot under one lock; reading state and error separately could pair an old error with
    // a new state.
    const State state = GetInternalState();
    return OutsideState(state.executionState, state.error);
}

int32_t CJob::GetProgress() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iProgress;
}

TError CJob::GetError() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iError;
}

CJobInfo CJob::GetJobInfo() const
{
    const State state = GetInternalState();
    CJobInfo info;
    info.jobHandle = iJobHandle;
    info.jobState = OutsideState(state.executionState, state.error);
    info.error = state.error;
    return info;
}

void CJob::AttachObserver(const boost::shared_ptr<IJobObserver>& aObserver)
{
    if (!aObserver)
        return;
    boost::lock_guard<boost::mutex> lock(iObserversMutex);
    iObservers.insert(aObserver);
}

void CJob::DetachObserver(const boost::shared_ptr<IJobObserver>& aObserver)
{
    boost::lock_guard<boost::mutex> lock(iObserversMutex);
    iObservers.erase(aObserver);
}

void CJob::RaiseJobAdded() const
{
    NotifyEach(
        CopyObservers(), [this](IJobObserver& aObserver) { aObserver.OnAdded(*this); },
        "Failure during OnAdded event handler of a JobObserver.");
}

// Without an execution thread a plain job takes three passes: the first runs Prepare, the second
// DoExecute, the third Finalize and the completed notice. With an error stored during Prepare the
// second pass goes straight to Finalize. The ordered comparisons here and in HandleStepException
// rely on the order in which TExecutionState declares its values.
void CJob::Execute()
{
    try {
        const State state = GetInternalState();
        if (state.executionState == EExecutionStatePrepared && state.multithreadedExecutionTriggered)
            return; // the execution thread owns the job until its execution step has ended
        if (state.error != EErrorNone && state.executionState <= EExecutionStatePrepared) {
            // An error set from outside before the execution step: straight on to Finalize.
            if (state.executionState == EExecutionStateInitial)
                RaiseOnStarted();
            SetExecutionState(EExecutionStateExecuted);
        }
        switch (GetExecutionState()) {
        case EExecutionStateInitial:
            RaiseOnStarted();
            if (IsCancelled()) {
                // Nothing has been prepared yet, so the job goes to Finished directly and Finalize
                // is not called.
                SetErrorAndState(EErrorJobCancelled, CancelledText("Prepare"), EExecutionStateFinished);
                RaiseOnCompleted();
            } else {
                Prepare();
                SetExecutionState(EExecutionStatePrepared);
            }
            break;
        case EExecutionStatePrepared:
            // Without the trigger DoExecute runs inside this call, so its progress is told on the
            // next pass, in the Executed case.
            RunExecutionStep();
            break;
        case EExecutionStateExecuting:
            Report();
            break;
        case EExecutionStateExecuted:
            // A progress set after the last pass saw the job executing (often its final 100 %)
            // is told before the job completes, so no observer misses it.
            RaiseOnProgress();
            Finalize();
            SetExecutionState(EExecutionStateFinished);
            RaiseOnCompleted();
            break;
        case EExecutionStateFinished:
            // The earlier notice emptied the observer set, so this one reaches observers attached
            // since then.
            RaiseOnCompleted();
            break;
        }
    } catch (...) {
        HandleStepException();
    }
}

void CJob::ExecuteOnExecutionThread()
{
    try {
        RunExecutionStep();
    } catch (...) {
        // Marked Executed and not Finished, so the pumping thread's next pass still runs Finalize
        // and tells the observers.
        SetErrorAndState(EErrorUnexpected, kUnknownException, EExecutionStateExecuted);
    }
}

void CJob::RunExecutionStep()
{
    bool run = false;
    bool cancelled = false;
    {
        // Check and change of state share one lock, so of two callers only one can take the job
        // from Prepared to Executing, and DoExecute runs once.
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (iExecutionState != EExecutionStatePrepared)
            return;
        if (iError != EErrorNone) {
            iExecutionState = EExecutionStateExecuted;
        } else if (iCancelled) {
            cancelled = true;
        } else {
            iExecutionState = EExecutionStateExecuting;
            run = true;
        }
    }
    // Done after the lock is released, since SetErrorAndState takes iMutex itself and a
    // boost::mutex must not be locked twice by one thread.
    if (cancelled)
        SetErrorAndState(EErrorJobCancelled, CancelledText("DoExecute"), EExecutionStateExecuted);
    if (!run)
        return;
    DoExecute();
    SetExecutionState(EExecutionStateExecuted);
}

void CJob::HandleStepException()
{
    try {
        // A throw from Prepare or DoExecute lands here: Executed lets the next pass run Finalize,
        // so what Prepare had already done can be undone.
        if (GetExecutionState() < EExecutionStateExecuted) {
            SetErrorAndState(EErrorUnexpected, kUnknownException, EExecutionStateExecuted);
            return;
        }
        // Finalize (or the completed notice) threw: the job completes now, so no later pass runs
        // Finalize again, and its observers hear of it once.
        SetErrorAndState(EErrorUnexpected, kUnknownException, EExecutionStateFinished);
        RaiseOnCompleted();
    } catch (...) {
        // Nothing leaves a step.
    }
}

bool CJob::IsMultithreadedExecutionTriggered() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iMultithreadedExecutionTriggered;
}

void CJob::TriggerMultithreadedExecution()
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    iMultithreadedExecutionTriggered = true;
}

IExecutableJob::TExecutionState CJob::GetExecutionState() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iExecutionState;
}

void CJob::Cancel(TError aError)
{
    // Error first, flag second: a step that sees the flag and then sets EErrorJobCancelled finds
    // aError already stored and cannot replace it. With EErrorNone this is a plain cancel.
    SetError(aError, "External error found");
    Cancel();
}

void CJob::Cancel()
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    // Just a request: the flag is looked at before Prepare and before DoExecute, and a running
    // DoExecute has to ask IsCancelled itself.
    iCancelled = true;
}

int64_t CJob::GetFreedDiskSpaceInBytes() const
{
    return 0;
}

int64_t CJob::GetRequiredDiskSpaceInBytes() const
{
    return 0;
}

bool CJob::CanOccupyOrFreeDiskSpace() const
{
    return false;
}

void CJob::Prepare() {}

void CJob::Finalize() {}

bool CJob::IsError() const
{
    return GetError() != EErrorNone;
}

bool CJob::IsCancelled() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iCancelled;
}

void CJob::SetError(TError aError, const std::string& aText)
{
    if (aError == EErrorNone)
        return;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (iError != EErrorNone)
            return;
        iError = aError;
    }
    LogErrorSet(aError, aText);
}

void CJob::SetErrorAndState(TError aError, const std::string& aText, TExecutionState aState)
{
    bool stored = false;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (iError == EErrorNone && aError != EErrorNone) {
            iError = aError;
            stored = true;
        }
        // Set under the same lock as the error, so nobody sees Executed without it and takes the
        // job for succeeded. The state changes even when an earlier error is kept.
        iExecutionState = aState;
    }
    if (stored)
        LogErrorSet(aError, aText);
}

void CJob::SetProgress(int32_t aPercent)
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    // Values set between two passes overwrite each other: 10, 11 and 12 give one OnProgress, and
    // an observer that then asks GetProgress reads 12.
    if (aPercent == iProgress)
        return;
    iProgress = aPercent;
    iProgressChanged = true;
}

void CJob::LogError(const std::string& aText) const
{
    ChartfixLog::LogError(ChartfixLog::CreateLogMsg("Error occurred during job (handle = %d) execution: %s",
                                                    iJobHandle, aText.c_str()));
}

IExecutableJob::State CJob::GetInternalState() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    State state;
    state.executionState = iExecutionState;
    state.error = iError;
    state.progress = iProgress;
    state.multithreadedExecutionTriggered = iMultithreadedExecutionTriggered;
    state.progressChanged = iProgressChanged;
    return state;
}

void CJob::SetExecutionState(TExecutionState aState)
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    iExecutionState = aState;
}

CJob::TObservers CJob::CopyObservers() const
{
    // Observers are called on a copy without the lock, so they may attach or detach from within a
    // notice without deadlock. One detached meanwhile can still get the notice under way, and the
    // shared pointers in the copy keep it alive.
    boost::lock_guard<boost::mutex> lock(iObserversMutex);
    return iObservers;
}

void CJob::RaiseOnStarted()
{
    NotifyEach(
        CopyObservers(), [this](IJobObserver& aObserver) { aObserver.OnStarted(*this); },
        "Failure during OnStarted event handler of a JobObserver.");
}

void CJob::RaiseOnProgress()
{
    {
        // Taken and cleared together, so a value set while the observers run is told next pass.
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (!iProgressChanged)
            return;
        iProgressChanged = false;
    }
    NotifyEach(
        CopyObservers(), [this](IJobObserver& aObserver) { aObserver.OnProgress(*this); },
        "Failure during OnProgress event handler of a JobObserver.");
}

void CJob::RaiseOnCompleted()
{
    // The observers are taken out first: whoever raises the notice again tells nobody.
    TObservers observers;
    {
        boost::lock_guard<boost::mutex> lock(iObserversMutex);
        observers.swap(iObservers);
    }
    NotifyEach(
        observers, [this](IJobObserver& aObserver) { aObserver.OnCompleted(*this); },
        "Failure during OnCompleted event handler of a JobObserver.");
}

void CJob::Report()
{
    RaiseOnProgress();
}

std::string CJob::CancelledText(const char* aBeforeWhat) const
{
    return "Job " + std::to_string(iJobHandle) + " cancelled before " + aBeforeWhat + "() is invoked";
}

} // namespace NChartfix
