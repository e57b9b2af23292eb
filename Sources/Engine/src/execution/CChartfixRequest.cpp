/*
 * Translates one task type into engine jobs for one package. Schedule is the entry point: it adds
 * the jobs through the engine or the task, and the task collects their handles. Completions come
 * back through OnJobFinished and are passed to that same task, which is created once and kept.
 * Whether a request has started is judged by its recorded jobs, not by the existence of a task.
 */
#include "CChartfixRequest.h"

#include "CChartfixTask.h"

#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IChartfix.h>

namespace NChartfixScheduler {

CChartfixRequest::CChartfixRequest(boost::shared_ptr<NChartfix::IChartfix> aEngine, TaskType aTaskType,
                                   const NChartfix::TInstalledPackage& aPackage,
                                   boost::shared_ptr<NChartfix::IJobObserver> aObserver)
    : iEngine(std::move(aEngine)), iTaskType(aTaskType), iPackage(aPackage), iObserver(std::move(aObserver)),
      iDeleteFetched(true)
{}

CChartfixRequest::~CChartfixRequest() = default;

boost::shared_ptr<CChartfixTask> CChartfixRequest::GetTask()
{
    if (!iTask)
        iTask = boost::shared_ptr<CChartfixTask>(new CChartfixTask(iPackage, iEngine, iObserver));
    return iTask;
}

bool CChartfixRequest::IsInProgress() const
{
    // Answers without creating a task; no task means nothing is in progress.
    return iTask && iTask->IsInProgress();
}

bool CChartfixRequest::IsNotStarted() const
{
    return !iTask || iTask->HasNoJobs();
}

void CChartfixRequest::Schedule()
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixRequest::Schedule() iTaskType: %d", static_cast<int>(iTaskType)));
    const auto task = GetTask();
    // A type without a case here, such as ETaskCancel, adds no package jobs and goes straight to
    // the trim.
    switch (iTaskType) {
    case ETaskUpdate:
        FetchPackage(iPackage.GetUpdatePackage().updateId, 0);
        break;
    case ETaskDelete:
        DeleteFetchedUpdate();
        if (iPackage.HasRemovalPackage())
            task->FetchRemoval();
        break;
    case ETaskRestore:
        DeleteFetchedUpdate();
        if (iPackage.HasRemovalPackage())
            task->StartDeletionFetchedRemoval();
        break;
    default:
        break;
    }
    // Comes last, after the package jobs were added. An exception from any step above skips it and
    // reaches the scheduler.
    task->StartTrim();
}

void CChartfixRequest::DeleteFetchedUpdate()
{
    // True unless SetDeleteFetched(false) was called.
    if (!iDeleteFetched) {
        ChartfixLog::LogInfo("Not deleting fetched update packages");
        return;
    }
    if (iPackage.HasUpdatePackage())
        GetTask()->StartDeletionFetchedUpdate();
}

void CChartfixRequest::FetchPackage(int32_t aPackageId, int32_t aPackageKind)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("FetchPackage(aPackageId: %d, aPackageType: %d)",
                                                   aPackageId, aPackageKind));
    // The handle exists only once the engine has added the job. The caller holds the scheduler's
    // lock, so a completion on another thread waits until the handle is recorded below. If this
    // call throws, nothing is recorded.
    const int32_t handle = iEngine->AddFetchJob(aPackageId, iObserver);
    if (aPackageKind == 0)
        GetTask()->SetUpdateJob(handle, aPackageId);
    else if (aPackageKind == 1)
        GetTask()->SetHighestRemovalJob(handle, aPackageId);
}

void CChartfixRequest::OnJobFinished(int32_t aJobHandle, NChartfix::TError aError)
{
    GetTask()->OnJobFinished(aJobHandle, aError);
}

bool CChartfixRequest::CancelTask()
{
    return GetTask()->Cancel();
}

} // namespace NChartfixScheduler
