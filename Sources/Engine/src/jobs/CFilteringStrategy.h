#pragma once

#include "TUpdateInfoChoice.h"

#include <Chartfix/IUpdateClient.h>
#include <Chartfix/TPreferredUpdateType.h>
#include <Chartfix/TVersionsToInclude.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace NChartfix {

class CGeneralFileParser;

// Decides which version transitions of one installed product or update region are offered (the
// update to the highest version, the removal, the removal after the update) and measures each
// through the database updater. Subclasses differ in how one transition is measured and whether
// a region update is incremental or partial.
//
// Made per catalog job and used on the thread of its execution step; keeps no state between
// calls besides its settings. Never throws: the updater's failures are logged and leave the
// transition out.
class CFilteringStrategy
{
public:
    using ProductInfo = Veltor::Nds::Update::ProductInfo;
    using UpdateRegionInfo = Veltor::Nds::Update::UpdateRegionInfo;
    using VersionInfo = Veltor::Nds::Update::VersionInfo;
    using TVersions = std::list<VersionInfo>;
    using TVersionUpdateInfos = std::vector<TVersionUpdateInfo>;
    // Makes an update client like the catalog job's, with forced partial updates.
    using TClientFactory = std::function<std::unique_ptr<IUpdateClient>()>;

    CFilteringStrategy();
    CFilteringStrategy(const CFilteringStrategy&) = delete;
    CFilteringStrategy& operator=(const CFilteringStrategy&) = delete;
    virtual ~CFilteringStrategy();

    // Appends the offered transitions of the product or (exactly one given) the region, in this
    // order: installed -> highest, installed -> lowest, highest -> lowest. aVersions ascend.
    virtual void GetUpdateInfos(IUpdateClient& aClient, const ProductInfo* aProduct,
                                const UpdateRegionInfo* aRegion, const TVersions& aVersions,
                                TVersionUpdateInfos& aResult, const CGeneralFileParser& aGeneralFile);
    virtual void GetRegionUpdateInfos(IUpdateClient& aClient, const UpdateRegionInfo& aRegion,
                                      const TVersions& aVersions, TVersionUpdateInfos& aResult,
                                      const CGeneralFileParser& aGeneralFile);
    virtual void GetProductUpdateInfos(IUpdateClient& aClient, const ProductInfo& aProduct,
                                       const TVersions& aVersions, TVersionUpdateInfos& aResult,
                                       const CGeneralFileParser& aGeneralFile);
    // True when the transition is offered with the information left in aChoice.
    virtual bool GetUpdateInfo(IUpdateClient& aClient, const ProductInfo* aProduct,
                               const UpdateRegionInfo* aRegion, const VersionInfo& aFromVersion,
                               const VersionInfo& aToVersion, TUpdateInfoChoice& aChoice,
                               const CGeneralFileParser& aGeneralFile) = 0;

    void SetPreferredUpdateType(TPreferredUpdateType aType) { iPreferredUpdateType = aType; }
    TPreferredUpdateType GetPreferredUpdateType() const { return iPreferredUpdateType; }

    // Chooses between the partial and the incremental update of one region transition from
    // GENERAL.JSON's temporary space and speeds (or, without speeds, the version step). An
    // unmeasured choice never wins. False when neither may be offered.
    bool SelectBetweenIncrementalAndPartial(const TUpdateInfoChoice& aPartial,
                                            const TUpdateInfoChoice& aIncremental,
                                            const CGeneralFileParser& aGeneralFile, int32_t aFromVersionId,
                                            int32_t aToVersionId, TUpdateInfoChoice& aChoice) const;

    // Replaces the default way of making the force-partial client (from the given client's
    // configuration, probing the fetch folder again).
    void SetForcePartialClientFactory(TClientFactory aFactory)
    {
        iForcePartialClientFactory = std::move(aFactory);
    }

protected:
    std::unique_ptr<IUpdateClient> CreateForcePartialClient(const IUpdateClient& aClient) const;

private:
    TPreferredUpdateType iPreferredUpdateType;
    TClientFactory iForcePartialClientFactory;
};

// The strategy that the value selects; none for an unknown value.
std::unique_ptr<CFilteringStrategy> CreateFilteringStrategy(TVersionsToInclude aVersionsToInclude);

} // namespace NChartfix
