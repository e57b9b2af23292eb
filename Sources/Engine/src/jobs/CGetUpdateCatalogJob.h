#pragma once

#include "CGetCatalogJobInput.h"

#include "jobs/CFilteringStrategy.h"

#include <Chartfix/CGenericJob.h>
#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/TPreferredUpdateType.h>
#include <Chartfix/TUpdatePackage.h>

#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace NChartfix {

// Works out what can be done with the maps on the stick: for the installed products and regions
// (all, or a selection) it refreshes each product's catalog from the update sources when the
// catalog type asks for it, collects the offered transitions through the version filtering
// strategy, registers each with the update registry and hands back the update and removal
// packages, ordered by product, product-level first, then by region.
//
// Prepare and Finalize on the pumping thread, DoExecute on the execution thread; the members are
// touched by the job's own steps only, which the job's state orders. A cancel is noticed between
// products and between regions, and stops a catalog transfer at its next progress report.
class CGetUpdateCatalogJob : public CGenericJob<CGetCatalogJobInput, std::vector<TUpdatePackage>>
{
public:
    explicit CGetUpdateCatalogJob(const CGetCatalogJobInput& aInput);
    ~CGetUpdateCatalogJob() override;

    // Before the job is added.
    void SetPreferredUpdateType(TPreferredUpdateType aType);

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    using ProductInfo = Veltor::Nds::Update::ProductInfo;
    using UpdateRegionInfo = Veltor::Nds::Update::UpdateRegionInfo;

    TError CollectInstalledProductsRegions(CProductRegions& aInstalled);
    TError RefreshCatalogs(const CProductRegions& aWorkSet);
    // Throws Exception::UpdateCancel when the job was cancelled: stops a catalog transfer.
    void ThrowIfCancelled() const;
    TError CollectUpdateInfos(const CProductRegions& aWorkSet);
    void CollectProduct(IUpdateClient& aClient, int32_t aProductId, const CRegions& aRegions);
    boost::shared_ptr<CChartfixSource> SourceOf(int32_t aProductId) const;

    std::unique_ptr<CFilteringStrategy> iStrategy;
    bool iNoSources;
    std::vector<CUpdateInfo> iUpdateInfos;
    std::map<int32_t, boost::shared_ptr<CChartfixSource>> iProductSources;
    std::map<int32_t, ProductInfo> iInstalledProducts;
    std::map<int32_t, std::map<int32_t, UpdateRegionInfo>> iInstalledRegions;
    std::vector<TUpdatePackage> iPackages;
};

} // namespace NChartfix
