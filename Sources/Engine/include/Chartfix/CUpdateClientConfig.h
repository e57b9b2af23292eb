#pragma once

#include <Chartfix/Export.h>

#include <string>

namespace NChartfix {

// The engine's settings for the database updater's clients, one per engine. Whether the fetch
// folder can be written is probed once, at construction (the folder is created when missing);
// copies keep that answer. A map root or fetch folder reached through a symbolic link below the
// disk location is refused then too (nothing may be changed wherever the link leads), and the
// fetch folder is not probed.
class CHARTFIX_API CUpdateClientConfig
{
public:
    CUpdateClientConfig(const std::string& aMapRootPath, const std::string& aFetchDirectoryPath,
                        const std::string& aDiskLocationPath, const std::string& aActionsFilePath,
                        const std::string& aCacheFilePath, const std::string& aLanguageCode,
                        const std::string& aCountryCode);
    CUpdateClientConfig(const CUpdateClientConfig&);
    CUpdateClientConfig& operator=(const CUpdateClientConfig&);
    virtual ~CUpdateClientConfig();

    const std::string& MapRootPath() const { return iMapRootPath; }
    const std::string& FetchDirectoryPath() const { return iFetchDirectoryPath; }
    const std::string& DiskLocationPath() const { return iDiskLocationPath; }
    // The folder of ACTIONS.JSON.
    const std::string& ActionsFilePath() const { return iActionsFilePath; }
    // The folder of the fetched-updates cache, ending in a separator.
    const std::string& CacheFilePath() const { return iCacheFilePath; }
    const std::string& LanguageCode() const { return iLanguageCode; }
    const std::string& CountryCode() const { return iCountryCode; }
    bool IsFetchDirectoryAvailable() const { return iFetchDirectoryAvailable; }
    // Empty, or why the map root (respectively the fetch folder) is refused.
    const std::string& MapRootRefusal() const { return iMapRootRefusal; }
    const std::string& FetchDirectoryRefusal() const { return iFetchDirectoryRefusal; }

private:
    std::string iMapRootPath;
    std::string iFetchDirectoryPath;
    std::string iDiskLocationPath;
    std::string iActionsFilePath;
    std::string iCacheFilePath;
    std::string iLanguageCode;
    std::string iCountryCode;
    std::string iMapRootRefusal;
    std::string iFetchDirectoryRefusal;
    bool iFetchDirectoryAvailable;
};

} // namespace NChartfix
