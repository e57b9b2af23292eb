#pragma once

#include <Chartfix/TInstalledPackage.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NChartfixScheduler {

class CChartfixRequest;

// The scheduler's requests in arrival order (index 0 is the head) and the scheduler's lock. The
// operations do not lock: the scheduler holds Mutex() around each of its own operations, and the
// lock is here so that copies of a scheduler, which share the queue, share it too.
class CChartfixQueue
{
public:
    using TRequest = boost::shared_ptr<CChartfixRequest>;

    // Drops the waiting requests for the same package first; a request already queued is not
    // added again.
    void Add(const TRequest& aRequest);
    // Throws std::out_of_range past the end.
    TRequest At(std::size_t aIndex) const;
    // The first request for the package, from the head; none when there is none.
    TRequest Find(const NChartfix::TInstalledPackage& aPackage) const;
    TRequest FindNotStarted(const NChartfix::TInstalledPackage& aPackage) const;
    // The first request that recorded a job with the handle.
    TRequest FindByJob(int32_t aJobHandle) const;
    bool IsEmpty() const { return iRequests.empty(); }
    std::size_t Size() const { return iRequests.size(); }
    TRequest TakeLast();
    void Remove(const TRequest& aRequest);
    void RemoveNotStarted(const NChartfix::TInstalledPackage& aPackage);
    // Every request for the package but the one given, started or not.
    void RemoveOthersFor(const NChartfix::TInstalledPackage& aPackage, const TRequest& aKeep);
    // Empties the queue; the requests are handed back, so the caller decides when they go.
    std::vector<TRequest> TakeAll();

    boost::recursive_mutex& Mutex() { return iMutex; }

private:
    template <typename Predicate> void RemoveIf(Predicate aRemove);

    std::vector<TRequest> iRequests;
    boost::recursive_mutex iMutex;
};

} // namespace NChartfixScheduler
