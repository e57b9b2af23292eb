/*
 * Abstracts the updater's operations so that a job step can list what is installed, query
 * versions, and fetch, install or delete updates. Lists and update details come back through
 * arguments the caller supplies. The operations return no status, so a call that returns normally
 * is the only sign of success. Most update operations come in a region form and a product form,
 * chosen by the type of the first argument.
 */
#pragma once

#include <Chartfix/Export.h>

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/UpdateRegion.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <cstdint>
#include <list>

namespace NChartfix {

// The database updater as a job step uses it: each operation forwards to the updater's client and
// lets its exceptions (and those of the update source) through. Lives for one job step, on that
// step's thread.
class CHARTFIX_API IUpdateClient
{
public:
    using Product = Veltor::Nds::Update::Product;
    using ProductInfo = Veltor::Nds::Update::ProductInfo;
    using UpdateInfo = Veltor::Nds::Update::UpdateInfo;
    using UpdateRegion = Veltor::Nds::Update::UpdateRegion;
    using UpdateRegionInfo = Veltor::Nds::Update::UpdateRegionInfo;
    using VersionInfo = Veltor::Nds::Update::VersionInfo;

    virtual ~IUpdateClient();

    // Pass an empty list, since the signature does not promise that earlier entries are removed.
    virtual void getInstalledProducts(std::list<ProductInfo>& aProducts) = 0;
    // Answers for one product, so covering a whole installation takes one call for each product
    // that getInstalledProducts lists.
    virtual void getInstalledUpdateRegions(const Product& aProduct,
                                           std::list<UpdateRegionInfo>& aRegions) = 0;
    virtual void fetchCatalog(const Product& aProduct) = 0;
    virtual void fetchUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion) = 0;
    virtual void fetchUpdate(const UpdateRegion& aRegion, int32_t aToVersion) = 0;
    // Reaches the updater with false: the flag is obsolete.
    virtual void fetchUpdate(const Product& aProduct, int32_t aToVersion, bool aForce) = 0;
    // Only the third argument's type separates this from the aForce overload: (product, 7, false)
    // targets version 7, while (product, 7, 0) means from version 7 to version 0.
    virtual void fetchUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion) = 0;
    virtual void deleteUpdate(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion) = 0;
    virtual void deleteUpdate(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion) = 0;
    virtual void deleteUpdate(const UpdateRegion& aRegion, int32_t aToVersion) = 0;
    // Reaches the updater with false: the flag is obsolete.
    virtual void deleteUpdate(const Product& aProduct, int32_t aVersion, bool aForce) = 0;
    virtual void getAvailableVersions(const UpdateRegion& aRegion, std::list<VersionInfo>& aVersions) = 0;
    virtual void getAvailableVersions(const Product& aProduct, std::list<VersionInfo>& aVersions) = 0;
    virtual void getUpdateInfo(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion,
                               UpdateInfo& aInfo) = 0;
    virtual void getUpdateInfo(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion,
                               UpdateInfo& aInfo) = 0;
    virtual void getUpdateInfo(const UpdateRegion& aRegion, int32_t aToVersion, UpdateInfo& aInfo) = 0;
    // As with fetchUpdate, a bool third argument selects this form and an int32_t selects the
    // version pair.
    virtual void getUpdateInfo(const Product& aProduct, int32_t aToVersion, bool aForce,
                               UpdateInfo& aInfo) = 0;
    // Takes the target version alone, even when the update was fetched with a starting version.
    virtual void installUpdate(const UpdateRegion& aRegion, int32_t aToVersion) = 0;
    virtual void installUpdate(const Product& aProduct, int32_t aToVersion, bool aForce) = 0;
    virtual void trimCatalog(const Product& aProduct) = 0;
    // Returns a reference, so copy whatever must outlast the job step.
    virtual const Veltor::Nds::Update::ClientConfig& getConfig() const = 0;
};

} // namespace NChartfix
