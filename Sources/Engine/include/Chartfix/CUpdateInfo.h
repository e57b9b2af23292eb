#pragma once

#include <Chartfix/CChartfixSource.h>
#include <Chartfix/Export.h>

#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace NChartfix {

// One update of one installed product or update region as the engine found it: the transition,
// its costs and the source that offers it. Exactly one of product and region information is set.
class CHARTFIX_API CUpdateInfo
{
public:
    CUpdateInfo(const Veltor::Nds::Update::VersionInfo& aFromVersion,
                const Veltor::Nds::Update::VersionInfo& aVersion,
                const Veltor::Nds::Update::ProductInfo& aProductInfo,
                const Veltor::Nds::Update::UpdateInfo& aUpdateInfo, bool aForcePartial,
                boost::shared_ptr<CChartfixSource> aSource);
    CUpdateInfo(const Veltor::Nds::Update::VersionInfo& aFromVersion,
                const Veltor::Nds::Update::VersionInfo& aVersion,
                const Veltor::Nds::Update::UpdateRegionInfo& aUpdateRegionInfo,
                const Veltor::Nds::Update::UpdateInfo& aUpdateInfo, bool aForcePartial,
                boost::shared_ptr<CChartfixSource> aSource);
    CUpdateInfo(const CUpdateInfo&);
    CUpdateInfo& operator=(const CUpdateInfo&);
    ~CUpdateInfo();

    const Veltor::Nds::Update::VersionInfo& GetFromVersion() const { return fromVersion; }
    // The version the update leads to.
    const Veltor::Nds::Update::VersionInfo& GetVersion() const { return version; }
    const Veltor::Nds::Update::ProductInfo* GetProductInfo() const;
    const Veltor::Nds::Update::UpdateRegionInfo* GetUpdateRegionInfo() const;
    const Veltor::Nds::Update::UpdateInfo& GetUpdateInfo() const { return updateInfo; }
    boost::shared_ptr<CChartfixSource> GetSource() const { return source; }
    bool IsForcePartial() const { return forcePartial; }

    // The product of the product information, else that of the region.
    const Veltor::Nds::Update::Product& GetProduct() const;
    // None for a product update.
    const Veltor::Nds::Update::UpdateRegion* GetUpdateRegion() const;
    // Fetched size when fetched, else the bytes still to fetch (all ones when unknown).
    int64_t GetDataSizeInBytes() const;
    // The low 32 bits of the operation count.
    uint32_t GetNumOperations() const;
    bool IsFetched() const;
    bool IsPartial() const;

private:
    Veltor::Nds::Update::VersionInfo fromVersion;
    Veltor::Nds::Update::VersionInfo version;
    boost::optional<Veltor::Nds::Update::ProductInfo> productInfo;
    boost::optional<Veltor::Nds::Update::UpdateRegionInfo> updateRegionInfo;
    Veltor::Nds::Update::UpdateInfo updateInfo;
    bool forcePartial;
    boost::shared_ptr<CChartfixSource> source;
};

} // namespace NChartfix
