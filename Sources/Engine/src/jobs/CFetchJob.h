#pragma once

#include "CFetchJobInput.h"

#include <Chartfix/CChartfixSource.h>
#include <Chartfix/CGenericJob.h>
#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/TUpdateState.h>

#include <Veltor/Nds/Update/IFetchObserver.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace NChartfix {

// Downloads one registered update onto the stick: the product's catalog, then the update's files,
// from the update's source into the fetch folder, with the download's percent as the job's
// progress. The update goes from EStateAvailable through EStateFetching to EStateFetched; after a
// failure or a cancel it is EStateAvailable again. The job only ever undoes the EStateFetching it
// set itself, so a job refused for an update another job is fetching, or one that found it
// fetched already, leaves the state alone. An update the registry calls fetched is looked at on the
// stick when the job runs: one whose files are gone meanwhile is fetched again. The
// fetched-updates cache records the fetch before the download starts (a fetch it could not record
// fails); a cancelled or failed fetch leaves the line for the delete-fetched job that follows it.
//
// Threads: Prepare, Finalize and GetJobInfo on the pumping thread; GetRequiredDiskSpaceInBytes on
// the thread that adds the job; DoExecute and the progress callbacks on the execution thread;
// Cancel from any thread. Prepare writes iUpdateInfo, iSource and iAlreadyFetched before DoExecute
// can start; iCatalogFetched belongs to the execution thread; the flags read across threads are
// atomic.
class CFetchJob : public CGenericJob<CFetchJobInput, bool>, public Veltor::Nds::Update::IFetchObserver
{
public:
    explicit CFetchJob(const CFetchJobInput& aInput);
    ~CFetchJob() override;

    CJobInfo GetJobInfo() const override;
    void Cancel(TError aError) override;
    void Cancel() override;
    int64_t GetFreedDiskSpaceInBytes() const override;
    int64_t GetRequiredDiskSpaceInBytes() const override;
    bool CanOccupyOrFreeDiskSpace() const override;

    void onFetchProgress(int aPercent) override;

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    // Whether the fetch folder has room for this update's files.
    bool CanFetchMoreFiles() const;
    // The cache line, the catalog and the update, through a fresh client.
    void Fetch();
    // Whether every file of the update is on the stick and valid now.
    bool IsStillFetched() const;
    // Takes the update from EStateFetched back to EStateFetching for a new download; false, with
    // the job's error set, when that cannot be done.
    bool FetchAgain();
    // Throws the storage error when the fetch could not be recorded in the cache.
    void Record(const CUpdateClientConfig& aConfig, bool aRecorded) const;
    // Throws Exception::UpdateCancel (and logs) when the job was cancelled.
    void ThrowIfCancelled() const;
    // Moves EStateFetching, when this job set it, on to the state given.
    void LeaveFetching(TUpdateState aNewState);

    const int32_t iUpdateId;
    boost::shared_ptr<const CUpdateInfo> iUpdateInfo;
    boost::shared_ptr<CChartfixSource> iSource;
    bool iAlreadyFetched;
    bool iCatalogFetched;
    std::atomic<bool> iSetFetching;
    mutable std::atomic<int64_t> iFreedDiskSpaceInBytes;
};

} // namespace NChartfix
