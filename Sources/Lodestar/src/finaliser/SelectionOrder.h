#pragma once

#include <Chartfix/TInstalledPackage.h>

namespace LodestarFinaliser {

// The order of ACTIONS.JSON: ascending by product group, baseline, supplier, product, region and
// version id.
bool ComesBefore(const NChartfix::TInstalledPackage& aFirst, const NChartfix::TInstalledPackage& aSecond);
void SortSelection(NChartfix::TInstalledPackageSelection& aSelection);

} // namespace LodestarFinaliser
