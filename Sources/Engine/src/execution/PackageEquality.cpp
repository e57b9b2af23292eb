/*
 * Compares two installed packages by value. Each record is viewed as a tuple of references to its
 * fields, and the candidate lists are then compared pair by pair with a second such tuple.
 */
#include "PackageEquality.h"

#include <tuple>

namespace NChartfixScheduler {

namespace {

auto Fields(const NChartfix::TUpdatePackage& aPackage)
{
    // std::tie copies nothing, so the tuple is valid only while the package lives. A field that is
    // not listed here does not take part in the comparison.
    return std::tie(aPackage.updateId, aPackage.productGroupId, aPackage.baselineId, aPackage.supplierId,
                    aPackage.productId, aPackage.regionId, aPackage.fromVersionId,
                    aPackage.mapDataReleaseDate, aPackage.versionId, aPackage.versionName,
                    aPackage.sizeInBytes, aPackage.isAllRegions, aPackage.isPartial, aPackage.isForcePartial,
                    aPackage.status);
}

bool IsSameCandidate(const NChartfix::TUpdatePackage& aFirst, const NChartfix::TUpdatePackage& aSecond)
{
    return Fields(aFirst) == Fields(aSecond);
}

auto Fields(const NChartfix::TInstalledPackage& aPackage)
{
    return std::tie(aPackage.name, aPackage.productGroupId, aPackage.productId, aPackage.regionId,
                    aPackage.baselineId, aPackage.supplierId, aPackage.versionId, aPackage.versionName,
                    aPackage.mapDataReleaseDate, aPackage.productTypeMask, aPackage.isAllRegions,
                    aPackage.sizeInBytes, aPackage.updateAction.operation, aPackage.updateAction.type,
                    aPackage.updateAction.forcePartial);
}

} // namespace

bool IsSamePackage(const NChartfix::TInstalledPackage& aFirst, const NChartfix::TInstalledPackage& aSecond)
{
    // The equal sizes established here make the shared index below valid for both lists. Order
    // counts: candidates A, B differ from B, A.
    if (Fields(aFirst) != Fields(aSecond) || aFirst.updatePackages.size() != aSecond.updatePackages.size())
        return false;
    for (std::size_t i = 0; i < aFirst.updatePackages.size(); ++i) {
        if (!IsSameCandidate(aFirst.updatePackages[i], aSecond.updatePackages[i]))
            return false;
    }
    return true;
}

} // namespace NChartfixScheduler
