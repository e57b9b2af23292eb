#pragma once

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TaskType.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace NChartfix {
class IChartfix;
class IJobObserver;
} // namespace NChartfix

namespace NChartfixScheduler {

class CChartfixTask;

// One wish for one installed package. When the scheduler lets it run, Schedule adds its jobs:
// an update fetches the update package; a delete deletes the fetched update (when asked to) and
// fetches the removal package; a restore deletes the fetched update and the fetched removal
// package; every kind ends with a catalog trim. Its task keeps the records of those jobs.
//
// No lock of its own: the scheduler's lock guards every call. The engine calls may throw, and so
// do the candidate lookups for a package that lacks the candidate.
class CChartfixRequest
{
public:
    CChartfixRequest(boost::shared_ptr<NChartfix::IChartfix> aEngine, TaskType aTaskType,
                     const NChartfix::TInstalledPackage& aPackage,
                     boost::shared_ptr<NChartfix::IJobObserver> aObserver);
    CChartfixRequest(const CChartfixRequest&) = delete;
    CChartfixRequest& operator=(const CChartfixRequest&) = delete;
    ~CChartfixRequest();

    NChartfix::TInstalledPackage GetPackage() const { return iPackage; }
    const NChartfix::TInstalledPackage& Package() const { return iPackage; }
    TaskType GetTaskType() const { return iTaskType; }
    void SetDeleteFetched(bool aDeleteFetched) { iDeleteFetched = aDeleteFetched; }

    // Made on first use.
    boost::shared_ptr<CChartfixTask> GetTask();
    bool IsInProgress() const;
    // No job recorded yet.
    bool IsNotStarted() const;

    void Schedule();
    // A fetch job for the package id; kind 0 records it as the update job, kind 1 as the highest
    // removal job, any other kind not at all.
    void FetchPackage(int32_t aPackageId, int32_t aPackageKind);
    void OnJobFinished(int32_t aJobHandle, NChartfix::TError aError);
    bool CancelTask();

private:
    // Delete and restore requests: the package's fetched update goes first, when asked to.
    void DeleteFetchedUpdate();

    const boost::shared_ptr<NChartfix::IChartfix> iEngine;
    const TaskType iTaskType;
    const NChartfix::TInstalledPackage iPackage;
    boost::shared_ptr<CChartfixTask> iTask;
    const boost::shared_ptr<NChartfix::IJobObserver> iObserver;
    bool iDeleteFetched;
};

} // namespace NChartfixScheduler
