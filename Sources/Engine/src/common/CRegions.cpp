/*
 * Describes a choice of regions as a set of ids plus a flag for all regions. The two are kept side
 * by side, and equality compares both, so a flagged set with ids differs from a flagged set
 * without.
 */
#include <Chartfix/CRegions.h>

namespace NChartfix {

CRegions::CRegions(bool aAllRegions) : allRegions(aAllRegions) {}

CRegions::CRegions(int32_t aRegionId, bool aAllRegions) : regions{aRegionId}, allRegions(aAllRegions) {}

CRegions::CRegions(const std::set<int32_t>& aRegions, bool aAllRegions)
    : regions(aRegions), allRegions(aAllRegions)
{}

CRegions::CRegions(const CRegions&) = default;
CRegions& CRegions::operator=(const CRegions&) = default;
CRegions::~CRegions() = default;

bool CRegions::operator==(const CRegions& aOther) const
{
    return allRegions == aOther.allRegions && regions == aOther.regions;
}

std::ostream& operator<<(std::ostream& aStream, const CRegions& aRegions)
{
    if (aRegions.AllRegions())
        aStream << "<AllRegions> + ";
    aStream << "{ ";
    // Empty before the first id only: ids 3 and 5 with the flag set print as "<AllRegions> + { 3,
    // 5 }".
    const char* separator = "";
    for (int32_t id : aRegions.Get()) {
        aStream << separator << id;
        separator = ", ";
    }
    return aStream << " }";
}

} // namespace NChartfix
