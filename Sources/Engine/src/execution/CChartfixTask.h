#pragma once

#include "TScheduledJob.h"

#include <Chartfix/TInstalledPackage.h>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace NChartfix {
class IChartfix;
class IJobObserver;
} // namespace NChartfix

namespace NChartfixScheduler {

// The jobs of one scheduled request, one record per kind (a new record of a kind replaces the
// old one), and what they came to: finished once every recorded job has completed; failed with the
// error of its fetch (of the update, or of the removal package); cancelled when the user cancelled
// it, also after its fetch had already completed (what it fetched is deleted again).
//
// A fetch that ends cancelled is followed by a delete-fetched job for the update its record names,
// so a cancelled fetch of a removal package deletes the removal package's files, not another's.
//
// No lock of its own: the scheduler's lock guards every call.
class CChartfixTask
{
public:
    CChartfixTask(const NChartfix::TInstalledPackage& aPackage,
                  boost::shared_ptr<NChartfix::IChartfix> aEngine,
                  boost::shared_ptr<NChartfix::IJobObserver> aObserver);
    CChartfixTask(const CChartfixTask&) = delete;
    CChartfixTask& operator=(const CChartfixTask&) = delete;

    void SetUpdateJob(int32_t aJobId, int32_t aPackageId);
    void SetHighestRemovalJob(int32_t aJobId, int32_t aPackageId);
    void SetDeleteFetchedUpdateJob(int32_t aJobId, int32_t aPackageId);
    void SetDeleteFetchedHighestRemovalJob(int32_t aJobId, int32_t aPackageId);
    void SetTrimJob(int32_t aJobId);

    // A fetch of the removal package, recorded as the update job.
    void FetchRemoval();
    // Delete-fetched jobs for the update package, the removal package (both recorded as the
    // update's deletion) and the removal package for the highest version.
    void StartDeletionFetchedUpdate();
    void StartDeletionFetchedRemoval();
    void StartDeletionFetchedHighestRemoval();
    // A new trim job.
    void StartTrim();

    // Cancels the fetches (or, once completed, deletes what they fetched) and adds a new trim job;
    // answers true.
    bool Cancel();
    // Hands a completed job to its record; a handle no record has changes nothing.
    void OnJobFinished(int32_t aJobHandle, NChartfix::TError aError);

    bool IsFinished() const;
    bool IsInProgress() const;
    bool IsMarkedForCancellation() const;
    bool HasNoJobs() const;
    bool HasJob(int32_t aJobHandle) const;
    bool IsUpdateJob(int32_t aJobHandle) const;
    NChartfix::TError GetErrorCode() const;
    // The handles of the recorded jobs that have not completed.
    std::vector<int32_t> GetUnfinishedJobs() const;

    const boost::optional<TScheduledJob>& UpdateJob() const { return iUpdateJob; }
    const boost::optional<TScheduledJob>& HighestRemovalJob() const { return iHighestRemovalJob; }
    const boost::optional<TScheduledJob>& DeleteFetchedUpdateJob() const { return iDeleteFetchedUpdateJob; }
    const boost::optional<TScheduledJob>& DeleteFetchedHighestRemovalJob() const
    {
        return iDeleteFetchedHighestRemovalJob;
    }
    const boost::optional<TScheduledJob>& TrimJob() const { return iTrimJob; }

private:
    // The records in the order completions are matched against them.
    std::vector<const boost::optional<TScheduledJob>*> Records() const;
    // Adds a delete-fetched job for the package and records it as the update's deletion
    // (respectively the deletion of the removal package for the highest version).
    void DeleteFetchedUpdate(int32_t aPackageId);
    void DeleteFetchedHighestRemoval(int32_t aPackageId);

    boost::optional<TScheduledJob> iUpdateJob;
    boost::optional<TScheduledJob> iHighestRemovalJob;
    boost::optional<TScheduledJob> iDeleteFetchedUpdateJob;
    boost::optional<TScheduledJob> iDeleteFetchedHighestRemovalJob;
    boost::optional<TScheduledJob> iTrimJob;
    const NChartfix::TInstalledPackage iPackage;
    const boost::shared_ptr<NChartfix::IChartfix> iEngine;
    const boost::shared_ptr<NChartfix::IJobObserver> iObserver;
    // The user cancelled: the request ends cancelled unless its fetch failed otherwise.
    bool iCancelRequested;
};

} // namespace NChartfixScheduler
