/*
 * Holds the paths and locale codes of an update client, together with whether the fetch directory
 * was available. That availability is worked out once, while the object is constructed, and is not
 * refreshed if the directory changes later.
 */
#include <Chartfix/CUpdateClientConfig.h>

#include "DownloadLocation.h"

namespace NChartfix {

CUpdateClientConfig::CUpdateClientConfig(const std::string& aMapRootPath,
                                         const std::string& aFetchDirectoryPath,
                                         const std::string& aDiskLocationPath,
                                         const std::string& aActionsFilePath,
                                         const std::string& aCacheFilePath, const std::string& aLanguageCode,
                                         const std::string& aCountryCode)
    : iMapRootPath(aMapRootPath), iFetchDirectoryPath(aFetchDirectoryPath),
      iDiskLocationPath(aDiskLocationPath), iActionsFilePath(aActionsFilePath),
      iCacheFilePath(aCacheFilePath), iLanguageCode(aLanguageCode), iCountryCode(aCountryCode),
      iFetchDirectoryAvailable(CheckDownloadLocationAvailability(aFetchDirectoryPath))
{}

// Copying carries the stored availability result along without checking the directory again;
// constructing a new object from the paths does check.
CUpdateClientConfig::CUpdateClientConfig(const CUpdateClientConfig&) = default;
CUpdateClientConfig& CUpdateClientConfig::operator=(const CUpdateClientConfig&) = default;
CUpdateClientConfig::~CUpdateClientConfig() = default;

} // namespace NChartfix
