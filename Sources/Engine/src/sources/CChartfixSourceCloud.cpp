#include "CChartfixSourceCloud.h"

#include "CurlEasy.h"
#include "CurlErrorMapping.h"
#include "RequestUrl.h"

#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>

#include <curl/curl.h>

#include <cstdint>
#include <ostream>

namespace {

// libcurl's receive buffer: large enough that a fast local transfer costs few callbacks.
constexpr long kReceiveBufferSize = 512 * 1024;

// Shared by the write and the progress callback of one transfer.
struct TTransfer
{
    std::ostream& out;
    Veltor::Nds::Update::IFetchObserver& observer;
    uint64_t written;
};

size_t WriteCallback(char* aData, size_t aSize, size_t aCount, void* aContext)
{
    auto& transfer = *static_cast<TTransfer*>(aContext);
    const size_t bytes = aSize * aCount;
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
    const uint64_t percent = aTotal > 0 ? transfer.written * 100 / static_cast<uint64_t>(aTotal) : 0;
    try {
        transfer.observer.onFetchProgress(static_cast<int>(percent));
    } catch (...) {
        // Any failure of the observer (a cancelled job throws) aborts the transfer.
        return 42;
    }
    return 0;
}

void SetOptions(CURL* aHandle, const std::string& aUrl, TTransfer& aTransfer,
                const std::string& aCertificatesBundlePath, long aLowSpeedTimeSeconds)
{
    curl_easy_setopt(aHandle, CURLOPT_URL, aUrl.c_str());
    curl_easy_setopt(aHandle, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(aHandle, CURLOPT_WRITEDATA, &aTransfer);
    curl_easy_setopt(aHandle, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(aHandle, CURLOPT_XFERINFODATA, &aTransfer);
    curl_easy_setopt(aHandle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(aHandle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(aHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(aHandle, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // Redirects are followed, but only a bounded number of times and only to HTTP(S).
    curl_easy_setopt(aHandle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(aHandle, CURLOPT_MAXREDIRS, CChartfixSourceCloud::kMaxRedirects);
    curl_easy_setopt(aHandle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(aHandle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(aHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(aHandle, CURLOPT_LOW_SPEED_TIME, aLowSpeedTimeSeconds);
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
    TTransfer transfer{aOut, aObserver, 0};
    SetOptions(easy.Get(), url, transfer, iCertificatesBundlePath, iLowSpeedTimeSeconds);
    const CURLcode result = curl_easy_perform(easy.Get());
    long status = 0;
    const CURLcode infoResult = curl_easy_getinfo(easy.Get(), CURLINFO_RESPONSE_CODE, &status);
    easy.Reset();
    NChartfix::NCurl::ThrowForResult(result, iStorageDirectory);
    NChartfix::NCurl::ThrowForResult(infoResult, iStorageDirectory);
    NChartfix::NCurl::ThrowForHttpStatus(status);
}
