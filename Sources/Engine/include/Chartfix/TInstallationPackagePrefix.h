#pragma once

#include <Chartfix/Export.h>

#include <cstdint>
#include <ostream>

namespace NChartfix {

// The head-unit family of a stick, as the start of its content metadata file name shows it.
enum TInstallationPackagePrefix : int32_t
{
    EPrefixZeph = 0,
    EPrefixZeph21 = 1,
};

// "ZEPH", "ZEPH21", or "Unknown" for any other value.
CHARTFIX_API std::ostream& operator<<(std::ostream& aStream, TInstallationPackagePrefix aPrefix);

} // namespace NChartfix
