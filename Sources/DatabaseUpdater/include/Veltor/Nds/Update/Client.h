/*
 * Declares the calls that list installed data, fetch a catalog, ask for versions and costs, and
 * then fetch, install or delete updates, for a whole product or a single update region. Queries
 * fill an object the caller passes in. The only data member is a pointer to a private body, so
 * that body can change without altering the class layout callers compile against.
 */
#pragma once

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/UpdateRegion.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>
#include <Veltor/Nds/Update/Version.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <list>
#include <memory>

namespace Veltor::Nds::Update {

// The one entry point of the database updater. Every operation is synchronous, runs on the
// caller's thread, opens what it needs and closes it again, and reports failure by throwing.
// One thread at a time per Client.
class ZELKO_API Client
{
public:
    // The Update:: qualifier is needed: unqualified, the initializer would name the member being
    // declared instead of the namespace constant.
    static constexpr int LibraryVersion = Update::LibraryVersion;
    static constexpr int ApiVersion = Update::ApiVersion;

    explicit Client(const ClientConfig& config);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // Must be defined where Body is complete, because unique_ptr cannot delete an incomplete type.
    ~Client();

    const ClientConfig& getConfig() const;
    void setConfig(const ClientConfig& config);
    // Resolved in the library at run time, whereas LibraryVersion is compiled into the caller, so
    // the two can differ when header and library come from different builds.
    static int getVersion();

    void getInstalledProducts(std::list<ProductInfo>& products) const;
    void getInstalledUpdateRegions(const Product& product, std::list<UpdateRegionInfo>& regions) const;

    void fetchCatalog(const Product& product) const;
    void getAvailableVersions(const Product& product, std::list<VersionInfo>& versions) const;
    void getAvailableVersions(const UpdateRegion& region, std::list<VersionInfo>& versions) const;

    void getUpdateInfo(const Product& product, int toVersion, UpdateInfo& info) const;
    void getUpdateInfo(const Product& product, int fromVersion, int toVersion, UpdateInfo& info) const;
    void getUpdateInfo(const UpdateRegion& region, int toVersion, UpdateInfo& info) const;
    void getUpdateInfo(const UpdateRegion& region, int fromVersion, int toVersion, UpdateInfo& info) const;

    void fetchUpdate(const Product& product, int toVersion) const;
    void fetchUpdate(const Product& product, int fromVersion, int toVersion) const;
    void fetchUpdate(const UpdateRegion& region, int toVersion) const;
    void fetchUpdate(const UpdateRegion& region, int fromVersion, int toVersion) const;

    void installUpdate(const Product& product, int toVersion) const;
    void installUpdate(const UpdateRegion& region, int toVersion) const;

    void deleteUpdate(const Product& product, int fromVersion, int toVersion) const;
    void deleteUpdate(const UpdateRegion& region, int toVersion) const;
    void deleteUpdate(const UpdateRegion& region, int fromVersion, int toVersion) const;

    void trimCatalog(const Product& product) const;

    // Kept for older callers; the force flag is ignored.
    void fetchUpdate(const Product& product, int toVersion, bool force) const;
    // The argument type picks the overload: (product, 5, true, info) means toVersion 5 with the
    // flag, but (product, 5, 1, info) means fromVersion 5 and toVersion 1.
    void getUpdateInfo(const Product& product, int toVersion, bool force, UpdateInfo& info) const;
    void installUpdate(const Product& product, int toVersion, bool force) const;
    void deleteUpdate(const Product& product, int toVersion, bool force) const;

private:
    struct Body;
    std::unique_ptr<Body> mBody;
};

} // namespace Veltor::Nds::Update
