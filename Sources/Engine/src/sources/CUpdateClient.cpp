/*
 * Builds the updater's client from a checked configuration and passes the engine's calls on to it.
 * Create turns a refused or unusable folder into an exception before any client exists, then sets
 * the source, observers, key provider and fixed options. After that the methods forward to the one
 * client object, and whatever it throws reaches the caller unchanged. The object holds no lock of
 * its own.
 */
#include "CUpdateClient.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

namespace {

// 1024 * 1024 bytes, that is 1 MiB.
constexpr uint32_t kWriteBufferSize = 1048576;

} // namespace

IUpdateClient::~IUpdateClient() = default;

std::unique_ptr<CUpdateClient> CUpdateClient::Create(const CUpdateClientConfig& aConfig,
                                                     const Veltor::Nds::Update::IUpdateSource* aSource,
                                                     Veltor::Nds::Update::IFetchObserver* aFetchObserver,
                                                     Veltor::Nds::Update::IUpdateObserver* aUpdateObserver,
                                                     bool aForcePartial)
{
    // The map root is checked first, so when both folders are refused the caller gets
    // DatabaseError and not NoWriteAccessError.
    if (!aConfig.MapRootRefusal().empty())
        throw Veltor::Nds::Update::Exception::DatabaseError(aConfig.MapRootRefusal());
    // A refused fetch folder also counts as unavailable, so this test has to come before the next
    // one. In the other order the caller would get the general message instead of the reason for
    // the refusal.
    if (!aConfig.FetchDirectoryRefusal().empty())
        throw NoWriteAccessError(aConfig.FetchDirectoryRefusal());
    if (!aConfig.IsFetchDirectoryAvailable())
        throw NoWriteAccessError("Cannot access map update fetch directory: " + aConfig.FetchDirectoryPath());
    Veltor::Nds::Update::ClientConfig config(aConfig.FetchDirectoryPath(), aConfig.MapRootPath(),
                                             aConfig.LanguageCode(), aConfig.CountryCode());
    // A null source or observer skips its setter and leaves that part of the configuration as
    // ClientConfig's constructor made it.
    if (aSource)
        config.setUpdateSource(*aSource);
    if (aFetchObserver)
        config.setFetchObserver(*aFetchObserver);
    if (aUpdateObserver)
        config.setUpdateObserver(*aUpdateObserver);
    // Held on the heap so that its address stays the same when ownership moves into the new
    // client. The configuration is given the object itself in the next step, before that move.
    auto keyProvider = std::make_unique<CKeyProvider>();
    config.setKeyProvider(*keyProvider);
    config.setDeleteAfterInstall(true);
    config.setForcePartialUpdates(aForcePartial);
    config.setWriteBufferSize(kWriteBufferSize);
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<CUpdateClient>(new CUpdateClient(std::move(keyProvider), config));
}

// Members are initialised in the order of their declaration, so the provider is already owned when
// the client is built, and it is destroyed after the client.
CUpdateClient::CUpdateClient(std::unique_ptr<CKeyProvider> aKeyProvider,
                             const Veltor::Nds::Update::ClientConfig& aConfig)
    : iKeyProvider(std::move(aKeyProvider)), iClient(aConfig)
{}

CUpdateClient::~CUpdateClient() = default;

void CUpdateClient::getInstalledProducts(std::list<ProductInfo>& aProducts)
{
    iClient.getInstalledProducts(aProducts);
}

void CUpdateClient::getInstalledUpdateRegions(const Product& aProduct, std::list<UpdateRegionInfo>& aRegions)
{
    iClient.getInstalledUpdateRegions(aProduct, aRegions);
}

void CUpdateClient::fetchCatalog(const Product& aProduct)
{
    iClient.fetchCatalog(aProduct);
}

void CUpdateClient::fetchUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion)
{
    iClient.fetchUpdate(aRegion, aFromVersion, aToVersion);
}

void CUpdateClient::fetchUpdate(const UpdateRegion& aRegion, int32_t aToVersion)
{
    iClient.fetchUpdate(aRegion, aToVersion);
}

// The flag is not used: the client is given false whatever the caller passes. The type of the last
// argument picks the overload, so (product, 5, true) comes here, while (product, 5, 7) means from
// version 5 to version 7.
void CUpdateClient::fetchUpdate(const Product& aProduct, int32_t aToVersion, bool)
{
    iClient.fetchUpdate(aProduct, aToVersion, false);
}

void CUpdateClient::fetchUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion)
{
    iClient.fetchUpdate(aProduct, aFromVersion, aToVersion);
}

void CUpdateClient::deleteUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion)
{
    iClient.deleteUpdate(aRegion, aFromVersion, aToVersion);
}

void CUpdateClient::deleteUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion)
{
    iClient.deleteUpdate(aProduct, aFromVersion, aToVersion);
}

void CUpdateClient::deleteUpdate(const UpdateRegion& aRegion, int32_t aToVersion)
{
    iClient.deleteUpdate(aRegion, aToVersion);
}

// As with fetchUpdate, the flag only selects this overload and the client is given false. An
// integer in its place would select the overload that takes a from and a to version.
void CUpdateClient::deleteUpdate(const Product& aProduct, int32_t aVersion, bool)
{
    iClient.deleteUpdate(aProduct, aVersion, false);
}

void CUpdateClient::getAvailableVersions(const UpdateRegion& aRegion, std::list<VersionInfo>& aVersions)
{
    iClient.getAvailableVersions(aRegion, aVersions);
}

void CUpdateClient::getAvailableVersions(const Product& aProduct, std::list<VersionInfo>& aVersions)
{
    iClient.getAvailableVersions(aProduct, aVersions);
}

void CUpdateClient::getUpdateInfo(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion,
                                  UpdateInfo& aInfo)
{
    iClient.getUpdateInfo(aRegion, aFromVersion, aToVersion, aInfo);
}

void CUpdateClient::getUpdateInfo(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion,
                                  UpdateInfo& aInfo)
{
    iClient.getUpdateInfo(aProduct, aFromVersion, aToVersion, aInfo);
}

void CUpdateClient::getUpdateInfo(const UpdateRegion& aRegion, int32_t aToVersion, UpdateInfo& aInfo)
{
    iClient.getUpdateInfo(aRegion, aToVersion, aInfo);
}

// The third argument decides the meaning of the second: with a bool, the second is the target
// version, and with an integer it is the starting version. The flag is passed on here.
void CUpdateClient::getUpdateInfo(const Product& aProduct, int32_t aToVersion, bool aForce, UpdateInfo& aInfo)
{
    iClient.getUpdateInfo(aProduct, aToVersion, aForce, aInfo);
}

void CUpdateClient::installUpdate(const UpdateRegion& aRegion, int32_t aToVersion)
{
    iClient.installUpdate(aRegion, aToVersion);
}

// Unlike in fetchUpdate and deleteUpdate, the caller's flag reaches the client.
void CUpdateClient::installUpdate(const Product& aProduct, int32_t aToVersion, bool aForce)
{
    iClient.installUpdate(aProduct, aToVersion, aForce);
}

void CUpdateClient::trimCatalog(const Product& aProduct)
{
    iClient.trimCatalog(aProduct);
}

const Veltor::Nds::Update::ClientConfig& CUpdateClient::getConfig() const
{
    return iClient.getConfig();
}

} // namespace NChartfix
