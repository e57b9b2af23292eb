#pragma once

#include <Chartfix/Export.h>

#include <string>

namespace NChartfix {

// Every path of a stick, the update source, the CA bundle and the language and country codes, as
// the engine reads them. Getters may be called from any thread and answer copies.
class CHARTFIX_API IChartfixConfigurationProvider
{
public:
    virtual ~IChartfixConfigurationProvider();

    virtual std::string GetUpdateSourceURI() const = 0;
    virtual std::string GetMetaDataRootPath() const = 0;
    virtual std::string GetMapRootPath() const = 0;
    virtual std::string GetDownloadLocationRootPath() const = 0;
    virtual std::string GetDownloadLocationUpdatePackagesRootPath() const = 0;
    virtual std::string GetGeneralFilePath() const = 0;
    // The folder that holds ACTIONS.JSON (the download location root), not the file.
    virtual std::string GetActionsFilePath() const = 0;
    virtual std::string GetCertificatesBundlePath() const = 0;
    virtual std::string GetDiskLocation() const = 0;
    virtual std::string GetCacheFilePath() const = 0;
    virtual std::string GetLanguageCode() const = 0;
    virtual std::string GetCountryCode() const = 0;
};

} // namespace NChartfix
