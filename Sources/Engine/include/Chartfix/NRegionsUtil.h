#pragma once

#include <Chartfix/CRegions.h>
#include <Chartfix/Export.h>

namespace NChartfix::NRegionsUtil {

// Union of the ids; either flag.
CHARTFIX_API CRegions Merge(const CRegions& aA, const CRegions& aB);
// A copy of a when b means all regions, else the ids of both without the flag.
CHARTFIX_API CRegions Filter(const CRegions& aA, const CRegions& aB);
// a merged with b filtered by a: a unchanged unless a means all regions.
CHARTFIX_API CRegions Expand(const CRegions& aA, const CRegions& aB);
// Every id of a is an id of b; the flags are not looked at.
CHARTFIX_API bool IsValid(const CRegions& aA, const CRegions& aB);

} // namespace NChartfix::NRegionsUtil
