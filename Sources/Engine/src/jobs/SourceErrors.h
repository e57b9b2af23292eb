#pragma once

#include <Chartfix/TError.h>

#include <string>

namespace NChartfix {

// Call only inside a catch block: the error code for the exception being handled while a job
// fetches from an update source or deletes what was fetched, and the text to record with it. The
// update sources' error classes map one to one (ResourceNotFoundError to EErrorResourceNotFound,
// NoNetworkConnectionError to EErrorNoNetworkConnection, ConnectivityError to
// EErrorConnectionFailed, NoStorageSpaceError to EErrorNoStorageSpace, NoWriteAccessError to
// EErrorNoWriteAccess, AccessDenied to EErrorAccessDenied, CommunicationError to
// EErrorCommunicationError), a cancel gives EErrorJobCancelled, anything else EErrorUnexpected;
// the text is the exception's own.
TError CaughtSourceError(std::string& aText);

} // namespace NChartfix
