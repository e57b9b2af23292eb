/*
 * Sorts a package selection by six ids, giving the same id sequence whatever order the packages
 * arrived in.
 */
#include "finaliser/SelectionOrder.h"

#include <algorithm>
#include <tuple>

namespace LodestarFinaliser {

bool ComesBefore(const NChartfix::TInstalledPackage& aFirst, const NChartfix::TInstalledPackage& aSecond)
{
    // Tuples compare from the left: product group 1 with baseline 9 comes before group 2 with
    // baseline 1, and versionId decides only when the other five are equal.
    return std::tie(aFirst.productGroupId, aFirst.baselineId, aFirst.supplierId, aFirst.productId,
                    aFirst.regionId, aFirst.versionId) < std::tie(aSecond.productGroupId, aSecond.baselineId,
                                                                  aSecond.supplierId, aSecond.productId,
                                                                  aSecond.regionId, aSecond.versionId);
}

void SortSelection(NChartfix::TInstalledPackageSelection& aSelection)
{
    std::sort(aSelection.begin(), aSelection.end(), ComesBefore);
}

} // namespace LodestarFinaliser
