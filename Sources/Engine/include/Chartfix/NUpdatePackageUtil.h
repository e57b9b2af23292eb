#pragma once

#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/Export.h>
#include <Chartfix/TUpdatePackage.h>

#include <cstdint>
#include <vector>

namespace NChartfix {

namespace NUpdatePackageUtil {

// The package that offers the update under the given registry id.
CHARTFIX_API TUpdatePackage Create(const CUpdateInfo& aUpdateInfo, int32_t aUpdateId);

} // namespace NUpdatePackageUtil

// Per product and region the package with the highest version (the first of equals), ordered by
// update id.
CHARTFIX_API std::vector<TUpdatePackage> FilterByHighestVersion(const std::vector<TUpdatePackage>& aPackages);

} // namespace NChartfix
