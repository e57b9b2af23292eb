#pragma once

#include <Chartfix/CKeyProvider.h>
#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/IUpdateClient.h>

#include <Veltor/Nds/Update/Client.h>

#include <memory>

namespace Veltor::Nds::Update {
class IFetchObserver;
class IUpdateObserver;
class IUpdateSource;
} // namespace Veltor::Nds::Update

namespace NChartfix {

// The database updater's client with the engine's key provider, made fresh for one job step.
// Used on that step's thread only.
class CUpdateClient : public IUpdateClient
{
public:
    // Throws NoWriteAccessError when the configuration's fetch folder cannot be written or is
    // refused, and Exception::DatabaseError when its map root is refused (a link). The
    // source and observers are optional and must outlive the client.
    static std::unique_ptr<CUpdateClient>
    Create(const CUpdateClientConfig& aConfig, const Veltor::Nds::Update::IUpdateSource* aSource = nullptr,
           Veltor::Nds::Update::IFetchObserver* aFetchObserver = nullptr,
           Veltor::Nds::Update::IUpdateObserver* aUpdateObserver = nullptr, bool aForcePartial = false);
    ~CUpdateClient() override;

    void getInstalledProducts(std::list<ProductInfo>& aProducts) override;
    void getInstalledUpdateRegions(const Product& aProduct, std::list<UpdateRegionInfo>& aRegions) override;
    void fetchCatalog(const Product& aProduct) override;
    void fetchUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion) override;
    void fetchUpdate(const UpdateRegion& aRegion, int32_t aToVersion) override;
    void fetchUpdate(const Product& aProduct, int32_t aToVersion, bool aForce) override;
    void fetchUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion) override;
    void deleteUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion) override;
    void deleteUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion) override;
    void deleteUpdate(const UpdateRegion& aRegion, int32_t aToVersion) override;
    void deleteUpdate(const Product& aProduct, int32_t aVersion, bool aForce) override;
    void getAvailableVersions(const UpdateRegion& aRegion, std::list<VersionInfo>& aVersions) override;
    void getAvailableVersions(const Product& aProduct, std::list<VersionInfo>& aVersions) override;
    void getUpdateInfo(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion,
                       UpdateInfo& aInfo) override;
    void getUpdateInfo(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion,
                       UpdateInfo& aInfo) override;
    void getUpdateInfo(const UpdateRegion& aRegion, int32_t aToVersion, UpdateInfo& aInfo) override;
    void getUpdateInfo(const Product& aProduct, int32_t aToVersion, bool aForce, UpdateInfo& aInfo) override;
    void installUpdate(const UpdateRegion& aRegion, int32_t aToVersion) override;
    void installUpdate(const Product& aProduct, int32_t aToVersion, bool aForce) override;
    void trimCatalog(const Product& aProduct) override;
    const Veltor::Nds::Update::ClientConfig& getConfig() const override;

private:
    CUpdateClient(std::unique_ptr<CKeyProvider> aKeyProvider,
                  const Veltor::Nds::Update::ClientConfig& aConfig);

    // Declared first so that it outlives the client, which refers to it.
    std::unique_ptr<CKeyProvider> iKeyProvider;
    Veltor::Nds::Update::Client iClient;
};

} // namespace NChartfix
