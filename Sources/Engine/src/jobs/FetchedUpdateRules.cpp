/*
 * Decides, from version numbers and action flags alone, whether fetched files stay or go. Both
 * checks are chains of early returns, so each condition relies on the ones before it having
 * failed, and reordering them changes the outcome.
 */
#include "FetchedUpdateRules.h"

namespace NChartfix::NFetchedUpdateRules {

namespace {

TDecision Keep()
{
    return TDecision();
}

TDecision Remove(int32_t aFrom, int32_t aTo, bool aDropAction, bool aDone)
{
    TDecision decision;
    decision.remove = true;
    decision.removeFrom = aFrom;
    decision.removeTo = aTo;
    decision.dropAction = aDropAction;
    decision.done = aDone;
    return decision;
}

} // namespace

// For a fetched 5 -> 8, installed 8 removes 5 -> 8 and ends both records; installed 6 removes only
// 5 -> 6 and keeps both.
TDecision CheckFetchedUpdate(int32_t aInstalled, int32_t aFrom, int32_t aTo, bool aUpdateAction,
                             bool aPartialUpdateAction)
{
    // The head unit has installed it (or more).
    if (aInstalled >= aTo)
        return Remove(aFrom, aTo, true, true);
    // It installed part of it: the steps below the installed version go.
    if (aFrom < aInstalled)
        return Remove(aFrom, aInstalled, false, false);
    // Still wanted.
    if (aInstalled == aFrom && aUpdateAction)
        return Keep();
    if (aInstalled != 0 && aUpdateAction)
        return Keep();
    // Only reached without an update action, so the region's entry is left alone.
    if (aInstalled != 0)
        return Remove(aFrom, aTo, false, true);
    // Not installed (any more).
    if (aPartialUpdateAction)
        return Remove(aFrom, aInstalled, false, false);
    return Remove(aFrom, aTo, true, true);
}

TDecision CheckFetchedRemoval(int32_t aInstalled, int32_t aFrom, int32_t aTo, bool aUpdateAction)
{
    if (aTo == 0 && aInstalled == aFrom)
        return Keep();
    if (aTo == 0 && aInstalled < aFrom && aUpdateAction)
        return Keep();
    // An update action does not belong to this removal, so its entry survives.
    if (aUpdateAction)
        return Remove(aFrom, aTo, false, true);
    return Remove(aFrom, aTo, true, true);
}

} // namespace NChartfix::NFetchedUpdateRules
