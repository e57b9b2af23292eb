/*
 * Keeps the engine's configured paths, source URI and locale codes, and hands them out as copies.
 * Initialise stores the given roots and builds the derived paths from them, and the getters go
 * through Read, which takes the same mutex. A getter may therefore run on one thread while
 * Initialise runs on another.
 */
#include <Chartfix/CChartfixConfigurationProvider.h>

#include "common/Constants.h"

#include <boost/thread/lock_guard.hpp>

namespace NChartfix {

IChartfixConfigurationProvider::~IChartfixConfigurationProvider() = default;

CChartfixConfigurationProvider::CChartfixConfigurationProvider() = default;

CChartfixConfigurationProvider::~CChartfixConfigurationProvider() = default;

bool CChartfixConfigurationProvider::Initialise(
    const std::string& aMetaDataRootPath, const std::string& aDownloadLocationRootPath,
    const std::string& aDiskLocation, const std::string& aCacheFilePath, const std::string& aUpdateSourceURI,
    const std::string& aCertificatesBundlePath, const std::string& aLanguageCode,
    const std::string& aCountryCode)
{
    // Held over all the assignments, so no getter can copy a string that is half written.
    boost::lock_guard<boost::mutex> lock(iMutex);
    iMetaDataRootPath = aMetaDataRootPath;
    iDownloadLocationRootPath = aDownloadLocationRootPath;
    iDiskLocation = aDiskLocation;
    iCacheFilePath = aCacheFilePath;
    iUpdateSourceURI = aUpdateSourceURI;
    iCertificatesBundlePath = aCertificatesBundlePath;
    iLanguageCode = aLanguageCode;
    iCountryCode = aCountryCode;
    // The suffixes begin with a slash, so a root is expected without a trailing one: "/stick"
    // gives "/stick/nds_meta_data" and "/stick/GENERAL.JSON". These paths are stored, so a change
    // to a root must rebuild them too.
    iMapRootPath = aMetaDataRootPath + NConstants::kMapRootSuffix;
    iGeneralFilePath = aMetaDataRootPath + NConstants::kGeneralFileSuffix;
    iDownloadLocationUpdatePackagesRootPath = aDownloadLocationRootPath + NConstants::kUpdatePackagesSuffix;
    return true;
}

// Leaves the stored values as they are; the getters go on returning them afterwards.
bool CChartfixConfigurationProvider::Finalise()
{
    return true;
}

std::string CChartfixConfigurationProvider::Read(const std::string& aValue) const
{
    // The getters pass their member by reference, which does not read it; the copy is made by the
    // return below, before the lock is released. Returning a reference instead would let the text
    // be read unguarded.
    boost::lock_guard<boost::mutex> lock(iMutex);
    return aValue;
}

std::string CChartfixConfigurationProvider::GetUpdateSourceURI() const
{
    return Read(iUpdateSourceURI);
}

std::string CChartfixConfigurationProvider::GetMetaDataRootPath() const
{
    return Read(iMetaDataRootPath);
}

std::string CChartfixConfigurationProvider::GetMapRootPath() const
{
    return Read(iMapRootPath);
}

std::string CChartfixConfigurationProvider::GetDownloadLocationRootPath() const
{
    return Read(iDownloadLocationRootPath);
}

std::string CChartfixConfigurationProvider::GetDownloadLocationUpdatePackagesRootPath() const
{
    return Read(iDownloadLocationUpdatePackagesRootPath);
}

std::string CChartfixConfigurationProvider::GetGeneralFilePath() const
{
    return Read(iGeneralFilePath);
}

std::string CChartfixConfigurationProvider::GetActionsFilePath() const
{
    return Read(iDownloadLocationRootPath);
}

std::string CChartfixConfigurationProvider::GetCertificatesBundlePath() const
{
    return Read(iCertificatesBundlePath);
}

std::string CChartfixConfigurationProvider::GetDiskLocation() const
{
    return Read(iDiskLocation);
}

std::string CChartfixConfigurationProvider::GetCacheFilePath() const
{
    return Read(iCacheFilePath);
}

std::string CChartfixConfigurationProvider::GetLanguageCode() const
{
    return Read(iLanguageCode);
}

std::string CChartfixConfigurationProvider::GetCountryCode() const
{
    return Read(iCountryCode);
}

} // namespace NChartfix
