/*
 * Records the engine jobs behind one request and works out the request's state from those records.
 * Jobs added here go through iEngine with iObserver, and the returned handle is stored in the
 * record for that kind of job. OnJobFinished later finds the record by its handle, notes the
 * outcome and may add a deletion as a follow-up. Cancel shares iCancelRequested with it, so a
 * fetch still running at that moment is cleaned up when it completes. The queries read the records
 * afresh on each call.
 */
#include "CChartfixTask.h"

#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IChartfix.h>
#include <Chartfix/IJobObserver.h>

namespace NChartfixScheduler {

using NChartfix::TError;

namespace {

// Sets only the handle and the package; finished and error keep the values TScheduledJob starts
// with, so storing the result over an old record also discards that job's outcome.
TScheduledJob Record(int32_t aJobId, int32_t aPackageId)
{
    TScheduledJob record;
    record.jobId = aJobId;
    record.packageId = aPackageId;
    return record;
}

void LogSet(const char* aName, int32_t aJobId, int32_t aPackageId)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixTask::%s(aJobId: %d, aPackageId: %d)", aName,
                                                   aJobId, aPackageId));
}

// An empty record matches no handle, and testing it first keeps the dereference away from an empty
// optional.
bool Matches(const boost::optional<TScheduledJob>& aRecord, int32_t aJobHandle)
{
    return aRecord && aRecord->jobId == aJobHandle;
}

} // namespace

CChartfixTask::CChartfixTask(const NChartfix::TInstalledPackage& aPackage,
                             boost::shared_ptr<NChartfix::IChartfix> aEngine,
                             boost::shared_ptr<NChartfix::IJobObserver> aObserver)
    : iPackage(aPackage), iEngine(std::move(aEngine)), iObserver(std::move(aObserver)),
      iCancelRequested(false)
{}

void CChartfixTask::SetUpdateJob(int32_t aJobId, int32_t aPackageId)
{
    LogSet("SetUpdateJob", aJobId, aPackageId);
    iUpdateJob = Record(aJobId, aPackageId);
}

void CChartfixTask::SetHighestRemovalJob(int32_t aJobId, int32_t aPackageId)
{
    LogSet("SetHighestRemovalJob", aJobId, aPackageId);
    iHighestRemovalJob = Record(aJobId, aPackageId);
}

void CChartfixTask::SetDeleteFetchedUpdateJob(int32_t aJobId, int32_t aPackageId)
{
    LogSet("SetDeleteFetchedUpdateJob", aJobId, aPackageId);
    iDeleteFetchedUpdateJob = Record(aJobId, aPackageId);
}

void CChartfixTask::SetDeleteFetchedHighestRemovalJob(int32_t aJobId, int32_t aPackageId)
{
    LogSet("SetDeleteFetchedHighestRemovalJob", aJobId, aPackageId);
    iDeleteFetchedHighestRemovalJob = Record(aJobId, aPackageId);
}

void CChartfixTask::SetTrimJob(int32_t aJobId)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixTask::SetTrimJob(aJobId: %d)", aJobId));
    // A trim belongs to no single package, so -1 fills the package field.
    iTrimJob = Record(aJobId, -1);
}

void CChartfixTask::DeleteFetchedUpdate(int32_t aPackageId)
{
    SetDeleteFetchedUpdateJob(iEngine->AddDeleteFetchedJob(aPackageId, iObserver), aPackageId);
}

void CChartfixTask::DeleteFetchedHighestRemoval(int32_t aPackageId)
{
    SetDeleteFetchedHighestRemovalJob(iEngine->AddDeleteFetchedJob(aPackageId, iObserver), aPackageId);
}

void CChartfixTask::FetchRemoval()
{
    ChartfixLog::LogInfo("CChartfixTask::FetchRemoval()");
    const int32_t id = iPackage.GetRemovalPackage().updateId;
    // Using the update slot makes Cancel, GetErrorCode and IsUpdateJob treat this fetch like one
    // of the update package. The recorded id is what a later deletion is given.
    SetUpdateJob(iEngine->AddFetchJob(id, iObserver), id);
}

void CChartfixTask::StartDeletionFetchedUpdate()
{
    ChartfixLog::LogInfo("CChartfixTask::StartDeletionFetchedUpdate()");
    DeleteFetchedUpdate(iPackage.GetUpdatePackage().updateId);
}

void CChartfixTask::StartDeletionFetchedRemoval()
{
    ChartfixLog::LogInfo("CChartfixTask::StartDeletionFetchedRemoval()");
    DeleteFetchedUpdate(iPackage.GetRemovalPackage().updateId);
}

void CChartfixTask::StartDeletionFetchedHighestRemoval()
{
    ChartfixLog::LogInfo("CChartfixTask::StartDeletionFetchedHighestRemoval()");
    DeleteFetchedHighestRemoval(iPackage.GetRemovalPackageForHighestVersion().updateId);
}

void CChartfixTask::StartTrim()
{
    SetTrimJob(iEngine->TrimCatalogs(iObserver));
}

bool CChartfixTask::Cancel()
{
    // Records are replaced but never cleared, so once a deletion has been recorded, even a
    // finished one, further calls add neither a deletion nor a trim.
    if (IsMarkedForCancellation())
        return true;
    // Set before the engine is asked to cancel, because a fetch may still complete with EErrorNone
    // and OnJobFinished must then delete its files. Without any fetch the flag stays false and the
    // request is not reported as cancelled.
    if (iUpdateJob || iHighestRemovalJob)
        iCancelRequested = true;
    // A completed fetch has its files deleted at once; a running one is cancelled, and its
    // completion starts the deletion.
    if (iUpdateJob) {
        // For job 7 fetching package 42: if finished, a deletion for 42 is added now; otherwise
        // job 7 is cancelled, and OnJobFinished(7, EErrorJobCancelled) adds that deletion later. A
        // fetch that failed counts as finished too.
        if (iUpdateJob->finished)
            DeleteFetchedUpdate(iUpdateJob->packageId);
        else
            iEngine->CancelJob(iUpdateJob->jobId);
    }
    if (iHighestRemovalJob) {
        if (iHighestRemovalJob->finished)
            DeleteFetchedHighestRemoval(iHighestRemovalJob->packageId);
        else
            iEngine->CancelJob(iHighestRemovalJob->jobId);
    }
    StartTrim();
    return true;
}

// Looks for the handle among the fetches first, since only their completion can lead to a
// deletion. A fetch that ends with an error other than EErrorJobCancelled is just recorded, even
// after Cancel.
void CChartfixTask::OnJobFinished(int32_t aJobHandle, TError aError)
{
    // A fetch that ends cancelled, or completes after the user cancelled it, leaves files that go.
    const bool deleteFetched =
        aError == NChartfix::EErrorJobCancelled || (aError == NChartfix::EErrorNone && iCancelRequested);
    if (Matches(iUpdateJob, aJobHandle)) {
        iUpdateJob->error = aError;
        iUpdateJob->finished = true;
        // The deletion is recorded within the same call, so the caller's lock leaves no gap
        // between the end of the fetch and the start of its cleanup.
        if (deleteFetched)
            DeleteFetchedUpdate(iUpdateJob->packageId);
        return;
    }
    if (Matches(iHighestRemovalJob, aJobHandle)) {
        iHighestRemovalJob->error = aError;
        iHighestRemovalJob->finished = true;
        if (deleteFetched)
            DeleteFetchedHighestRemoval(iHighestRemovalJob->packageId);
        return;
    }
    // Deletions and trims only have their outcome noted; GetErrorCode does not read these errors,
    // so a failed cleanup leaves the request's result unchanged.
    for (auto* record : {&iDeleteFetchedUpdateJob, &iDeleteFetchedHighestRemovalJob, &iTrimJob}) {
        if (Matches(*record, aJobHandle)) {
            (*record)->error = aError;
            (*record)->finished = true;
            return;
        }
    }
}

// The pointers lead to the members themselves, including empty records, so callers must test each
// one before reading it, and the list must not outlive the task.
std::vector<const boost::optional<TScheduledJob>*> CChartfixTask::Records() const
{
    return {&iUpdateJob, &iHighestRemovalJob, &iDeleteFetchedUpdateJob, &iDeleteFetchedHighestRemovalJob,
            &iTrimJob};
}

bool CChartfixTask::IsFinished() const
{
    // Starts as true, so a task without records counts as finished; HasNoJobs tells that case
    // apart. A completed fetch with a trim still running gives false.
    bool finished = true;
    for (const auto* record : Records())
        finished = finished && (!*record || (*record)->finished);
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixTask::IsFinished() : %s", finished ? "true" : "false"));
    return finished;
}

bool CChartfixTask::IsInProgress() const
{
    ChartfixLog::LogInfo("CChartfixTask::IsInProgress()");
    for (const auto* record : Records()) {
        if (*record && !(*record)->finished)
            return true;
    }
    return false;
}

bool CChartfixTask::IsMarkedForCancellation() const
{
    ChartfixLog::LogInfo("CChartfixTask::IsMarkedForCancellation()");
    // Judged by the deletion records, not by iCancelRequested: deletions started directly count as
    // well, while a cancelled fetch that is still running does not count yet.
    return iDeleteFetchedUpdateJob || iDeleteFetchedHighestRemovalJob;
}

bool CChartfixTask::HasNoJobs() const
{
    for (const auto* record : Records()) {
        if (*record)
            return false;
    }
    return true;
}

bool CChartfixTask::HasJob(int32_t aJobHandle) const
{
    for (const auto* record : Records()) {
        if (Matches(*record, aJobHandle))
            return true;
    }
    return false;
}

bool CChartfixTask::IsUpdateJob(int32_t aJobHandle) const
{
    return Matches(iUpdateJob, aJobHandle);
}

TError CChartfixTask::GetErrorCode() const
{
    ChartfixLog::LogInfo("CChartfixTask::GetErrorCode()");
    TError error = NChartfix::EErrorNone;
    // An error of the update fetch wins. If it has none, the other fetch decides: EErrorNone for
    // the update and EErrorJobCancelled for the highest removal gives EErrorJobCancelled.
    if (iUpdateJob && iUpdateJob->error != NChartfix::EErrorNone)
        error = iUpdateJob->error;
    else if (iHighestRemovalJob)
        error = iHighestRemovalJob->error;
    // What was fetched has been deleted again: the request did not finish.
    if (error == NChartfix::EErrorNone && iCancelRequested)
        error = NChartfix::EErrorJobCancelled;
    return error;
}

std::vector<int32_t> CChartfixTask::GetUnfinishedJobs() const
{
    std::vector<int32_t> handles;
    for (const auto* record : Records()) {
        if (*record && !(*record)->finished)
            handles.push_back((*record)->jobId);
    }
    return handles;
}

} // namespace NChartfixScheduler
