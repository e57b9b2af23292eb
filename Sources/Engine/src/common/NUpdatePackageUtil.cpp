/*
 * Flattens the details of an update into a TUpdatePackage, and thins a list of packages to one for
 * each product and region.
 */
#include <Chartfix/NUpdatePackageUtil.h>

#include "RemainingSize.h"

#include <algorithm>
#include <map>
#include <utility>

namespace NChartfix {

namespace NUpdatePackageUtil {

TUpdatePackage Create(const CUpdateInfo& aUpdateInfo, int32_t aUpdateId)
{
    const uint64_t remaining = RemainingSize(aUpdateInfo.GetUpdateInfo());
    // The unknown size is tested first, so it gives 2 whatever IsFetched() says. The all-ones size
    // then becomes -1 in the signed size field.
    const int32_t status = IsUnknownSize(remaining) ? 2 : (aUpdateInfo.IsFetched() ? 1 : 0);
    const auto& product = aUpdateInfo.GetProduct();
    const auto* region = aUpdateInfo.GetUpdateRegion();
    const auto& version = aUpdateInfo.GetVersion();
    return TUpdatePackage(aUpdateId, product.getGroupId(), product.getBaselineMapId(),
                          product.getSupplierId(), product.getProductId(), region ? region->getId() : 0,
                          aUpdateInfo.GetFromVersion().getId(), version.getDateTime(), version.getId(),
                          version.getName(), static_cast<int64_t>(remaining), aUpdateInfo.IsPartial(),
                          aUpdateInfo.IsForcePartial(), status);
}

} // namespace NUpdatePackageUtil

std::vector<TUpdatePackage> FilterByHighestVersion(const std::vector<TUpdatePackage>& aPackages)
{
    // Holds pointers into aPackages, which stay good because that vector is not changed here.
    std::map<std::pair<int32_t, int32_t>, const TUpdatePackage*> highest;
    for (const auto& package : aPackages) {
        const TUpdatePackage*& chosen = highest[{package.productId, package.regionId}];
        // Strictly greater, so of two packages with the same version id the earlier one stays.
        if (!chosen || package.versionId > chosen->versionId)
            chosen = &package;
    }
    std::vector<TUpdatePackage> result;
    result.reserve(highest.size());
    for (const auto& entry : highest)
        result.push_back(*entry.second);
    // The map yields product and region order; the stable sort keeps it among equal update ids.
    std::stable_sort(result.begin(), result.end(), [](const TUpdatePackage& a, const TUpdatePackage& b) {
        return a.updateId < b.updateId;
    });
    return result;
}

} // namespace NChartfix
