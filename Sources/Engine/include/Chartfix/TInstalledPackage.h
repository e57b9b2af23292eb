#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/TUpdateAction.h>
#include <Chartfix/TUpdatePackage.h>

#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NChartfix {

// An installed product (regionId 0) or update region with its candidate update and removal
// packages and the action chosen for ACTIONS.JSON.
struct CHARTFIX_API TInstalledPackage
{
    TInstalledPackage();
    // isAllRegions is set to (aRegionId == 0).
    TInstalledPackage(const std::string& aName, int32_t aProductGroupId, int32_t aProductId,
                      int32_t aRegionId, int32_t aBaselineId, int32_t aSupplierId, int32_t aVersionId,
                      const std::string& aVersionName, const std::string& aMapDataReleaseDate,
                      int32_t aProductTypeMask, std::vector<TUpdatePackage> aUpdatePackages,
                      int64_t aSizeInBytes, const TUpdateAction& aUpdateAction);

    // The first candidate with a versionId other than 0; throws std::runtime_error when none.
    TUpdatePackage GetUpdatePackage() const;
    // The first removal candidate from the installed version; throws std::runtime_error when none.
    TUpdatePackage GetRemovalPackage() const;
    // The first removal candidate from a version above the installed one; throws when none.
    TUpdatePackage GetRemovalPackageForHighestVersion() const;
    bool HasRemovalPackage() const;
    bool HasUpdatePackage() const;

    std::string name;
    int32_t productGroupId;
    int32_t productId;
    int32_t regionId;
    int32_t baselineId;
    int32_t supplierId;
    int32_t versionId;
    std::string versionName;
    std::string mapDataReleaseDate;
    // Bit 0: navigation. 0 for a region-level package.
    int32_t productTypeMask;
    bool isAllRegions;
    std::vector<TUpdatePackage> updatePackages;
    int64_t sizeInBytes;
    TUpdateAction updateAction;
};

using TInstalledPackageSelection = std::vector<TInstalledPackage>;

namespace NInstalledPackageUtil {

// A product-level package: region 0, no version name or date, size 0, a default action.
CHARTFIX_API TInstalledPackage Create(const Veltor::Nds::Update::ProductInfo& aProductInfo);
// A region-level package of the given size, type mask 0, a default action.
CHARTFIX_API TInstalledPackage Create(const Veltor::Nds::Update::UpdateRegionInfo& aRegionInfo,
                                      int64_t aSizeInBytes);

} // namespace NInstalledPackageUtil

} // namespace NChartfix
