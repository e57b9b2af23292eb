/*
 * Streams one file from an HTTP(S) service into the caller's stream. fetch keeps a TTransfer on
 * its stack and hands its address to libcurl, whose callbacks share it while curl_easy_perform
 * runs: the header callback records the announced length, the write callback checks each block
 * against it and counts the bytes written, and the progress callback turns that count into a
 * percentage. Callbacks report failure only through their return values, so fetch throws after
 * libcurl has returned.
 */
#include "CChartfixSourceCloud.h"

#include "CurlEasy.h"
#include "CurlErrorMapping.h"
#include "RequestUrl.h"

#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace {

// libcurl's receive buffer: large enough that a fast local transfer costs few callbacks.
constexpr long kReceiveBufferSize = 512 * 1024;

// Shared by the write and the progress callback of one transfer.
struct TTransfer
{
    std::ostream& out;
    Veltor::Nds::Update::IFetchObserver& observer;
    uint64_t written;
    // The Content-Length of the answer being received, when it gave one.
    std::optional<uint64_t> contentLength;
    // The answer went on beyond its Content-Length.
    bool tooLong;
};

// Notes the Content-Length of each answer (a redirect's, then the final one's). libcurl itself
// forgets it when the body comes chunked, and a hostile service may then send without end.
size_t HeaderCallback(char* aData, size_t aSize, size_t aCount, void* aContext)
{
    auto& transfer = *static_cast<TTransfer*>(aContext);
    const size_t bytes = aSize * aCount;
    // Header data is not null-terminated; the copy gives strtoull a terminated string.
    const std::string line(aData, bytes);
    static const std::string kLength = "content-length:";
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A status line opens a new answer, so a length from the previous one must not limit this
        // one's body.
        transfer.contentLength.reset();
    } else if (line.size() > kLength.size() &&
               std::equal(kLength.begin(), kLength.end(), line.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long length = std::strtoull(line.c_str() + kLength.size(), &end, 10);
        // strtoull sets errno when the number overflows and leaves end at the start when there are
        // no digits; in both cases no length is recorded.
        if (errno == 0 && end != line.c_str() + kLength.size())
            transfer.contentLength = length;
    }
    return bytes;
}

bool BeyondContentLength(const TTransfer& aTransfer, size_t aBytes)
{
    // With a length of 1000 and 900 written, a block of 100 passes and one of 101 does not.
    // Without a recorded length there is no limit.
    return aTransfer.contentLength && aTransfer.written + aBytes > *aTransfer.contentLength;
}

size_t WriteCallback(char* aData, size_t aSize, size_t aCount, void* aContext)
{
    auto& transfer = *static_cast<TTransfer*>(aContext);
    const size_t bytes = aSize * aCount;
    if (BeyondContentLength(transfer, bytes)) {
        transfer.tooLong = true;
        // Taking fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR, which does
        // not tell why; tooLong keeps the reason for fetch.
        return 0;
    }
    // A C++ exception must not pass through libcurl's C frames.
    try {
        transfer.out.write(aData, static_cast<std::streamsize>(bytes));
    } catch (...) {
        return 0;
    }
    if (!transfer.out.good())
        return 0;
    transfer.written += bytes;
    return bytes;
}

int ProgressCallback(void* aContext, curl_off_t aTotal, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<TTransfer*>(aContext);
    // libcurl gives a total of 0 while the size is unknown, which is reported as 0 percent; 512 of
    // 2048 bytes gives 25.
    const uint64_t percent = aTotal > 0 ? transfer.written * 100 / static_cast<uint64_t>(aTotal) : 0;
    try {
        transfer.observer.onFetchProgress(static_cast<int>(percent));
    } catch (...) {
        // Any failure of the observer (a cancelled job throws) aborts the transfer.
        return 42;
    }
    return 0;
}

// libcurl copies the strings but keeps only the pointer to aTransfer, which must therefore outlive
// the transfer.
void SetOptions(CURL* aHandle, const std::string& aUrl, TTransfer& aTransfer,
                const std::string& aCertificatesBundlePath, long aLowSpeedTimeSeconds)
{
    curl_easy_setopt(aHandle, CURLOPT_URL, aUrl.c_str());
    curl_easy_setopt(aHandle, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(aHandle, CURLOPT_WRITEDATA, &aTransfer);
    curl_easy_setopt(aHandle, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(aHandle, CURLOPT_HEADERDATA, &aTransfer);
    curl_easy_setopt(aHandle, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(aHandle, CURLOPT_XFERINFODATA, &aTransfer);
    curl_easy_setopt(aHandle, CURLOPT_HTTPGET, 1L);
    // The progress callback is off by default and runs only with this set to 0.
    curl_easy_setopt(aHandle, CURLOPT_NOPROGRESS, 0L);
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run in a
    // program with several threads.
    curl_easy_setopt(aHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(aHandle, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // Redirects are followed, but only a bounded number of times and only to HTTP(S).
    curl_easy_setopt(aHandle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(aHandle, CURLOPT_MAXREDIRS, CChartfixSourceCloud::kMaxRedirects);
    curl_easy_setopt(aHandle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(aHandle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(aHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(aHandle, CURLOPT_LOW_SPEED_TIME, aLowSpeedTimeSeconds);
    // An empty path leaves libcurl's default certificate store in use.
    if (!aCertificatesBundlePath.empty())
        curl_easy_setopt(aHandle, CURLOPT_CAINFO, aCertificatesBundlePath.c_str());
    curl_easy_setopt(aHandle, CURLOPT_SSL_VERIFYPEER, 1L);
}

} // namespace

CChartfixSourceCloud::CChartfixSourceCloud(const std::string& aUri,
                                           const std::string& aCertificatesBundlePath,
                                           const std::string& aAccessKey,
                                           const std::string& aStorageDirectory)
    : CChartfixSource(aUri), iCertificatesBundlePath(aCertificatesBundlePath), iAccessKey(aAccessKey),
      iStorageDirectory(aStorageDirectory), iLowSpeedTimeSeconds(kDefaultLowSpeedTimeSeconds)
{
    NChartfix::NCurl::EnsureGlobalInit();
}

CChartfixSourceCloud::~CChartfixSourceCloud()
{
    ChartfixLog::LogInfo("~CChartfixSourceCloud");
}

void CChartfixSourceCloud::fetch(const std::string& aRelativePath, std::ostream& aOut,
                                 Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixSourceCloud::fetch(aUri=%s)", aRelativePath.c_str()));
    const std::string url = NChartfix::NRequestUrl::Build(iUri, aRelativePath, iAccessKey);
    NChartfix::NCurl::CCurlEasy easy;
    if (!easy)
        throw Veltor::Nds::Update::Exception::UpdateSourceError("cURL: failed to init session");
    TTransfer transfer{aOut, aObserver, 0, std::nullopt, false};
    SetOptions(easy.Get(), url, transfer, iCertificatesBundlePath, iLowSpeedTimeSeconds);
    CURLcode result = curl_easy_perform(easy.Get());
    // Replaces the plain write error, so an overlong answer is not taken for a failed write to
    // storage.
    if (transfer.tooLong)
        result = CURLE_FILESIZE_EXCEEDED;
    long status = 0;
    const CURLcode infoResult = curl_easy_getinfo(easy.Get(), CURLINFO_RESPONSE_CODE, &status);
    easy.Reset();
    // The transfer result comes first, because a status such as 200 arrives before the body and
    // says nothing about a transfer that broke off later.
    NChartfix::NCurl::ThrowForResult(result, iStorageDirectory);
    NChartfix::NCurl::ThrowForResult(infoResult, iStorageDirectory);
    NChartfix::NCurl::ThrowForHttpStatus(status);
}
