#pragma once

#include <cstdint>

namespace NChartfix {

// Which version filtering strategy an update catalog request uses.
enum TVersionsToInclude : int32_t
{
    // Incremental or partial from the preferred update type (and GENERAL.JSON's speeds).
    EIncludeZeroAndHighestVersion = 0,
    // Incremental or partial from the version numbers and the target version's name.
    EIncludeZeroAndHighestVersion2 = 1,
};

} // namespace NChartfix
