#pragma once

#include <Chartfix/TInstalledPackage.h>

namespace NChartfixScheduler {

// Whether two package records are one package for the scheduler: equal in every field, the
// candidates element by element and the update action included.
bool IsSamePackage(const NChartfix::TInstalledPackage& aFirst, const NChartfix::TInstalledPackage& aSecond);

} // namespace NChartfixScheduler
