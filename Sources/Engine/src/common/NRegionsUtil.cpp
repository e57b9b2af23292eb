/*
 * Combines two region selections, each a set of ids plus an all-regions flag, into a union, an
 * intersection or a subset test, leaving the arguments unchanged.
 */
#include <Chartfix/NRegionsUtil.h>

#include <algorithm>
#include <iterator>

namespace NChartfix::NRegionsUtil {

CRegions Merge(const CRegions& aA, const CRegions& aB)
{
    std::set<int32_t> ids = aA.Get();
    ids.insert(aB.Get().begin(), aB.Get().end());
    return CRegions(ids, aA.AllRegions() || aB.AllRegions());
}

CRegions Filter(const CRegions& aA, const CRegions& aB)
{
    if (aB.AllRegions())
        return aA;
    std::set<int32_t> ids;
    std::set_intersection(aA.Get().begin(), aA.Get().end(), aB.Get().begin(), aB.Get().end(),
                          std::inserter(ids, ids.end()));
    return CRegions(ids, false);
}

CRegions Expand(const CRegions& aA, const CRegions& aB)
{
    // With aA {1,2} and aB {2,3} the filter leaves {2} and the result is {1,2}; other ids of aB
    // come in only when aA covers all regions.
    return Merge(aA, Filter(aB, aA));
}

bool IsValid(const CRegions& aA, const CRegions& aB)
{
    return std::includes(aB.Get().begin(), aB.Get().end(), aA.Get().begin(), aA.Get().end());
}

} // namespace NChartfix::NRegionsUtil
