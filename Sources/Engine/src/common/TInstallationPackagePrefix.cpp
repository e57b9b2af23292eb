/*
 * Streams a package prefix as text; a value outside the two cases prints Unknown.
 */
#include <Chartfix/TInstallationPackagePrefix.h>

namespace NChartfix {

std::ostream& operator<<(std::ostream& aStream, TInstallationPackagePrefix aPrefix)
{
    switch (aPrefix) {
    case EPrefixZeph:
        return aStream << "ZEPH";
    case EPrefixZeph21:
        return aStream << "ZEPH21";
    }
    return aStream << "Unknown";
}

} // namespace NChartfix
