/*
 * Forwards each engine report to the target through Pass, until Detach clears the target. Pass
 * reads the target and enters its thread in iPassing under one lock, then makes the call unlocked
 * and takes the entry out again. Detach clears the target under the same lock and waits for the
 * entries of other threads to go. A report therefore either finds no target and is dropped, or is
 * seen and waited for by Detach.
 */
#include "engine/ObserverRelay.h"

#include <algorithm>

namespace LodestarEngine {

ObserverRelay::ObserverRelay(NChartfix::IChartfixObserver& aTarget) : iTarget(&aTarget) {}

ObserverRelay::~ObserverRelay() = default;

// Entries of the calling thread are left out of the wait, because a report that itself calls
// Detach would otherwise wait for its own end forever. With iPassing holding A, A and B and the
// call made on A, only B is waited for.
void ObserverRelay::Detach()
{
    std::unique_lock<std::mutex> lock(iMutex);
    iTarget = nullptr;
    const auto self = std::this_thread::get_id();
    iPassed.wait(lock, [this, self] {
        return std::all_of(iPassing.begin(), iPassing.end(),
                           [self](std::thread::id aId) { return aId == self; });
    });
}

template <typename Report> void ObserverRelay::Pass(Report aReport)
{
    NChartfix::IChartfixObserver* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(iMutex);
        if (!iTarget)
            return;
        target = iTarget;
        // Entered before the lock is released; in a gap between the two, Detach could return while
        // this report was still about to use the target.
        iPassing.insert(std::this_thread::get_id());
    }
    // Takes the entry out in a destructor, so that it also goes when the report throws; a leftover
    // entry would block a later Detach from another thread.
    struct Done
    {
        ObserverRelay& relay;
        ~Done()
        {
            std::lock_guard<std::mutex> lock(relay.iMutex);
            // Erases one entry by iterator. Erasing by value would also remove those of outer
            // reports still running on this thread.
            relay.iPassing.erase(relay.iPassing.find(std::this_thread::get_id()));
            // Notified under the lock, so that a waiting Detach cannot return, and its caller
            // cannot destroy the relay, before this call is done.
            relay.iPassed.notify_all();
        }
    } done{*this};
    // Runs without the lock, so the target may call Detach or cause another report on this thread
    // without a deadlock.
    aReport(*target);
}

void ObserverRelay::FetchInstalledProductsRegions(const int32_t& aJobHandle,
                                                  const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                                  const NChartfix::TError& aError)
{
    // Capturing by reference is enough here and below, since Pass runs the lambda before it
    // returns.
    Pass([&](NChartfix::IChartfixObserver& aTarget) {
        aTarget.FetchInstalledProductsRegions(aJobHandle, aPackages, aError);
    });
}

void ObserverRelay::UpdateCatalog(const int32_t& aJobHandle,
                                  const NChartfix::TUpdateCatalogType& aCatalogType,
                                  const std::vector<NChartfix::TUpdatePackage>& aPackages,
                                  const NChartfix::TError& aError)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) {
        aTarget.UpdateCatalog(aJobHandle, aCatalogType, aPackages, aError);
    });
}

void ObserverRelay::JobAdded(const int32_t& aJobHandle, const NChartfix::TError& aError)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.JobAdded(aJobHandle, aError); });
}

void ObserverRelay::JobStarted(const int32_t& aJobHandle)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.JobStarted(aJobHandle); });
}

void ObserverRelay::JobProgress(const int32_t& aJobHandle, const int32_t& aProgress)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.JobProgress(aJobHandle, aProgress); });
}

void ObserverRelay::JobFinished(const int32_t& aJobHandle, const NChartfix::TJobState& aJobState,
                                const NChartfix::TError& aError)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.JobFinished(aJobHandle, aJobState, aError); });
}

void ObserverRelay::VersionChanged(const std::string& aVersion)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.VersionChanged(aVersion); });
}

void ObserverRelay::UniqueIdChanged(const std::string& aUniqueId)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.UniqueIdChanged(aUniqueId); });
}

void ObserverRelay::ZelkoApiVersionChanged(int32_t aLibraryApiVersion, int32_t aDeviceApiVersion)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) {
        aTarget.ZelkoApiVersionChanged(aLibraryApiVersion, aDeviceApiVersion);
    });
}

void ObserverRelay::FreeMapSpaceChanged(const int64_t& aBytes)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.FreeMapSpaceChanged(aBytes); });
}

void ObserverRelay::UsedMapSpaceChanged(const int64_t& aBytes)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.UsedMapSpaceChanged(aBytes); });
}

void ObserverRelay::TempMapSpaceChanged(const int64_t& aBytes)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.TempMapSpaceChanged(aBytes); });
}

void ObserverRelay::OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int32_t aPercent)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) { aTarget.OnTaskProgress(aPackage, aPercent); });
}

void ObserverRelay::OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                            std::vector<int32_t> aUpdateIds,
                                            NChartfixScheduler::TaskType aTaskType)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) {
        // The ids can be moved on because Pass calls the report at most once.
        aTarget.OnScheduledTaskFinished(aPackage, std::move(aUpdateIds), aTaskType);
    });
}

void ObserverRelay::OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage,
                                          const NChartfix::TError& aError,
                                          NChartfixScheduler::TaskType aTaskType)
{
    Pass([&](NChartfix::IChartfixObserver& aTarget) {
        aTarget.OnScheduledTaskFailed(aPackage, aError, aTaskType);
    });
}

} // namespace LodestarEngine
