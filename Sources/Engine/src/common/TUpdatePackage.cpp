/*
 * Builds the record that describes one update package, either with defaults or from a full set of
 * values.
 */
#include <Chartfix/TUpdatePackage.h>

namespace NChartfix {

// The defaults match a package whose size is unknown: status 2 is what NUpdatePackageUtil::Create
// sets in that case. With versionId 0, TInstalledPackage would not take it for an update.
TUpdatePackage::TUpdatePackage()
    : updateId(-1), productGroupId(-1), baselineId(0), supplierId(0), productId(0), regionId(0),
      fromVersionId(0), versionId(0), sizeInBytes(0), isAllRegions(true), isPartial(false),
      isForcePartial(false), status(2)
{}

// isAllRegions is derived from the region id, so an update without a region, passed as 0, counts
// as all regions.
TUpdatePackage::TUpdatePackage(int32_t aUpdateId, int32_t aProductGroupId, int32_t aBaselineId,
                               int32_t aSupplierId, int32_t aProductId, int32_t aRegionId,
                               int32_t aFromVersionId, const std::string& aMapDataReleaseDate,
                               int32_t aVersionId, const std::string& aVersionName, int64_t aSizeInBytes,
                               bool aIsPartial, bool aIsForcePartial, int32_t aStatus)
    : updateId(aUpdateId), productGroupId(aProductGroupId), baselineId(aBaselineId), supplierId(aSupplierId),
      productId(aProductId), regionId(aRegionId), fromVersionId(aFromVersionId),
      mapDataReleaseDate(aMapDataReleaseDate), versionId(aVersionId), versionName(aVersionName),
      sizeInBytes(aSizeInBytes), isAllRegions(aRegionId == 0), isPartial(aIsPartial),
      isForcePartial(aIsForcePartial), status(aStatus)
{}

} // namespace NChartfix
