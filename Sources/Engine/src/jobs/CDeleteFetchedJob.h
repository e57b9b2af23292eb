#pragma once

#include "CDeleteFetchedJobInput.h"

#include <Chartfix/CChartfixSource.h>
#include <Chartfix/CGenericJob.h>
#include <Chartfix/CUpdateInfo.h>

#include <boost/shared_ptr.hpp>

#include <atomic>

namespace NChartfix {

// Removes the fetched files of one registered update from the fetch folder (the database
// updater's deleteUpdate, after a fresh catalog when the update has a source) and then its line
// from the fetched-updates cache. The update goes through EStateRemovingFetched and ends
// EStateAvailable, whether the deletion succeeded or not; an update another job is fetching is
// left alone, and the job only ever undoes the EStateRemovingFetched it set itself.
//
// Threads: Prepare and Finalize on the pumping thread, DoExecute on the execution thread. Prepare
// writes iUpdateInfo, iSource and iDeleteAllowed before DoExecute can start.
class CDeleteFetchedJob : public CGenericJob<CDeleteFetchedJobInput, bool>
{
public:
    explicit CDeleteFetchedJob(const CDeleteFetchedJobInput& aInput);
    ~CDeleteFetchedJob() override;

    CJobInfo GetJobInfo() const override;

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    void Delete();

    const int32_t iUpdateId;
    boost::shared_ptr<const CUpdateInfo> iUpdateInfo;
    boost::shared_ptr<CChartfixSource> iSource;
    std::atomic<bool> iDeleteAllowed;
};

} // namespace NChartfix
