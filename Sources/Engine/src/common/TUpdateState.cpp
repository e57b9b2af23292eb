/*
 * Names update states for strings and streams, using the numeric value as the index into a table
 * of eight.
 */
#include <Chartfix/TUpdateState.h>

#include <array>

namespace NChartfix {

std::string ToString(TUpdateState aState)
{
    static const std::array<const char*, 8> names = {
        "EStateDoesNotExist",    "EStateUnknown", "EStateAvailable",  "EStateFetching",
        "EStateRemovingFetched", "EStateFetched", "EStateInstalling", "EStateInstalled",
    };
    if (aState >= 0 && static_cast<std::size_t>(aState) < names.size())
        return names[static_cast<std::size_t>(aState)];
    // Keeps the number visible for values outside 0 to 7: 9 becomes EStateInvalid(9).
    return "EStateInvalid(" + std::to_string(static_cast<int32_t>(aState)) + ")";
}

std::ostream& operator<<(std::ostream& aStream, TUpdateState aState)
{
    return aStream << ToString(aState);
}

} // namespace NChartfix
