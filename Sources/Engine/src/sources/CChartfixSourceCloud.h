#pragma once

#include <Chartfix/CChartfixSource.h>

#include <string>

// The update service over HTTP(S), through libcurl's easy interface: one GET per file, the body
// streamed into the caller's stream, failures thrown as the engine's error classes. Keeps nothing
// between calls but its settings, so one object serves one job step after the other; libcurl runs
// on the calling thread. An answer longer than its Content-Length is cut off and fails as libcurl's
// CURLE_FILESIZE_EXCEEDED.
class CChartfixSourceCloud : public NChartfix::CChartfixSource
{
public:
    static constexpr long kMaxRedirects = 10;
    static constexpr long kDefaultLowSpeedTimeSeconds = 30;

    // aStorageDirectory is where fetched files go: a failed write is a full disk when that volume
    // is (nearly) full. The URI and the key are secrets of the deployment and never logged.
    CChartfixSourceCloud(const std::string& aUri, const std::string& aCertificatesBundlePath,
                         const std::string& aAccessKey, const std::string& aStorageDirectory = std::string());
    ~CChartfixSourceCloud() override;

    using NChartfix::CChartfixSource::fetch;
    void fetch(const std::string& aRelativePath, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;

    // A transfer below 1 byte per second for this long is aborted (tests shorten it).
    void SetLowSpeedTime(long aSeconds) { iLowSpeedTimeSeconds = aSeconds; }

private:
    const std::string iCertificatesBundlePath;
    const std::string iAccessKey;
    const std::string iStorageDirectory;
    long iLowSpeedTimeSeconds;
};
