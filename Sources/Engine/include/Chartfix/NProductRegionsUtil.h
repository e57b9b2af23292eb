#pragma once

#include <Chartfix/CProductRegions.h>
#include <Chartfix/Export.h>
#include <Chartfix/TError.h>

namespace NChartfix::NProductRegionsUtil {

// The products of the request that the reference has, each filtered by the reference's selection.
CHARTFIX_API CProductRegions Filter(const CProductRegions& aRequest, const CProductRegions& aReference);
// The same with NRegionsUtil::Expand.
CHARTFIX_API CProductRegions Expand(const CProductRegions& aRequest, const CProductRegions& aReference);
// False with EErrorUnknownProduct or EErrorUnknownRegion for the first product (ascending) that
// the reference lacks or whose regions it does not all have.
CHARTFIX_API bool IsValid(const CProductRegions& aRequest, const CProductRegions& aReference, TError& aError);
CHARTFIX_API bool IsValid(const CProductRegions& aRequest, const CProductRegions& aReference);

} // namespace NChartfix::NProductRegionsUtil
