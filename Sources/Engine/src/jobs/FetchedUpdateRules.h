#pragma once

#include <cstdint>

namespace NChartfix::NFetchedUpdateRules {

// What to do with one fetched update that the cache records, given the version the head unit has
// installed now and the action ACTIONS.JSON holds for the region.
struct TDecision
{
    // Delete the fetched files of removeFrom -> removeTo.
    bool remove = false;
    int32_t removeFrom = 0;
    int32_t removeTo = 0;
    // Drop the region's entry from ACTIONS.JSON.
    bool dropAction = false;
    // The cache entry is done with and goes; otherwise it stays.
    bool done = false;
};

// A fetched update (aFrom < aTo). aUpdateAction: the region's action is an update (automatic or
// not); aPartialUpdateAction: it is a partial one.
TDecision CheckFetchedUpdate(int32_t aInstalled, int32_t aFrom, int32_t aTo, bool aUpdateAction,
                             bool aPartialUpdateAction);

// A fetched removal or step back (aFrom >= aTo; aTo 0 removes the region).
TDecision CheckFetchedRemoval(int32_t aInstalled, int32_t aFrom, int32_t aTo, bool aUpdateAction);

} // namespace NChartfix::NFetchedUpdateRules
