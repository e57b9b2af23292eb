/*
 * Keeps requests in a vector and searches it linearly from the head. Two notions of identity are
 * in play: IsSamePackage compares the packages of requests, while == on the shared pointers means
 * the very same request. Removal for a package spares started requests, except in RemoveOthersFor,
 * which spares just the one given.
 */
#include "CChartfixQueue.h"

#include "CChartfixRequest.h"
#include "CChartfixTask.h"
#include "PackageEquality.h"

#include <algorithm>
#include <stdexcept>

namespace NChartfixScheduler {

// remove_if keeps the order of the survivors, so arrival order holds.
template <typename Predicate> void CChartfixQueue::RemoveIf(Predicate aRemove)
{
    iRequests.erase(std::remove_if(iRequests.begin(), iRequests.end(), aRemove), iRequests.end());
}

void CChartfixQueue::Add(const TRequest& aRequest)
{
    // This also takes out aRequest itself if it is queued and waiting, so it moves to the tail. A
    // started one stays in place, and the search below then prevents a second entry.
    RemoveNotStarted(aRequest->Package());
    if (std::find(iRequests.begin(), iRequests.end(), aRequest) == iRequests.end())
        iRequests.push_back(aRequest);
}

CChartfixQueue::TRequest CChartfixQueue::At(std::size_t aIndex) const
{
    return iRequests.at(aIndex);
}

CChartfixQueue::TRequest CChartfixQueue::Find(const NChartfix::TInstalledPackage& aPackage) const
{
    for (const TRequest& request : iRequests) {
        if (IsSamePackage(request->Package(), aPackage))
            return request;
    }
    return TRequest();
}

CChartfixQueue::TRequest CChartfixQueue::FindNotStarted(const NChartfix::TInstalledPackage& aPackage) const
{
    for (const TRequest& request : iRequests) {
        if (IsSamePackage(request->Package(), aPackage) && request->IsNotStarted())
            return request;
    }
    return TRequest();
}

CChartfixQueue::TRequest CChartfixQueue::FindByJob(int32_t aJobHandle) const
{
    for (const TRequest& request : iRequests) {
        // GetTask() creates a missing task, but a request without jobs still counts as not
        // started, so the search does not change what is waiting.
        if (request->GetTask()->HasJob(aJobHandle))
            return request;
    }
    return TRequest();
}

CChartfixQueue::TRequest CChartfixQueue::TakeLast()
{
    // The queue must not be empty: back() has no defined result then.
    TRequest last = iRequests.back();
    iRequests.pop_back();
    return last;
}

std::vector<CChartfixQueue::TRequest> CChartfixQueue::TakeAll()
{
    std::vector<TRequest> all;
    all.swap(iRequests);
    return all;
}

void CChartfixQueue::Remove(const TRequest& aRequest)
{
    const auto found = std::find(iRequests.begin(), iRequests.end(), aRequest);
    if (found != iRequests.end())
        iRequests.erase(found);
}

void CChartfixQueue::RemoveNotStarted(const NChartfix::TInstalledPackage& aPackage)
{
    RemoveIf([&aPackage](const TRequest& aRequest) {
        return IsSamePackage(aRequest->Package(), aPackage) && aRequest->IsNotStarted();
    });
}

void CChartfixQueue::RemoveOthersFor(const NChartfix::TInstalledPackage& aPackage, const TRequest& aKeep)
{
    RemoveIf([&aPackage, &aKeep](const TRequest& aRequest) {
        return aRequest != aKeep && IsSamePackage(aRequest->Package(), aPackage);
    });
}

} // namespace NChartfixScheduler
