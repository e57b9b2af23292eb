#pragma once

#include <Chartfix/TError.h>

#include <string>

namespace NChartfix {

// Call only inside a catch block: the error code for the exception being handled while a job reads
// the installed products and regions, and the text it logs for it ("ZELKO error:
// GetInstalledProducts/Regions threw a DatabaseError exception: ..."). Database errors give
// EErrorMapAccess, an unusable fetch folder EErrorNoWriteAccess, a refused access
// EErrorAccessDenied, a communication error EErrorCommunicationError, anything else
// EErrorUnexpected.
TError CaughtReadingError(std::string& aLogText);

} // namespace NChartfix
