/*
 * Turns the outcome of a transfer into the engine's exceptions, so that callers can react to the
 * class of a failure without knowing libcurl or HTTP codes. One function takes libcurl's result
 * code and the other the HTTP status; both return normally on success.
 */
#include "CurlErrorMapping.h"

#include "files/FreeSpace.h"

#include <Chartfix/ChartfixErrors.h>

#include <curl/curl.h>

namespace NChartfix::NCurl {

namespace {

using Veltor::Nds::Update::Exception;

// "cURL: " and libcurl's own text for the code.
std::string CurlText(int aResultCode)
{
    return std::string("cURL: ") + curl_easy_strerror(static_cast<CURLcode>(aResultCode));
}

// Gives, for example, "Access denied: cURL: " followed by libcurl's text.
std::string WithSuffix(const char* aText, int aResultCode)
{
    return std::string(aText) + ": " + CurlText(aResultCode);
}

// The peer-verification code before libcurl 7.62 merged it into CURLE_PEER_FAILED_VERIFICATION.
constexpr int kObsoletePeerFailedVerification = 51;

} // namespace

void ThrowForResult(int aResultCode, const std::string& aStorageDirectory)
{
    // Every case returns or throws, so none falls through into the next group.
    switch (aResultCode) {
    case CURLE_OK:
        return;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        throw NoNetworkConnectionError(WithSuffix("No network connection", aResultCode));
    case CURLE_REMOTE_ACCESS_DENIED:
    // Needs a number of its own because current libcurl headers give
    // CURLE_PEER_FAILED_VERIFICATION the value 60. Two labels with the same value would not
    // compile.
    case kObsoletePeerFailedVerification:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_LOGIN_DENIED:
        throw AccessDenied(WithSuffix("Access denied", aResultCode));
    case CURLE_WRITE_ERROR:
        // With 16383 bytes available the disk counts as full; with 16384 the error is reported as
        // missing write access.
        if (NFiles::AvailableSpace(aStorageDirectory) < kMinimumFreeBytes)
            throw NoStorageSpaceError("Error: Out of disk space");
        throw NoWriteAccessError("Error during file copy");
    case CURLE_SSL_CONNECT_ERROR:
        throw CommunicationError(WithSuffix("Communication error", aResultCode));
    case CURLE_ABORTED_BY_CALLBACK:
        // The one code reported as a cancellation, not as a failed transfer.
        throw Exception::UpdateCancel(WithSuffix("Transfer aborted by observer", aResultCode));
    case CURLE_REMOTE_FILE_NOT_FOUND:
        throw ResourceNotFoundError(WithSuffix("Resource not found", aResultCode));
    default:
        throw Exception::UpdateSourceError(CurlText(aResultCode));
    }
}

void ThrowForHttpStatus(long aStatus)
{
    if (aStatus >= 200 && aStatus <= 299)
        return;
    const std::string message = "cURL: fetching data failed with HTTP code: " + std::to_string(aStatus);
    // A missing file (404) and a refused request (403) get their own classes. Everything else
    // outside 200 to 299, such as 302 or 500, becomes a CommunicationError.
    switch (aStatus) {
    case 400:
    case 404:
    case 410:
        throw ResourceNotFoundError(message);
    case 401:
    case 402:
    case 403:
    case 407:
        throw AccessDenied(message);
    default:
        throw CommunicationError(message);
    }
}

} // namespace NChartfix::NCurl
