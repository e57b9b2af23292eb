#pragma once

#include <Chartfix/IChartfixObserver.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace LodestarEngine {

// Stands between one engine module and the client it reports to, so that the module can be
// destroyed anywhere, at any later time: once detached, the engine's reports go nowhere.
//
// Threads: the engine reports from several threads at once; Detach from any thread. iMutex guards
// the target and the threads that are passing a report on; it is never held while a report runs.
class ObserverRelay : public NChartfix::IChartfixObserver
{
public:
    explicit ObserverRelay(NChartfix::IChartfixObserver& aTarget);
    ObserverRelay(const ObserverRelay&) = delete;
    ObserverRelay& operator=(const ObserverRelay&) = delete;
    ~ObserverRelay() override;

    // No report reaches the target after this returns, and none of another thread is still on its
    // way there (a report of the calling thread's own, under way further up its stack, may finish).
    void Detach();

    void FetchInstalledProductsRegions(const int32_t& aJobHandle,
                                       const std::vector<NChartfix::TInstalledPackage>& aPackages,
                                       const NChartfix::TError& aError) override;
    void UpdateCatalog(const int32_t& aJobHandle, const NChartfix::TUpdateCatalogType& aCatalogType,
                       const std::vector<NChartfix::TUpdatePackage>& aPackages,
                       const NChartfix::TError& aError) override;
    void JobAdded(const int32_t& aJobHandle, const NChartfix::TError& aError) override;
    void JobStarted(const int32_t& aJobHandle) override;
    void JobProgress(const int32_t& aJobHandle, const int32_t& aProgress) override;
    void JobFinished(const int32_t& aJobHandle, const NChartfix::TJobState& aJobState,
                     const NChartfix::TError& aError) override;
    void VersionChanged(const std::string& aVersion) override;
    void UniqueIdChanged(const std::string& aUniqueId) override;
    void ZelkoApiVersionChanged(int32_t aLibraryApiVersion, int32_t aDeviceApiVersion) override;
    void FreeMapSpaceChanged(const int64_t& aBytes) override;
    void UsedMapSpaceChanged(const int64_t& aBytes) override;
    void TempMapSpaceChanged(const int64_t& aBytes) override;
    void OnTaskProgress(const NChartfix::TInstalledPackage& aPackage, int32_t aPercent) override;
    void OnScheduledTaskFinished(const NChartfix::TInstalledPackage& aPackage,
                                 std::vector<int32_t> aUpdateIds,
                                 NChartfixScheduler::TaskType aTaskType) override;
    void OnScheduledTaskFailed(const NChartfix::TInstalledPackage& aPackage, const NChartfix::TError& aError,
                               NChartfixScheduler::TaskType aTaskType) override;

private:
    template <typename Report> void Pass(Report aReport);

    std::mutex iMutex;
    std::condition_variable iPassed;
    NChartfix::IChartfixObserver* iTarget;
    std::multiset<std::thread::id> iPassing;
};

} // namespace LodestarEngine
