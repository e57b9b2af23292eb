#pragma once

#include <cstdint>

namespace NChartfix {

// Whether an update catalog request refreshes the catalogs from the update sources first. Every
// value but ECatalogNoRefresh refreshes; unknown values behave like ECatalogNoRefresh.
enum TUpdateCatalogType : int32_t
{
    ECatalogRefresh0 = 0,
    ECatalogNoRefresh = 1,
    ECatalogRefresh2 = 2,
    ECatalogRefresh3 = 3,
};

} // namespace NChartfix
