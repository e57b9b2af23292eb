#pragma once

#include <Chartfix/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NChartfix {

// An offered update (versionId > 0) or removal (versionId 0) of one product or update region.
struct CHARTFIX_API TUpdatePackage
{
    // Nothing offered: updateId and productGroupId -1, other ids 0, all regions, status 2.
    TUpdatePackage();
    // isAllRegions follows from aRegionId.
    TUpdatePackage(int32_t aUpdateId, int32_t aProductGroupId, int32_t aBaselineId, int32_t aSupplierId,
                   int32_t aProductId, int32_t aRegionId, int32_t aFromVersionId,
                   const std::string& aMapDataReleaseDate, int32_t aVersionId,
                   const std::string& aVersionName, int64_t aSizeInBytes, bool aIsPartial,
                   bool aIsForcePartial, int32_t aStatus);

    int32_t updateId;
    int32_t productGroupId;
    int32_t baselineId;
    int32_t supplierId;
    int32_t productId;
    // 0 for a product-level package.
    int32_t regionId;
    int32_t fromVersionId;
    std::string mapDataReleaseDate;
    // 0 marks a removal package.
    int32_t versionId;
    std::string versionName;
    // Bytes still to fetch; once fetched, the fetched size.
    int64_t sizeInBytes;
    bool isAllRegions;
    bool isPartial;
    bool isForcePartial;
    // 0 offered and not fetched, 1 fetched, 2 no size available.
    int32_t status;
};

} // namespace NChartfix
