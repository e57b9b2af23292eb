#pragma once

#include <Chartfix/IChartfixConfigurationProvider.h>

#include <boost/thread/mutex.hpp>

namespace NChartfix {

// The one configuration provider: empty until Initialise, which stores the two roots and derives
// the map root, the GENERAL.JSON path and the update packages folder by plain concatenation.
// Any thread; iMutex guards every string.
class CHARTFIX_API CChartfixConfigurationProvider : public IChartfixConfigurationProvider
{
public:
    CChartfixConfigurationProvider();
    CChartfixConfigurationProvider(const CChartfixConfigurationProvider&) = delete;
    CChartfixConfigurationProvider& operator=(const CChartfixConfigurationProvider&) = delete;
    ~CChartfixConfigurationProvider() override;

    // Replaces every value; answers true.
    bool Initialise(const std::string& aMetaDataRootPath, const std::string& aDownloadLocationRootPath,
                    const std::string& aDiskLocation, const std::string& aCacheFilePath,
                    const std::string& aUpdateSourceURI, const std::string& aCertificatesBundlePath,
                    const std::string& aLanguageCode, const std::string& aCountryCode);
    // Changes nothing; answers true.
    bool Finalise();

    std::string GetUpdateSourceURI() const override;
    std::string GetMetaDataRootPath() const override;
    std::string GetMapRootPath() const override;
    std::string GetDownloadLocationRootPath() const override;
    std::string GetDownloadLocationUpdatePackagesRootPath() const override;
    std::string GetGeneralFilePath() const override;
    std::string GetActionsFilePath() const override;
    std::string GetCertificatesBundlePath() const override;
    std::string GetDiskLocation() const override;
    std::string GetCacheFilePath() const override;
    std::string GetLanguageCode() const override;
    std::string GetCountryCode() const override;

private:
    std::string Read(const std::string& aValue) const;

    mutable boost::mutex iMutex;
    std::string iMapRootPath;
    std::string iMetaDataRootPath;
    std::string iDownloadLocationRootPath;
    std::string iDownloadLocationUpdatePackagesRootPath;
    std::string iGeneralFilePath;
    std::string iDiskLocation;
    std::string iCacheFilePath;
    std::string iUpdateSourceURI;
    std::string iCertificatesBundlePath;
    std::string iLanguageCode;
    std::string iCountryCode;
};

} // namespace NChartfix
