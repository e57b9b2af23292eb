#pragma once

#include <Chartfix/Export.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace NChartfix {

// The engine's error code: recorded on jobs, passed unchanged to the client.
enum TError : int32_t
{
    EErrorNone = 0,
    EErrorUnexpected = 1,
    EErrorMapAccess = 2,
    EErrorNoProductsInstalled = 3,
    EErrorNoSourcesConfigured = 4,
    EErrorUnknownProduct = 5,
    EErrorUnknownRegion = 6,
    EErrorRequestInProgress = 7,
    EErrorUpdateNotFound = 8,
    EErrorResourceNotFound = 9,
    EErrorNoStorageSpace = 10,
    EErrorConnectionFailed = 11,
    EErrorNoWriteAccess = 12,
    EErrorUnsupportedUpdate = 13,
    EErrorUnsupportedParameter = 14,
    EErrorCatalogNotAvailable = 15,
    EErrorJobNotFound = 16,
    EErrorOutOfDiskSpaceQuota = 17,
    EErrorAccessDenied = 18,
    EErrorCommunicationError = 19,
    EErrorNoNetworkConnection = 20,
    EErrorJobCancelled = 21,
    EErrorNoMoreFetchingAllowed = 22,
    // GENERAL.JSON cannot be parsed.
    EErrorGeneralFileCorrupt = 23,
};

// The enumerator's name for 0 to 22; 23 and unknown values get fixed texts of their own.
CHARTFIX_API std::string ToString(TError aError);
CHARTFIX_API std::ostream& operator<<(std::ostream& aStream, TError aError);

} // namespace NChartfix
