/*
 * Turns the engine's client callbacks into a list of text lines that a test can compare or search.
 * Each callback builds its line from its arguments and appends it under one mutex, so the order of
 * the lines is the order in which the calling threads got that mutex. The two callbacks that
 * deliver package lists also store the latest list beside the line. The accessors take the same
 * mutex and hand out copies, so a test may read while engine threads still report.
 */
#pragma once

#include <Chartfix/IChartfixObserver.h>

#include <mutex>
#include <string>
#include <vector>

namespace ChartfixTest {

// Records every call of the engine's client interface as one line ("VersionChanged 3.3"); any
// thread. Job results keep their packages for inspection.
class RecordingChartfixObserver : public NChartfix::IChartfixObserver
{
public:
    void FetchInstalledProductsRegions(const int32_t& aJobHandle,
                                       const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                       const NChartfix::TError& aError) override
    {
        // Locks here instead of going through Add, so that the stored packages and the line appear
        // together: a reader who sees the line also finds its packages. Calling Add under this
        // lock would lock iMutex twice on one thread, which std::mutex does not allow.
        std::lock_guard<std::mutex> lock(iMutex);
        // Replaces the list of the call before, also when aError reports a failure; only the line
        // keeps the error.
        iInstalledPackages = aPackages;
        AddLocked("FetchInstalledProductsRegions " + std::to_string(aJobHandle) + " " +
                  std::to_string(aPackages.size()) + " " + NChartfix::ToString(aError));
    }
    void UpdateCatalog(const int32_t& aJobHandle, const NChartfix::TUpdateCatalogType& aCatalogType,
                       const std::vector<NChartfix::TUpdatePackage>& aPackages,
                       const NChartfix::TError& aError) override
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iUpdatePackages = aPackages;
        // The catalog type is written as its number, then the package count, then the error as
        // text: handle 7, type 2 and three packages begin the line "UpdateCatalog 7 2 3 ".
        AddLocked("UpdateCatalog " + std::to_string(aJobHandle) + " " + std::to_string(aCatalogType) + " " +
                  std::to_string(aPackages.size()) + " " + NChartfix::ToString(aError));
    }
    void JobAdded(const int32_t& aJobHandle, const NChartfix::TError& aError) override
    {
        Add("JobAdded " + std::to_string(aJobHandle) + " " + NChartfix::ToString(aError));
    }
    void JobStarted(const int32_t& aJobHandle) override { Add("JobStarted " + std::to_string(aJobHandle)); }
    void JobProgress(const int32_t& aJobHandle, const int32_t& aProgress) override
    {
        Add("JobProgress " + std::to_string(aJobHandle) + " " + std::to_string(aProgress));
    }
    void JobFinished(const int32_t& aJobHandle, const NChartfix::TJobState& aJobState,
                     const NChartfix::TError& aError) override
    {
        Add("JobFinished " + std::to_string(aJobHandle) + " " + std::to_string(aJobState) + " " +
            NChartfix::ToString(aError));
    }
    void VersionChanged(const std::string& aVersion) override { Add("VersionChanged " + aVersion); }
    void UniqueIdChanged(const std::string& aUniqueId) override { Add("UniqueIdChanged " + aUniqueId); }
    void ZelkoApiVersionChanged(int32_t aLibraryApiVersion, int32_t aDeviceApiVersion) override
    {
        Add("ZelkoApiVersionChanged " + std::to_string(aLibraryApiVersion) + " " +
            std::to_string(aDeviceApiVersion));
    }
    void FreeMapSpaceChanged(const int64_t& aBytes) override
    {
        Add("FreeMapSpaceChanged " + std::to_string(aBytes));
    }
    void UsedMapSpaceChanged(const int64_t& aBytes) override
    {
        Add("UsedMapSpaceChanged " + std::to_string(aBytes));
    }
    void TempMapSpaceChanged(const int64_t& aBytes) override
    {
        Add("TempMapSpaceChanged " + std::to_string(aBytes));
    }
    void OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int32_t aPercent) override
    {
        // Only the region id stands for the package, so packages of different products with the
        // same region id give equal lines.
        Add("OnTaskProgress " + std::to_string(aPackage.regionId) + " " + std::to_string(aPercent));
    }
    void OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                 std::vector<int32_t> aUpdateIds,
                                 NChartfixScheduler::TaskType aTaskType) override
    {
        std::string ids;
        // Each id brings its own leading space: region 5, task type 1 and ids 10 and 11 give
        // "OnScheduledTaskFinished 5 1 10 11". Without ids the line ends after the task type.
        for (int32_t id : aUpdateIds)
            ids += " " + std::to_string(id);
        Add("OnScheduledTaskFinished " + std::to_string(aPackage.regionId) + " " + std::to_string(aTaskType) +
            ids);
    }
    void OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage, const NChartfix::TError& aError,
                               NChartfixScheduler::TaskType aTaskType) override
    {
        // The error comes before the task type here, whereas the finished line has the task type
        // right after the region.
        Add("OnScheduledTaskFailed " + std::to_string(aPackage.regionId) + " " + NChartfix::ToString(aError) +
            " " + std::to_string(aTaskType));
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iCalls;
    }
    // The calls so far, forgotten.
    std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(iMutex);
        std::vector<std::string> calls;
        // Swapping under one lock takes and empties the list in a single step, so a call arriving
        // from another thread lands either in this result or in the next one. The stored packages
        // stay.
        calls.swap(iCalls);
        return calls;
    }

    // The packages of the latest FetchInstalledProductsRegions call; empty before the first one.
    std::vector<NChartfix::TInstalledPackage> InstalledPackages() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iInstalledPackages;
    }
    std::vector<NChartfix::TUpdatePackage> UpdatePackages() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iUpdatePackages;
    }

private:
    void Add(const std::string& aCall)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        AddLocked(aCall);
    }
    // The caller must hold iMutex.
    void AddLocked(const std::string& aCall) { iCalls.push_back(aCall); }

    // Guards the three containers below; mutable so that the const accessors can lock it.
    mutable std::mutex iMutex;
    std::vector<std::string> iCalls;
    std::vector<NChartfix::TInstalledPackage> iInstalledPackages;
    std::vector<NChartfix::TUpdatePackage> iUpdatePackages;
};

} // namespace ChartfixTest
