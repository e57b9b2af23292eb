#pragma once

#include <cstdint>

namespace NChartfix {

// The kind of region update an update catalog request prefers.
enum TPreferredUpdateType : int32_t
{
    // The engine chooses from GENERAL.JSON's speeds and temporary space.
    EPreferredUpdateTypeNone = 0,
    EPreferredUpdateTypeIncremental = 1,
    EPreferredUpdateTypePartial = 2,
};

} // namespace NChartfix
