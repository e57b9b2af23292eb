#pragma once

#include <Veltor/Nds/Update/UpdateInfo.h>

#include <cstdint>

namespace NChartfix::NLogValues {

// Booleans in log lines.
inline const char* Text(bool aValue)
{
    return aValue ? "true" : "false";
}

// Sizes and counts in log lines that print them as %u: the low 32 bits.
inline unsigned Low32(uint64_t aValue)
{
    return static_cast<unsigned>(aValue & 0xffffffffu);
}

} // namespace NChartfix::NLogValues
