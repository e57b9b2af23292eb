/*
 * Forwards calls to the key provider, update observer and update source that the caller set in the
 * configuration. Operations added in later API versions are first compared with the
 * configuration's version through reaches. If the caller is older, the interface is not touched:
 * queries answer an empty string or kNoKeyStore, and events are dropped or sent in their older
 * form. The interface is looked up on each call, so a missing key provider or update source raises
 * ConfigError at that point.
 */
#include "api/APIAdapter.h"

namespace Veltor::Nds::Update::APIAdapter {

std::string KeyProvider::getPublicKey() const
{
    return mConfig.getKeyProvider().getPublicKey();
}

// A caller of version 20150417 reaches the key store operations but gets an empty password here,
// as kApiKeyIdPassword is higher.
std::string KeyProvider::getDatabasePassword(int keyId) const
{
    return reaches(kApiKeyIdPassword) ? mConfig.getKeyProvider().getDatabasePassword(keyId) : std::string();
}

std::string KeyProvider::getDatabasePassword(const UpdateRegion& region) const
{
    return reaches(kApiRegionPassword) ? mConfig.getKeyProvider().getDatabasePassword(region) : std::string();
}

int KeyProvider::getKeyStoreId() const
{
    return reaches(kApiKeyStore) ? mConfig.getKeyProvider().getKeyStoreId() : kNoKeyStore;
}

std::string KeyProvider::getKeyStorePath() const
{
    return reaches(kApiKeyStore) ? mConfig.getKeyProvider().getKeyStorePath() : std::string();
}

std::string KeyProvider::getKeyStorePassword() const
{
    return reaches(kApiKeyStore) ? mConfig.getKeyProvider().getKeyStorePassword() : std::string();
}

void UpdateObserver::onUpdateProgress(int percent)
{
    mConfig.getUpdateObserver().onUpdateProgress(percent);
}

// Older callers still learn that the region is finished, through the overload without versions, so
// the event is not lost to them.
void UpdateObserver::onUpdateRegionFinished(const UpdateRegion& region, int fromVersion, int toVersion)
{
    if (reaches(kApiRegionFinishedWithVersions))
        mConfig.getUpdateObserver().onUpdateRegionFinished(region, fromVersion, toVersion);
    else
        mConfig.getUpdateObserver().onUpdateRegionFinished(region);
}

void UpdateObserver::onUpdateRegionFinished(const UpdateRegion& region)
{
    mConfig.getUpdateObserver().onUpdateRegionFinished(region);
}

// Has no older form to fall back on, so callers below kApiRegionAndBlockEvents hear nothing. The
// two building block events behave the same way.
void UpdateObserver::onUpdateRegionStarted(const UpdateRegion& region, int fromVersion, int toVersion)
{
    if (reaches(kApiRegionAndBlockEvents))
        mConfig.getUpdateObserver().onUpdateRegionStarted(region, fromVersion, toVersion);
}

void UpdateObserver::onBuildingBlockStarted(const BuildingBlock& block, int fromVersion, int toVersion)
{
    if (reaches(kApiRegionAndBlockEvents))
        mConfig.getUpdateObserver().onBuildingBlockStarted(block, fromVersion, toVersion);
}

void UpdateObserver::onBuildingBlockFinished(const BuildingBlock& block, int fromVersion, int toVersion)
{
    if (reaches(kApiRegionAndBlockEvents))
        mConfig.getUpdateObserver().onBuildingBlockFinished(block, fromVersion, toVersion);
}

// The request type selects the overload, which lets the retriever's transfer template serve all
// three kinds of request.
void UpdateSource::fetch(const ResourceRequest& request, std::ostream& out, IFetchObserver& observer) const
{
    mConfig.getUpdateSource().fetch(request, out, observer);
}

void UpdateSource::fetch(const SummaryRequest& request, std::ostream& out, IFetchObserver& observer) const
{
    mConfig.getUpdateSource().fetch(request, out, observer);
}

void UpdateSource::fetch(const CatalogRequest& request, std::ostream& out, IFetchObserver& observer) const
{
    mConfig.getUpdateSource().fetch(request, out, observer);
}

} // namespace Veltor::Nds::Update::APIAdapter
