#pragma once

#include <Chartfix/Export.h>

namespace NChartfix {

class IJob;

// Learns of one job's life. OnAdded comes on the thread that adds the job, the others on the
// thread that pumps the engine; each is called at most once per job, except OnProgress (at most
// once per pass, while the job's execution step runs). An observer that throws is logged and
// skipped; it never stops the job or the other observers.
class CHARTFIX_API IJobObserver
{
public:
    virtual ~IJobObserver();

    virtual void OnAdded(const IJob& aJob) = 0;
    virtual void OnStarted(const IJob& aJob) = 0;
    virtual void OnProgress(const IJob& aJob) = 0;
    virtual void OnCompleted(const IJob& aJob) = 0;
};

} // namespace NChartfix
