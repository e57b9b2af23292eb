/*
 * Gives each distinct update a numeric id and tracks its state. AddUpdate derives a key from the
 * update's product, region and versions, looks up or allocates the id for that key, and stores the
 * information with a starting state; the other methods work by id. One mutex guards the ids,
 * entries and counter. Logging is done outside it, because the logger is outside code that could
 * call back into the registry.
 */
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixLog.h>

#include "common/RemainingSize.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

namespace NChartfix {

namespace {

TUpdateState InitialState(const CUpdateInfo& aUpdateInfo)
{
    // Tested before the fetched flag, so an update of unknown size starts as EStateUnknown even if
    // it reports itself fetched.
    if (IsUnknownSize(RemainingSize(aUpdateInfo.GetUpdateInfo())))
        return EStateUnknown;
    return aUpdateInfo.IsFetched() ? EStateFetched : EStateAvailable;
}

void LogWithState(const char* aFormat, int32_t aUpdateId, TUpdateState aState)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(aFormat, aUpdateId, ToString(aState).c_str()));
}

} // namespace

CUpdateRegistry::CUpdateRegistry() : iNextId(1)
{
    ChartfixLog::LogInfo("CUpdateRegistry::CUpdateRegistry()");
}

CUpdateRegistry::~CUpdateRegistry()
{
    ChartfixLog::LogInfo("CUpdateRegistry::~CUpdateRegistry()");
    RemoveAllUpdates();
}

// Two updates share an id only if every part here matches. A product update has 0 for region and
// region version, and a region update has 0 for product version, which keeps the two kinds apart.
// The from-version counts too, so updates to version 7 from 5 and from 6 get separate ids.
CUpdateRegistry::TPackageKey CUpdateRegistry::KeyOf(const CUpdateInfo& aUpdateInfo)
{
    const auto& product = aUpdateInfo.GetProduct();
    const auto* productInfo = aUpdateInfo.GetProductInfo();
    const auto* regionInfo = aUpdateInfo.GetUpdateRegionInfo();
    return {product.getBaselineMapId(),
            product.getSupplierId(),
            product.getProductId(),
            regionInfo ? regionInfo->getUpdateRegion().getId() : 0,
            productInfo ? productInfo->getVersion() : 0,
            regionInfo ? regionInfo->getVersion().getId() : 0,
            aUpdateInfo.GetVersion().getId(),
            aUpdateInfo.GetFromVersion().getId(),
            0};
}

int32_t CUpdateRegistry::AddUpdate(const CUpdateInfo& aUpdateInfo)
{
    const TPackageKey key = KeyOf(aUpdateInfo);
    const TUpdateState state = InitialState(aUpdateInfo);
    auto info = boost::make_shared<const CUpdateInfo>(aUpdateInfo);
    int32_t id = 0;
    TUpdateState replacedState = EStateDoesNotExist;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        // emplace leaves a known key's id alone, and the counter advances only for a new key.
        // Adding A, B and A again on a fresh registry returns 1, 2 and 1, and the next new key
        // gets 3.
        const auto allocated = iIds.emplace(key, iNextId);
        if (allocated.second)
            ++iNextId;
        id = allocated.first->second;
        const auto existing = iUpdates.find(id);
        if (existing != iUpdates.end()) {
            // A fetch or installation under way keeps its entry and state; overwriting them would
            // reset the state beneath the running work. The caller still gets the id.
            if (existing->second.state == EStateFetching || existing->second.state == EStateInstalling)
                return id;
            replacedState = existing->second.state;
        }
        iUpdates[id] = TEntry{std::move(info), state};
    }
    if (replacedState != EStateDoesNotExist)
        LogWithState("CUpdateRegistry::RemoveUpdate: [%d], state: %s", id, replacedState);
    LogWithState("CUpdateRegistry::AddUpdate: [%d], state: %s", id, state);
    return id;
}

// Returns shared ownership, so the information stays usable after the entry is replaced or all
// updates are removed.
boost::shared_ptr<const CUpdateInfo> CUpdateRegistry::GetUpdate(int32_t aUpdateId) const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    const auto found = iUpdates.find(aUpdateId);
    return found == iUpdates.end() ? boost::shared_ptr<const CUpdateInfo>() : found->second.info;
}

boost::shared_ptr<CChartfixSource> CUpdateRegistry::GetUpdateSource(int32_t aUpdateId) const
{
    const auto info = GetUpdate(aUpdateId);
    return info ? info->GetSource() : boost::shared_ptr<CChartfixSource>();
}

TUpdateState CUpdateRegistry::GetUpdateState(int32_t aUpdateId) const
{
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        const auto found = iUpdates.find(aUpdateId);
        if (found != iUpdates.end())
            return found->second.state;
    }
    ChartfixLog::LogError(
        ChartfixLog::CreateLogMsg("CUpdateRegistry::GetUpdateState(): Non-existent updateId: %d", aUpdateId));
    return EStateDoesNotExist;
}

void CUpdateRegistry::SetUpdateState(int32_t aUpdateId, TUpdateState aNewState)
{
    // Logged before the lookup, so the line appears even for an unknown id, for which nothing is
    // changed.
    LogWithState("CUpdateRegistry::SetUpdateState(aUpdateId=%d, aNewState=%s)", aUpdateId, aNewState);
    boost::lock_guard<boost::mutex> lock(iMutex);
    const auto found = iUpdates.find(aUpdateId);
    if (found != iUpdates.end())
        found->second.state = aNewState;
}

// Compares and sets under one lock. If two threads both try to move an update from EStateAvailable
// to EStateFetching, one gets true and the other finds the state changed and gets false.
bool CUpdateRegistry::ExchangeUpdateState(int32_t aUpdateId, TUpdateState aExpected, TUpdateState aNewState)
{
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        const auto found = iUpdates.find(aUpdateId);
        if (found == iUpdates.end() || found->second.state != aExpected)
            return false;
        found->second.state = aNewState;
    }
    LogWithState("CUpdateRegistry::SetUpdateState(aUpdateId=%d, aNewState=%s)", aUpdateId, aNewState);
    return true;
}

void CUpdateRegistry::RemoveAllUpdates()
{
    std::map<int32_t, TEntry> removed;
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        removed.swap(iUpdates);
        // Ids start again at 1, so an id kept from before this call may later name a different
        // update.
        iIds.clear();
        iNextId = 1;
    }
    // The entries' sources are released here, outside the lock.
}

} // namespace NChartfix
