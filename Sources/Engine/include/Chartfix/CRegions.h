#pragma once

#include <Chartfix/Export.h>

#include <cstdint>
#include <ostream>
#include <set>

namespace NChartfix {

// A selection of one product's update regions: explicit region ids and an all-regions flag, both
// of which may be set. A default selection means all regions.
class CHARTFIX_API CRegions
{
public:
    explicit CRegions(bool aAllRegions = true);
    CRegions(int32_t aRegionId, bool aAllRegions);
    CRegions(const std::set<int32_t>& aRegions, bool aAllRegions);
    CRegions(const CRegions&);
    CRegions& operator=(const CRegions&);
    ~CRegions();

    const std::set<int32_t>& Get() const { return regions; }
    bool AllRegions() const { return allRegions; }

    // Equal when both the ids and the flag are equal.
    bool operator==(const CRegions& aOther) const;
    bool operator!=(const CRegions& aOther) const { return !(*this == aOther); }

private:
    std::set<int32_t> regions;
    bool allRegions;
};

// "<AllRegions> + " when the flag is set, then "{ 1, 2 }".
CHARTFIX_API std::ostream& operator<<(std::ostream& aStream, const CRegions& aRegions);

} // namespace NChartfix
