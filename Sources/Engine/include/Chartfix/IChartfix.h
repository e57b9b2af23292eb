#pragma once

#include <Chartfix/CProductRegions.h>
#include <Chartfix/Export.h>
#include <Chartfix/TJobInfo.h>
#include <Chartfix/TJobState.h>
#include <Chartfix/TPreferredUpdateType.h>
#include <Chartfix/TUpdateCatalogType.h>
#include <Chartfix/TVersionsToInclude.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace NChartfix {

class IJobObserver;

// What a client asks of the engine of one stick. Each job-making operation creates the job, attaches
// the given observer (the engine keeps it with the job), hands the job to the executor and returns
// at once; the observer's OnAdded comes before the call returns, on the calling thread. Results
// and later events come on the thread that pumps the engine.
//
// Threads: any thread (the GUI thread through the adapter, the library thread through the
// scheduler); the engine locks what it shares.
class CHARTFIX_API IChartfix
{
public:
    virtual ~IChartfix();

    // An update catalog job for the selected products and regions.
    virtual void GetUpdateCatalog(const CProductRegions& aSelectionCriteria, TUpdateCatalogType aCatalogType,
                                  TVersionsToInclude aVersionsToInclude,
                                  const boost::shared_ptr<IJobObserver>& aObserver,
                                  TPreferredUpdateType aPreferredUpdateType) = 0;
    // The same for every installed product and region.
    virtual void GetUpdateCatalog(TUpdateCatalogType aCatalogType, TVersionsToInclude aVersionsToInclude,
                                  const boost::shared_ptr<IJobObserver>& aObserver,
                                  TPreferredUpdateType aPreferredUpdateType) = 0;
    virtual void GetInstalledProductsRegions(const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    // The fetch, delete-fetched and install jobs of a registered update; each is recorded in the job
    // history. Answer the job's handle.
    virtual int32_t AddFetchJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    virtual int32_t AddDeleteFetchedJob(int32_t aUpdateId,
                                        const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    virtual int32_t AddInstallJob(int32_t aUpdateId, const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    // True when a pending job had the handle; it completes cancelled (or as it was) later.
    virtual bool CancelJob(int32_t aJobHandle) = 0;
    // A catalog trim job; answers its handle.
    virtual int32_t TrimCatalogs(const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    // The job history's record (fetch, delete-fetched and install jobs only; valid false otherwise).
    virtual TJobInfo GetJobInfo(int32_t aJobHandle) = 0;
    // The recorded handles whose state is in the mask, ascending.
    virtual std::vector<int32_t> GetJobList(TMaskJobState aMaskJobState) = 0;
    virtual void GetUpdatePackageInfo(int32_t aUpdateId,
                                      const boost::shared_ptr<IJobObserver>& aObserver) = 0;
    // Forgets every registered update and removes the fetch folder with everything in it. Refused
    // (false) while jobs are pending, and for a fetch folder that is not set or not below the stick.
    virtual bool CleanUpDownloadLocation() = 0;
    // What GENERAL.JSON says.
    virtual std::string GetVersion() = 0;
    virtual std::string GetUniqueId() = 0;
    virtual int64_t GetFreeMapSpace() = 0;
    virtual int64_t GetUsedMapSpace() = 0;
    virtual int64_t GetTempMapSpace() = 0;
    // Reads GENERAL.JSON again; false when it cannot be read or parsed.
    virtual bool ParseGeneralJson() = 0;
};

} // namespace NChartfix
