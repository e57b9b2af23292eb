/*
 * Turns error codes into their names, for strings and for streams. A code from 0 to 22 is looked
 * up by position, one more code is compared on its own, and the rest become UnknownError.
 */
#include <Chartfix/TError.h>

#include <array>

namespace NChartfix {

namespace {

// The position is the numeric value of the code, so 0 gives EErrorNone and 22 gives
// EErrorNoMoreFetchingAllowed. A new entry must go where its enum value points, or later names
// shift.
const std::array<const char*, 23>& ErrorNames()
{
    static const std::array<const char*, 23> names = {
        "EErrorNone",
        "EErrorUnexpected",
        "EErrorMapAccess",
        "EErrorNoProductsInstalled",
        "EErrorNoSourcesConfigured",
        "EErrorUnknownProduct",
        "EErrorUnknownRegion",
        "EErrorRequestInProgress",
        "EErrorUpdateNotFound",
        "EErrorResourceNotFound",
        "EErrorNoStorageSpace",
        "EErrorConnectionFailed",
        "EErrorNoWriteAccess",
        "EErrorUnsupportedUpdate",
        "EErrorUnsupportedParameter",
        "EErrorCatalogNotAvailable",
        "EErrorJobNotFound",
        "EErrorOutOfDiskSpaceQuota",
        "EErrorAccessDenied",
        "EErrorCommunicationError",
        "EErrorNoNetworkConnection",
        "EErrorJobCancelled",
        "EErrorNoMoreFetchingAllowed",
    };
    return names;
}

} // namespace

std::string ToString(TError aError)
{
    const auto& names = ErrorNames();
    if (aError >= 0 && static_cast<std::size_t>(aError) < names.size())
        return names[static_cast<std::size_t>(aError)];
    if (aError == EErrorGeneralFileCorrupt)
        return "EErrorGeneralFileCorrupt";
    return "UnknownError";
}

std::ostream& operator<<(std::ostream& aStream, TError aError)
{
    return aStream << ToString(aError);
}

} // namespace NChartfix
