/*
 * Lists the states a registered update passes through, with text and stream output for logs; the
 * registry reports an id it holds no entry for as EStateDoesNotExist.
 */
#pragma once

#include <Chartfix/Export.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace NChartfix {

// Where one registered update stands.
enum TUpdateState : int32_t
{
    EStateDoesNotExist = 0,
    EStateUnknown = 1,
    EStateAvailable = 2,
    EStateFetching = 3,
    EStateRemovingFetched = 4,
    EStateFetched = 5,
    EStateInstalling = 6,
    EStateInstalled = 7,
};

// The enumerator's name.
CHARTFIX_API std::string ToString(TUpdateState aState);
CHARTFIX_API std::ostream& operator<<(std::ostream& aStream, TUpdateState aState);

} // namespace NChartfix
