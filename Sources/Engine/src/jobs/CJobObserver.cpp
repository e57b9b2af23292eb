/*
 * Turns a job's events into calls on an IChartfixObserver. Every callback forwards at once, on the
 * calling thread, passing the job's handle plus the values read from the job at that moment, so
 * the observer never receives the IJob itself.
 */
#include <Chartfix/CJobObserver.h>
#include <Chartfix/IJob.h>

namespace NChartfix {

CJobObserver::CJobObserver(IChartfixObserver& aObserver) : iObserver(aObserver) {}

CJobObserver::CJobObserver(const CJobObserver&) = default;

CJobObserver::~CJobObserver() = default;

void CJobObserver::OnAdded(const IJob& aJob)
{
    iObserver.JobAdded(aJob.GetJobHandle(), aJob.GetError());
}

void CJobObserver::OnStarted(const IJob& aJob)
{
    iObserver.JobStarted(aJob.GetJobHandle());
}

void CJobObserver::OnProgress(const IJob& aJob)
{
    iObserver.JobProgress(aJob.GetJobHandle(), aJob.GetProgress());
}

void CJobObserver::OnCompleted(const IJob& aJob)
{
    iObserver.JobFinished(aJob.GetJobHandle(), aJob.GetJobState(), aJob.GetError());
}

} // namespace NChartfix
