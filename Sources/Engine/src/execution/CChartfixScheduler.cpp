/*
 * Runs map requests one at a time: the queue's head is the running one and the rest wait. Public
 * calls go through Enqueue or Cancel, and job events come back through OnProgress and OnCompleted;
 * when the head's task is finished, JobFinished removes it and ScheduleNext starts the following
 * one. Work done under the queue's lock only collects TReport records, which Locked hands to the
 * client afterwards. The stash is a separate list of fresh requests that can be replayed later.
 * The scheduler must be owned by a shared pointer, because requests hold it as their job observer.
 */
#include <Chartfix/CChartfixScheduler.h>

#include "CChartfixQueue.h"
#include "CChartfixRequest.h"
#include "CChartfixTask.h"

#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IChartfix.h>
#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IJob.h>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <exception>

namespace NChartfixScheduler {

using NChartfix::TError;
using NChartfix::TInstalledPackage;

// A report to the client, made once the lock is released.
struct CChartfixScheduler::TReport
{
    enum EKind
    {
        EProgress,
        EFinished,
        EFailed,
    };

    // The kind decides which of the remaining fields count: percent for EProgress, updateIds for
    // EFinished, error for EFailed.
    TReport(EKind aKind, const TInstalledPackage& aPackage, TaskType aTaskType)
        : kind(aKind), package(aPackage), taskType(aTaskType)
    {}

    EKind kind;
    TInstalledPackage package;
    TaskType taskType;
    int32_t percent = 0;
    std::vector<int32_t> updateIds;
    TError error = NChartfix::EErrorNone;
};

namespace {

// Call only inside a catch block: the exception's text for a log line.
std::string CaughtText()
{
    try {
        // Rethrows the exception being handled so that its type can be examined here. With none
        // active, this would end the program through std::terminate.
        throw;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown exception";
    }
}

void LogCaught(const char* aWhere)
{
    ChartfixLog::LogError(
        ChartfixLog::CreateLogMsg("CChartfixScheduler::%s: %s", aWhere, CaughtText().c_str()));
}

} // namespace

CChartfixScheduler::CChartfixScheduler(NChartfix::IChartfixObserver& aObserver)
    : iQueue(boost::make_shared<CChartfixQueue>()), iObserver(aObserver)
{
    ChartfixLog::LogInfo("CChartfixScheduler::CChartfixScheduler()");
}

// The copy shares the queue, and with it the lock, but gets its own engine pointer and stash.
// enable_shared_from_this is default-constructed, so the copy needs a shared pointer of its own
// before it can make requests.
CChartfixScheduler::CChartfixScheduler(const CChartfixScheduler& aOther)
    : NChartfix::IJobObserver(), boost::enable_shared_from_this<CChartfixScheduler>(), iQueue(aOther.iQueue),
      iObserver(aOther.iObserver)
{
    // Engine and stash are copied in the body and not in the initializer list because the lock has
    // to be held first.
    boost::lock_guard<boost::recursive_mutex> lock(iQueue->Mutex());
    iEngine = aOther.iEngine;
    iStash = aOther.iStash;
}

CChartfixScheduler::~CChartfixScheduler()
{
    ChartfixLog::LogInfo("CChartfixScheduler::~CChartfixScheduler()");
}

// Wraps one operation: work under the lock, log what it throws, then deliver. No exception from
// the work reaches the caller, so callers prepare a default answer beforehand.
template <typename Work> void CChartfixScheduler::Locked(const char* aOperation, Work aWork)
{
    TReports reports;
    try {
        // The lock's scope ends with the try block, so it is released before the catch block logs
        // and before Deliver calls the client. Reports collected before an exception are still
        // delivered.
        boost::lock_guard<boost::recursive_mutex> lock(iQueue->Mutex());
        aWork(reports);
    } catch (...) {
        LogCaught(aOperation);
    }
    Deliver(reports);
}

void CChartfixScheduler::Deliver(const TReports& aReports) const
{
    for (const TReport& report : aReports) {
        // The try sits inside the loop so that an observer throwing on one report does not cost
        // the client the remaining ones.
        try {
            switch (report.kind) {
            case TReport::EProgress:
                iObserver.OnTaskProgress(report.package, report.percent);
                break;
            case TReport::EFinished:
                iObserver.OnScheduledTaskFinished(report.package, report.updateIds, report.taskType);
                break;
            case TReport::EFailed:
                iObserver.OnScheduledTaskFailed(report.package, report.error, report.taskType);
                break;
            }
        } catch (...) {
            LogCaught("Deliver");
        }
    }
}

void CChartfixScheduler::SetChartfixEngine(const boost::shared_ptr<NChartfix::IChartfix>& aEngine)
{
    ChartfixLog::LogInfo("CChartfixScheduler::SetChartfixEngine()");
    boost::lock_guard<boost::recursive_mutex> lock(iQueue->Mutex());
    iEngine = aEngine;
}

void CChartfixScheduler::Shutdown()
{
    ChartfixLog::LogInfo("CChartfixScheduler::Shutdown()");
    // Released after the lock: a request may hold the last reference to an engine.
    std::vector<TRequest> dropped;
    boost::shared_ptr<NChartfix::IChartfix> engine;
    {
        boost::lock_guard<boost::recursive_mutex> lock(iQueue->Mutex());
        dropped = iQueue->TakeAll();
        // Copying the stash first keeps its requests alive past the clear() below, so they too are
        // destroyed after the lock is released.
        dropped.insert(dropped.end(), iStash.begin(), iStash.end());
        iStash.clear();
        // Leaves iEngine null, which makes Enqueue ignore later requests until SetChartfixEngine
        // is called again.
        engine.swap(iEngine);
    }
}

void CChartfixScheduler::UpdateMap(const TInstalledPackage& aPackage)
{
    Locked("UpdateMap", [&](TReports& aReports) {
        ChartfixLog::LogInfo("CChartfixScheduler::UpdateMap()");
        Enqueue(ETaskUpdate, aPackage, true, aReports);
    });
}

void CChartfixScheduler::DeleteMap(const TInstalledPackage& aPackage, bool aDeleteFetched)
{
    Locked("DeleteMap", [&](TReports& aReports) {
        ChartfixLog::LogInfo("CChartfixScheduler::DeleteMap()");
        Enqueue(ETaskDelete, aPackage, aDeleteFetched, aReports);
    });
}

void CChartfixScheduler::RestoreMap(const TInstalledPackage& aPackage)
{
    Locked("RestoreMap", [&](TReports& aReports) {
        ChartfixLog::LogInfo("CChartfixScheduler::RestoreMap()");
        Enqueue(ETaskRestore, aPackage, true, aReports);
    });
}

bool CChartfixScheduler::CancelUpdate(const TInstalledPackage& aPackage)
{
    // Stays false if the work throws, since Locked swallows the exception.
    bool answer = false;
    Locked("CancelUpdate", [&](TReports& aReports) { answer = Cancel(aPackage, aReports); });
    return answer;
}

bool CChartfixScheduler::IsEmpty() const
{
    boost::lock_guard<boost::recursive_mutex> lock(iQueue->Mutex());
    return iQueue->IsEmpty();
}

// Replaces the stash with the given package followed by the queue from tail to head, and empties
// the queue. With A, B, C queued and D given, the stash and the returned list are D, C, B, A.
std::vector<TInstalledPackage> CChartfixScheduler::CreateQueueStash(const TInstalledPackage& aPackage,
                                                                    TaskType aTaskType)
{
    std::vector<TInstalledPackage> packages;
    // Declared outside the work so that the old requests are released after the lock.
    std::vector<TRequest> dropped;
    Locked("CreateQueueStash", [&](TReports&) {
        dropped.swap(iStash);
        iStash.push_back(MakeRequest(aTaskType, aPackage));
        while (!iQueue->IsEmpty()) {
            const TRequest last = iQueue->TakeLast();
            dropped.push_back(last);
            // A new request is made because the queued one may already have recorded jobs; the
            // copy has none and so counts as not started.
            iStash.push_back(MakeRequest(last->GetTaskType(), last->Package()));
        }
        for (const TRequest& stashed : iStash)
            packages.push_back(stashed->Package());
    });
    return packages;
}

void CChartfixScheduler::RetryAllStashedMapRequests()
{
    Locked("RetryAllStashedMapRequests", [&](TReports& aReports) {
        std::vector<TRequest> stash;
        // Emptied before the replay, so each stashed request is tried once, whatever comes of it.
        // The replay runs in stash order under a single lock.
        stash.swap(iStash);
        for (const TRequest& stashed : stash) {
            switch (stashed->GetTaskType()) {
            case ETaskUpdate:
                Enqueue(ETaskUpdate, stashed->Package(), true, aReports);
                break;
            case ETaskCancel:
                // A cancellation is carried out at once and never enters the queue. It gets into
                // the stash as the task type given to CreateQueueStash.
                Cancel(stashed->Package(), aReports);
                break;
            case ETaskDelete:
                Enqueue(ETaskDelete, stashed->Package(), true, aReports);
                break;
            case ETaskRestore:
                Enqueue(ETaskRestore, stashed->Package(), true, aReports);
                break;
            }
        }
    });
}

void CChartfixScheduler::CancelAllStashedMapRequests()
{
    Locked("CancelAllStashedMapRequests", [&](TReports&) { iStash.clear(); });
}

void CChartfixScheduler::OnAdded(const NChartfix::IJob&)
{
    ChartfixLog::LogInfo("CChartfixScheduler::OnAdded()");
}

void CChartfixScheduler::OnStarted(const NChartfix::IJob&)
{
    ChartfixLog::LogInfo("CChartfixScheduler::OnStarted()");
}

void CChartfixScheduler::OnProgress(const NChartfix::IJob& aJob)
{
    Locked("OnProgress", [&](TReports& aReports) {
        ChartfixLog::LogInfo("CChartfixScheduler::OnProgress()");
        const int32_t handle = aJob.GetJobHandle();
        const TRequest request = iQueue->FindByJob(handle);
        if (!request)
            return;
        const auto task = request->GetTask();
        // Progress is reported for the update job alone; a trim or deletion job of the same
        // request stays silent.
        if (task->IsInProgress() && task->IsUpdateJob(handle)) {
            TReport report(TReport::EProgress, request->Package(), request->GetTaskType());
            report.percent = aJob.GetProgress();
            aReports.push_back(report);
        }
    });
}

void CChartfixScheduler::OnCompleted(const NChartfix::IJob& aJob)
{
    Locked("OnCompleted", [&](TReports& aReports) {
        ChartfixLog::LogInfo("CChartfixScheduler::OnCompleted()");
        JobFinished(aJob.GetJobHandle(), aJob.GetError(), aReports);
    });
}

// The request holds a strong reference to this scheduler, whose queue or stash in turn holds the
// request. That cycle lasts until the request leaves them, which Shutdown ensures by emptying
// both.
CChartfixScheduler::TRequest CChartfixScheduler::MakeRequest(TaskType aTaskType,
                                                             const TInstalledPackage& aPackage)
{
    // Throws boost::bad_weak_ptr for a scheduler that no shared pointer owns.
    const boost::shared_ptr<NChartfix::IJobObserver> self = shared_from_this();
    return boost::make_shared<CChartfixRequest>(iEngine, aTaskType, aPackage, self);
}

void CChartfixScheduler::Enqueue(TaskType aTaskType, const TInstalledPackage& aPackage, bool aDeleteFetched,
                                 TReports& aReports)
{
    if (!iEngine) {
        ChartfixLog::LogError("CChartfixScheduler: there is no engine; the request is ignored");
        return;
    }
    // Turned away before queueing, because Schedule would look up the update package. The client
    // hears of it as a failure with EErrorUpdateNotFound.
    if (aTaskType == ETaskUpdate && !aPackage.HasUpdatePackage()) {
        ChartfixLog::LogError("CChartfixScheduler::UpdateMap(): the package has no update package");
        TReport report(TReport::EFailed, aPackage, aTaskType);
        report.error = NChartfix::EErrorUpdateNotFound;
        aReports.push_back(report);
        return;
    }
    const TRequest request = MakeRequest(aTaskType, aPackage);
    if (aTaskType == ETaskDelete)
        request->SetDeleteFetched(aDeleteFetched);
    iQueue->Add(request);
    // Starts at once only if nothing else is queued. On an empty queue the size becomes 1 and the
    // request runs; with A running, adding B makes it 2, and B waits until JobFinished moves on.
    if (iQueue->Size() == 1 && iQueue->At(0) == request)
        ScheduleNext(aReports);
}

// True means no request for the package is left, or the running update accepted the cancellation;
// false means it was refused or a delete or restore is running.
bool CChartfixScheduler::Cancel(const TInstalledPackage& aPackage, TReports& aReports)
{
    ChartfixLog::LogInfo("CChartfixScheduler::CancelUpdate()");
    // Waiting requests go first and without a report, so whatever Find returns next has already
    // started.
    iQueue->RemoveNotStarted(aPackage);
    const TRequest request = iQueue->Find(aPackage);
    if (!request)
        return true;
    if (request->GetTaskType() != ETaskUpdate)
        return false;
    try {
        return request->CancelTask();
    } catch (...) {
        LogCaught("CancelUpdate");
        FailRequest(request, aReports);
        // FailRequest has removed the request, so nothing is left to cancel.
        return true;
    }
}

bool CChartfixScheduler::IsAnyJobScheduledAndNotStartedYet(const TInstalledPackage& aPackage) const
{
    return static_cast<bool>(iQueue->FindNotStarted(aPackage));
}

// Tries heads until one is scheduled without an exception or the queue is empty. Each failing head
// is dropped, so the loop always advances.
void CChartfixScheduler::ScheduleNext(TReports& aReports)
{
    while (!iQueue->IsEmpty()) {
        // A copy of the pointer, which keeps the request alive after it is removed from the queue.
        const TRequest head = iQueue->At(0);
        iQueue->RemoveOthersFor(head->Package(), head);
        if (!head->IsNotStarted()) {
            // Never in the scheduler's own flows: a started request leaves the queue when it finishes.
            iQueue->Remove(head);
            continue;
        }
        try {
            head->Schedule();
            return;
        } catch (...) {
            LogCaught("ScheduleNext");
            Drop(head, aReports);
        }
    }
}

void CChartfixScheduler::JobFinished(int32_t aJobHandle, TError aError, TReports& aReports)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixScheduler::JobFinished() %d", aJobHandle));
    // A job whose request has left the queue, through Shutdown or CreateQueueStash for example,
    // finds none, and its completion changes nothing.
    const TRequest request = iQueue->FindByJob(aJobHandle);
    if (!request)
        return;
    try {
        request->OnJobFinished(aJobHandle, aError);
        // A request may have several jobs, such as a fetch and a trim. Until its task is finished
        // it stays at the head and nothing new starts.
        if (!request->GetTask()->IsFinished())
            return;
        iQueue->Remove(request);
        // A newer request for the same package suppresses this report. If DeleteMap arrives while
        // UpdateMap runs for one package, the client gets the result of the delete and not of the
        // update.
        if (!IsAnyJobScheduledAndNotStartedYet(request->Package()))
            NotifyTaskFinished(request, aReports);
    } catch (...) {
        LogCaught("JobFinished");
        // Works even if the request was already removed above, as Remove ignores one it cannot
        // find.
        Drop(request, aReports);
    }
    ScheduleNext(aReports);
}

void CChartfixScheduler::NotifyTaskFinished(const TRequest& aRequest, TReports& aReports) const
{
    ChartfixLog::LogInfo("CChartfixScheduler::NotifyTaskFinished()");
    const auto task = aRequest->GetTask();
    const TError error = task->GetErrorCode();
    TReport report(TReport::EFinished, aRequest->Package(), aRequest->GetTaskType());
    if (error != NChartfix::EErrorNone) {
        report.kind = TReport::EFailed;
        report.error = error;
    } else {
        // Either record may be absent, so each is tested before use. The update's id comes before
        // the removal's; an update that fetched package 7 reports {7}, and a task with neither
        // record reports an empty list.
        for (const auto* record : {&task->UpdateJob(), &task->HighestRemovalJob()}) {
            if (*record)
                report.updateIds.push_back((*record)->packageId);
        }
    }
    aReports.push_back(report);
}

// Gives up a request after an exception: cancels its unfinished jobs, takes it out of the queue
// and reports EErrorUnexpected. It does not start the next request; that is left to the caller.
void CChartfixScheduler::Drop(const TRequest& aRequest, TReports& aReports)
{
    for (int32_t handle : aRequest->GetTask()->GetUnfinishedJobs()) {
        // Caught per job, so a cancellation that throws does not keep the others from being
        // cancelled.
        try {
            if (iEngine)
                iEngine->CancelJob(handle);
        } catch (...) {
            LogCaught("Drop");
        }
    }
    iQueue->Remove(aRequest);
    // Same rule as in JobFinished: a waiting request for the package will bring its own result.
    if (IsAnyJobScheduledAndNotStartedYet(aRequest->Package()))
        return;
    TReport report(TReport::EFailed, aRequest->Package(), aRequest->GetTaskType());
    report.error = NChartfix::EErrorUnexpected;
    aReports.push_back(report);
}

void CChartfixScheduler::FailRequest(const TRequest& aRequest, TReports& aReports)
{
    Drop(aRequest, aReports);
    // The dropped request was the running one, so without this call the waiting requests would
    // have no completion to start them.
    ScheduleNext(aReports);
}

} // namespace NChartfixScheduler
