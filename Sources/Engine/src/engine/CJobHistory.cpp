/*
 * Follows jobs through observer callbacks and keeps one record per job handle, which the query
 * methods return by copy. OnAdded creates the record, and OnStarted and OnCompleted change an
 * existing one, so an event for a handle that was never added is logged and dropped. Values are
 * read from the job before iMutex is taken and most logging happens after it is released, which
 * keeps the locked sections down to map work.
 */
#include "CJobHistory.h"

#include <Chartfix/ChartfixLog.h>
#include <Chartfix/IJob.h>

#include <boost/thread/lock_guard.hpp>

namespace NChartfix {

CJobHistory::CJobHistory() = default;

// The mutex is not copied: the new object gets its own, and only the source needs locking because
// nobody else can see this one yet.
CJobHistory::CJobHistory(const CJobHistory& aOther) : IJobObserver()
{
    boost::lock_guard<boost::mutex> lock(aOther.iMutex);
    iJobs = aOther.iJobs;
}

CJobHistory& CJobHistory::operator=(const CJobHistory& aOther)
{
    if (this == &aOther)
        return *this;
    // Copies under the source's lock, then swaps under this object's lock. The two are never held
    // together, so a = b on one thread and b = a on another cannot deadlock. The old records end
    // up in jobs, which is destroyed after the second lock is released.
    std::map<int32_t, TJobInfo> jobs;
    {
        boost::lock_guard<boost::mutex> lock(aOther.iMutex);
        jobs = aOther.iJobs;
    }
    boost::lock_guard<boost::mutex> lock(iMutex);
    iJobs.swap(jobs);
    return *this;
}

CJobHistory::~CJobHistory() = default;

void CJobHistory::OnAdded(const IJob& aJob)
{
    ChartfixLog::LogInfo("CJobHistory::OnAdded");
    const CJobInfo info = aJob.GetJobInfo();
    // Checked before the dereference below; a job without a type leaves no record, so its later
    // events count as unknown.
    if (!info.jobType) {
        ChartfixLog::LogError("JobHistory received unexpected job type. Ignoring");
        return;
    }
    TJobInfo record;
    record.jobType = *info.jobType;
    // Jobs without an update id are stored with 0.
    record.updateId = info.updateId.value_or(0);
    record.jobState = info.jobState;
    record.error = info.error;
    record.valid = true;
    bool existed = false;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        // The second member is true for a fresh insertion and false when an existing record was
        // replaced, hence the negation.
        existed = !iJobs.insert_or_assign(info.jobHandle, record).second;
    }
    if (existed)
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "Adding job with handle %d that already exists. Overwriting", info.jobHandle));
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Added job to jobHistory with handle %d", info.jobHandle));
}

void CJobHistory::OnStarted(const IJob& aJob)
{
    const int32_t handle = aJob.GetJobHandle();
    bool known = false;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        const auto found = iJobs.find(handle);
        if (found != iJobs.end()) {
            found->second.jobState = EJobStateRunning;
            known = true;
        }
    }
    if (known)
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("Setting job in jobHistory with handle %d to progress", handle));
    else
        ChartfixLog::LogError("JobHistory received OnStarted notification for unknown job. Ignoring");
}

void CJobHistory::OnProgress(const IJob&) {}

void CJobHistory::OnCompleted(const IJob& aJob)
{
    ChartfixLog::LogInfo("CJobHistory::OnCompleted");
    // All three values are fetched before locking, so no call into the job is made while iMutex is
    // held.
    const int32_t handle = aJob.GetJobHandle();
    const TError error = aJob.GetError();
    const TJobState state = aJob.GetJobState();
    bool known = false;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        const auto found = iJobs.find(handle);
        if (found != iJobs.end()) {
            found->second.error = error;
            found->second.jobState = state;
            known = true;
        }
    }
    if (known)
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("Setting job in jobHistory with handle %d to %d, error %s", handle,
                                      static_cast<int>(state), ToString(error).c_str()));
    else
        ChartfixLog::LogError("JobHistory received OnCompleted notification for unknown job. Ignoring");
}

TJobInfo CJobHistory::GetJobInfo(int32_t aJobHandle) const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    const auto found = iJobs.find(aJobHandle);
    return found == iJobs.end() ? TJobInfo() : found->second;
}

std::vector<int32_t> CJobHistory::GetJobHandleList(TMaskJobState aMask) const
{
    std::vector<int32_t> handles;
    boost::lock_guard<boost::mutex> lock(iMutex);
    for (const auto& [handle, record] : iJobs) {
        // MaskOf turns the state into its mask bits; one shared bit is enough for a match, and a
        // mask of 0 selects nothing.
        if ((aMask & MaskOf(record.jobState)) != 0)
            handles.push_back(handle);
    }
    return handles;
}

} // namespace NChartfix
