/*
 * Holds the paths and locale codes for an update client together with the outcome of checking its
 * folders. The checks run once, in the constructor, which therefore touches the disk and may log
 * errors. It does not throw for a refused folder but stores the reason, which
 * CUpdateClient::Create later turns into an exception.
 */
#include <Chartfix/CUpdateClientConfig.h>

#include "DownloadLocation.h"

#include "files/Links.h"

#include <Chartfix/ChartfixLog.h>

namespace NChartfix {

namespace {

// Empty, or the logged reason why the folder is refused.
std::string LinkRefusal(const char* aWhat, const std::string& aDiskLocation, const std::string& aFolder)
{
    const std::string link = NFiles::FirstLinkBelow(aDiskLocation, aFolder);
    if (link.empty())
        return std::string();
    // For a link /disk/a and the folder /disk/a/maps, the text ends in "/disk/a (/disk/a/maps)".
    const std::string refusal = std::string("Refusing a ") + aWhat +
                                " reached through a symbolic link: " + link + " (" + aFolder + ")";
    ChartfixLog::LogError(refusal);
    return refusal;
}

} // namespace

// The availability test reads iFetchDirectoryRefusal, so that member must be declared before
// iFetchDirectoryAvailable in the class. The && also keeps a refused folder from being probed,
// which would create and delete files behind the link.
CUpdateClientConfig::CUpdateClientConfig(const std::string& aMapRootPath,
                                         const std::string& aFetchDirectoryPath,
                                         const std::string& aDiskLocationPath,
                                         const std::string& aActionsFilePath,
                                         const std::string& aCacheFilePath, const std::string& aLanguageCode,
                                         const std::string& aCountryCode)
    : iMapRootPath(aMapRootPath), iFetchDirectoryPath(aFetchDirectoryPath),
      iDiskLocationPath(aDiskLocationPath), iActionsFilePath(aActionsFilePath),
      iCacheFilePath(aCacheFilePath), iLanguageCode(aLanguageCode), iCountryCode(aCountryCode),
      iMapRootRefusal(LinkRefusal("map folder", aDiskLocationPath, aMapRootPath)),
      iFetchDirectoryRefusal(LinkRefusal("fetch folder", aDiskLocationPath, aFetchDirectoryPath)),
      iFetchDirectoryAvailable(iFetchDirectoryRefusal.empty() &&
                               CheckDownloadLocationAvailability(aFetchDirectoryPath))
{}

// A copy takes over the stored results and does not check the folders again.
CUpdateClientConfig::CUpdateClientConfig(const CUpdateClientConfig&) = default;
CUpdateClientConfig& CUpdateClientConfig::operator=(const CUpdateClientConfig&) = default;
CUpdateClientConfig::~CUpdateClientConfig() = default;

} // namespace NChartfix
