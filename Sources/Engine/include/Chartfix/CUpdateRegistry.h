#pragma once

#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/Export.h>
#include <Chartfix/TUpdateState.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <array>
#include <cstdint>
#include <map>

namespace NChartfix {

// Every update the catalog jobs found, under a stable integer id, with its state. The same
// transition (product, region, installed versions, version pair) keeps its id for the life of the
// id allocator, also when it is added again.
//
// Used from job steps on the library and execution threads and from the threads that add and
// cancel jobs: iMutex guards everything and is held for each whole operation; nothing calls out
// of the registry while holding it (log lines are written after it is released).
class CHARTFIX_API CUpdateRegistry
{
public:
    CUpdateRegistry();
    CUpdateRegistry(const CUpdateRegistry&) = delete;
    CUpdateRegistry& operator=(const CUpdateRegistry&) = delete;
    virtual ~CUpdateRegistry();

    // The update's id. An update being fetched or installed keeps its entry; any other entry under
    // that id is replaced, and its state follows from the new information.
    int32_t AddUpdate(const CUpdateInfo& aUpdateInfo);
    // An immutable snapshot of the entry, shared; none for an unknown id.
    boost::shared_ptr<const CUpdateInfo> GetUpdate(int32_t aUpdateId) const;
    boost::shared_ptr<CChartfixSource> GetUpdateSource(int32_t aUpdateId) const;
    // EStateDoesNotExist (and an error line) for an unknown id.
    TUpdateState GetUpdateState(int32_t aUpdateId) const;
    // Ignored for an unknown id.
    void SetUpdateState(int32_t aUpdateId, TUpdateState aNewState);
    // Sets the state only when it currently is aExpected, in one step; false otherwise.
    bool ExchangeUpdateState(int32_t aUpdateId, TUpdateState aExpected, TUpdateState aNewState);
    // Forgets every entry and every id: ids start at 1 again.
    void RemoveAllUpdates();

private:
    using TPackageKey = std::array<int32_t, 9>;

    struct TEntry
    {
        boost::shared_ptr<const CUpdateInfo> info;
        TUpdateState state;
    };

    static TPackageKey KeyOf(const CUpdateInfo& aUpdateInfo);

    mutable boost::mutex iMutex;
    int32_t iNextId;
    std::map<TPackageKey, int32_t> iIds;
    std::map<int32_t, TEntry> iUpdates;
};

} // namespace NChartfix
