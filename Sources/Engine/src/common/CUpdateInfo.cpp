/*
 * Describes one update from a version to another, for either a whole product or a single update
 * region. The constructor used decides which: it fills productInfo or updateRegionInfo and leaves
 * the other unset, and the getters tell the two kinds apart by that. Size, operation count and the
 * fetched and partial flags are read from the stored updateInfo.
 */
#include <Chartfix/CUpdateInfo.h>

#include "RemainingSize.h"

namespace NChartfix {

using Veltor::Nds::Update::ProductInfo;
using Veltor::Nds::Update::UpdateInfo;
using Veltor::Nds::Update::UpdateRegionInfo;
using Veltor::Nds::Update::VersionInfo;

CUpdateInfo::CUpdateInfo(const VersionInfo& aFromVersion, const VersionInfo& aVersion,
                         const ProductInfo& aProductInfo, const UpdateInfo& aUpdateInfo, bool aForcePartial,
                         boost::shared_ptr<CChartfixSource> aSource)
    : fromVersion(aFromVersion), version(aVersion), productInfo(aProductInfo), updateInfo(aUpdateInfo),
      forcePartial(aForcePartial), source(std::move(aSource))
{}

CUpdateInfo::CUpdateInfo(const VersionInfo& aFromVersion, const VersionInfo& aVersion,
                         const UpdateRegionInfo& aUpdateRegionInfo, const UpdateInfo& aUpdateInfo,
                         bool aForcePartial, boost::shared_ptr<CChartfixSource> aSource)
    : fromVersion(aFromVersion), version(aVersion), updateRegionInfo(aUpdateRegionInfo),
      updateInfo(aUpdateInfo), forcePartial(aForcePartial), source(std::move(aSource))
{}

CUpdateInfo::CUpdateInfo(const CUpdateInfo&) = default;
CUpdateInfo& CUpdateInfo::operator=(const CUpdateInfo&) = default;
CUpdateInfo::~CUpdateInfo() = default;

const ProductInfo* CUpdateInfo::GetProductInfo() const
{
    // Null tells the caller that this is a region update. Otherwise the pointer refers to the copy
    // held in this object and is valid only as long as that is.
    return productInfo ? &*productInfo : nullptr;
}

const UpdateRegionInfo* CUpdateInfo::GetUpdateRegionInfo() const
{
    return updateRegionInfo ? &*updateRegionInfo : nullptr;
}

const Veltor::Nds::Update::Product& CUpdateInfo::GetProduct() const
{
    if (productInfo)
        return productInfo->getProduct();
    // Reads updateRegionInfo without a check, relying on the constructors having filled one of the
    // two. A new constructor that fills neither would break this.
    return updateRegionInfo->getUpdateRegion().getProduct();
}

const Veltor::Nds::Update::UpdateRegion* CUpdateInfo::GetUpdateRegion() const
{
    return updateRegionInfo ? &updateRegionInfo->getUpdateRegion() : nullptr;
}

int64_t CUpdateInfo::GetDataSizeInBytes() const
{
    // RemainingSize gives an unsigned value that may mark an unknown size, so test it with
    // IsUnknownSize before this conversion, as the registry does.
    return static_cast<int64_t>(RemainingSize(updateInfo));
}

uint32_t CUpdateInfo::GetNumOperations() const
{
    return static_cast<uint32_t>(updateInfo.getNumOperations());
}

bool CUpdateInfo::IsFetched() const
{
    return updateInfo.isFetched();
}

bool CUpdateInfo::IsPartial() const
{
    return updateInfo.isPartial();
}

} // namespace NChartfix
