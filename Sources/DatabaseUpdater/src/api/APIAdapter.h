#pragma once

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/IKeyProvider.h>
#include <Veltor/Nds/Update/IUpdateObserver.h>
#include <Veltor/Nds/Update/IUpdateSource.h>

// Every call from the library into a caller interface goes through these wrappers, or, for a
// progress percentage, through ProgressObserverAdapter. Each reads the interface from the
// configuration at the moment of the call and skips operations that are newer than the
// configuration's client API version.
namespace Veltor::Nds::Update::APIAdapter {

// The key store id answered for callers whose API version knows no key store.
constexpr int kNoKeyStore = -1;

// First API versions that know an operation.
constexpr int kApiRegionPassword = 20140730;
constexpr int kApiRegionFinishedWithVersions = 20141031;
constexpr int kApiKeyStore = 20150417;
constexpr int kApiRegionAndBlockEvents = 20160106;
constexpr int kApiKeyIdPassword = 20160225;

class KeyProvider : public IKeyProvider
{
public:
    explicit KeyProvider(const ClientConfig& config) : mConfig(config) {}
    std::string getPublicKey() const override;
    std::string getDatabasePassword(int keyId) const override;
    std::string getDatabasePassword(const UpdateRegion& region) const override;
    int getKeyStoreId() const override;
    std::string getKeyStorePath() const override;
    std::string getKeyStorePassword() const override;

private:
    bool reaches(int apiVersion) const { return mConfig.getApiVersion() >= apiVersion; }
    const ClientConfig& mConfig;
};

class UpdateObserver : public IUpdateObserver
{
public:
    explicit UpdateObserver(const ClientConfig& config) : mConfig(config) {}
    void onUpdateProgress(int percent) override;
    void onUpdateRegionFinished(const UpdateRegion& region, int fromVersion, int toVersion) override;
    void onUpdateRegionFinished(const UpdateRegion& region) override;
    void onUpdateRegionStarted(const UpdateRegion& region, int fromVersion, int toVersion) override;
    void onBuildingBlockStarted(const BuildingBlock& block, int fromVersion, int toVersion) override;
    void onBuildingBlockFinished(const BuildingBlock& block, int fromVersion, int toVersion) override;

private:
    bool reaches(int apiVersion) const { return mConfig.getApiVersion() >= apiVersion; }
    const ClientConfig& mConfig;
};

class UpdateSource : public IUpdateSource
{
public:
    explicit UpdateSource(const ClientConfig& config) : mConfig(config) {}
    void fetch(const ResourceRequest& request, std::ostream& out, IFetchObserver& observer) const override;
    void fetch(const SummaryRequest& request, std::ostream& out, IFetchObserver& observer) const override;
    void fetch(const CatalogRequest& request, std::ostream& out, IFetchObserver& observer) const override;

private:
    const ClientConfig& mConfig;
};

} // namespace Veltor::Nds::Update::APIAdapter
