#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IJobObserver.h>

namespace NChartfix {

// Forwards every event of a job to the client: JobAdded, JobStarted, JobProgress, JobFinished,
// with the values the job holds at the moment of the call. Holds nothing but the client's
// observer, which must outlive it; takes no lock.
class CHARTFIX_API CJobObserver : public IJobObserver
{
public:
    explicit CJobObserver(IChartfixObserver& aObserver);
    CJobObserver(const CJobObserver&);
    ~CJobObserver() override;

    void OnAdded(const IJob& aJob) override;
    void OnStarted(const IJob& aJob) override;
    void OnProgress(const IJob& aJob) override;
    void OnCompleted(const IJob& aJob) override;

private:
    IChartfixObserver& iObserver;
};

} // namespace NChartfix
