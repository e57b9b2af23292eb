#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TJobState.h>
#include <Chartfix/TUpdateCatalogType.h>
#include <Chartfix/TUpdatePackage.h>
#include <Chartfix/TaskType.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NChartfix {

// Everything the engine reports to its client. Implemented by the client; the engine holds it by
// reference and never owns it. Calls arrive on several threads: job results and job events on the
// thread that pumps the engine, JobAdded on the thread that added the job, the GENERAL.JSON notices
// on the thread that parses the file, the scheduler's reports as the scheduler says.
class CHARTFIX_API IChartfixObserver
{
public:
    virtual ~IChartfixObserver();

    virtual void FetchInstalledProductsRegions(const int32_t& aJobHandle,
                                               const std::vector<TInstalledPackage>& aPackages,
                                               const TError& aError) = 0;
    virtual void UpdateCatalog(const int32_t& aJobHandle, const TUpdateCatalogType& aCatalogType,
                               const std::vector<TUpdatePackage>& aPackages, const TError& aError) = 0;
    virtual void JobAdded(const int32_t& aJobHandle, const TError& aError) = 0;
    virtual void JobStarted(const int32_t& aJobHandle) = 0;
    virtual void JobProgress(const int32_t& aJobHandle, const int32_t& aProgress) = 0;
    virtual void JobFinished(const int32_t& aJobHandle, const TJobState& aJobState, const TError& aError) = 0;

    // GENERAL.JSON notices, each raised only when the value changed; the parser is locked while
    // they run, so a handler must not call back into it.
    virtual void VersionChanged(const std::string& aVersion) = 0;
    virtual void UniqueIdChanged(const std::string& aUniqueId) = 0;
    // The database updater's own interface version (20161111), then the value read from the file.
    virtual void ZelkoApiVersionChanged(int32_t aLibraryApiVersion, int32_t aDeviceApiVersion) = 0;
    virtual void FreeMapSpaceChanged(const int64_t& aBytes) = 0;
    virtual void UsedMapSpaceChanged(const int64_t& aBytes) = 0;
    virtual void TempMapSpaceChanged(const int64_t& aBytes) = 0;

    virtual void OnTaskProgress(const TInstalledPackage& aPackage, int32_t aPercent) = 0;
    virtual void OnScheduledTaskFinished(const TInstalledPackage& aPackage, std::vector<int32_t> aUpdateIds,
                                         NChartfixScheduler::TaskType aTaskType) = 0;
    virtual void OnScheduledTaskFailed(const TInstalledPackage& aPackage, const TError& aError,
                                       NChartfixScheduler::TaskType aTaskType) = 0;
};

} // namespace NChartfix
