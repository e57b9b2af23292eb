#pragma once

#include <Chartfix/IJobObserver.h>
#include <Chartfix/TJobInfo.h>
#include <Chartfix/TJobState.h>

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace NChartfix {

// Remembers, per job handle, the type, update id, state and error of the fetch, install and
// delete-fetched jobs the engine attaches it to; records are never removed. OnAdded comes on the
// adding thread, OnStarted and OnCompleted on the pumping thread, the queries on any thread:
// iMutex guards the map in all of them.
class CJobHistory : public IJobObserver
{
public:
    CJobHistory();
    CJobHistory(const CJobHistory& aOther);
    CJobHistory& operator=(const CJobHistory& aOther);
    ~CJobHistory() override;

    void OnAdded(const IJob& aJob) override;
    void OnStarted(const IJob& aJob) override;
    void OnProgress(const IJob& aJob) override;
    void OnCompleted(const IJob& aJob) override;

    // Every field 0 and valid false for an unknown handle.
    TJobInfo GetJobInfo(int32_t aJobHandle) const;
    // The handles whose state is in the mask, ascending.
    std::vector<int32_t> GetJobHandleList(TMaskJobState aMask) const;

private:
    mutable boost::mutex iMutex;
    std::map<int32_t, TJobInfo> iJobs;
};

} // namespace NChartfix
