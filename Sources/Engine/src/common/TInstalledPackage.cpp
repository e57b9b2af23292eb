/*
 * Models a product or region on the device together with the update packages offered for it, and
 * picks the fitting package from that list. A target version id of 0 marks a removal, any other
 * value an update. The getters and the Has methods share the same search and conditions, so a Has
 * method that returns true means the matching getter will not throw while the object is unchanged.
 * The Create functions fill the record from the library's product or region data and leave the
 * package list empty.
 */
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/TInstalledPackage.h>

#include <stdexcept>

namespace NChartfix {

namespace {

// Returns the first fit in list order, so the order of the list decides between several. The
// pointer leads into aCandidates and is good only while that vector is unchanged; the getters
// therefore return a copy.
template <typename Predicate>
const TUpdatePackage* FindCandidate(const std::vector<TUpdatePackage>& aCandidates, Predicate aFits)
{
    for (const auto& candidate : aCandidates) {
        if (aFits(candidate))
            return &candidate;
    }
    return nullptr;
}

bool IsUpdate(const TUpdatePackage& aCandidate)
{
    return aCandidate.versionId != 0;
}

// The id is captured by value because the returned lambda outlives this call. For version 5 it
// accepts a package going from 5 to 0, but not one from 7 to 0.
auto IsRemovalFrom(int32_t aVersionId)
{
    return [aVersionId](const TUpdatePackage& aCandidate) {
        return aCandidate.versionId == 0 && aCandidate.fromVersionId == aVersionId;
    };
}

// The comparison is strict: with version 5, a removal from 7 fits and a removal from 5 does not.
auto IsRemovalAbove(int32_t aVersionId)
{
    return [aVersionId](const TUpdatePackage& aCandidate) {
        return aCandidate.versionId == 0 && aCandidate.fromVersionId > aVersionId;
    };
}

} // namespace

// Region id 0 goes with isAllRegions true, the same pairing the other constructor derives.
TInstalledPackage::TInstalledPackage()
    : productGroupId(0), productId(0), regionId(0), baselineId(0), supplierId(0), versionId(0),
      productTypeMask(0), isAllRegions(true), sizeInBytes(0)
{}

// isAllRegions is not a parameter but follows from the region id: 0 means all regions, 12 means
// one region.
TInstalledPackage::TInstalledPackage(const std::string& aName, int32_t aProductGroupId, int32_t aProductId,
                                     int32_t aRegionId, int32_t aBaselineId, int32_t aSupplierId,
                                     int32_t aVersionId, const std::string& aVersionName,
                                     const std::string& aMapDataReleaseDate, int32_t aProductTypeMask,
                                     std::vector<TUpdatePackage> aUpdatePackages, int64_t aSizeInBytes,
                                     const TUpdateAction& aUpdateAction)
    : name(aName), productGroupId(aProductGroupId), productId(aProductId), regionId(aRegionId),
      baselineId(aBaselineId), supplierId(aSupplierId), versionId(aVersionId), versionName(aVersionName),
      mapDataReleaseDate(aMapDataReleaseDate), productTypeMask(aProductTypeMask),
      isAllRegions(aRegionId == 0), updatePackages(std::move(aUpdatePackages)), sizeInBytes(aSizeInBytes),
      updateAction(aUpdateAction)
{}

// Throws std::runtime_error if the list holds no update, so ask HasUpdatePackage() first.
TUpdatePackage TInstalledPackage::GetUpdatePackage() const
{
    const auto* found = FindCandidate(updatePackages, IsUpdate);
    if (!found)
        throw std::runtime_error("No UpdatePackage found!");
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "TInstalledPackage::GetUpdatePackage() updatePackage.versionId: %d", found->versionId));
    return *found;
}

// Matches on the installed versionId, so a removal package made for another version is not used.
// Throws if none fits; HasRemovalPackage() runs the same test.
TUpdatePackage TInstalledPackage::GetRemovalPackage() const
{
    const auto* found = FindCandidate(updatePackages, IsRemovalFrom(versionId));
    if (!found)
        throw std::runtime_error("No RemovalPackage found!");
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "TInstalledPackage::GetRemovalPackage() updatePackage.versionId: %d, updatePackage.fromVersionId: %d",
        found->versionId, found->fromVersionId));
    return *found;
}

// Looks for a removal that starts from a version above the installed one. No Has method covers
// this condition, so callers must be ready for the exception.
TUpdatePackage TInstalledPackage::GetRemovalPackageForHighestVersion() const
{
    const auto* found = FindCandidate(updatePackages, IsRemovalAbove(versionId));
    if (!found)
        throw std::runtime_error("No RemovalPackageForHighestVersion found!");
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "TInstalledPackage::GetRemovalPackageForHighestVersion() updatePackage.versionId: %d, "
        "updatePackage.fromVersionId: %d, this->versionId: %d",
        found->versionId, found->fromVersionId, versionId));
    return *found;
}

bool TInstalledPackage::HasRemovalPackage() const
{
    return FindCandidate(updatePackages, IsRemovalFrom(versionId)) != nullptr;
}

bool TInstalledPackage::HasUpdatePackage() const
{
    return FindCandidate(updatePackages, IsUpdate) != nullptr;
}

namespace NInstalledPackageUtil {

// Region id 0 makes the result count as all regions. Version name, release date and size are not
// filled in here.
TInstalledPackage Create(const Veltor::Nds::Update::ProductInfo& aProductInfo)
{
    const auto& product = aProductInfo.getProduct();
    return TInstalledPackage(product.getInternalName(), product.getGroupId(), product.getProductId(), 0,
                             product.getBaselineMapId(), product.getSupplierId(), aProductInfo.getVersion(),
                             "", "", product.getTypeMask(), {}, 0, TUpdateAction());
}

// The size comes from the caller, and the product type mask stays 0 for a region.
TInstalledPackage Create(const Veltor::Nds::Update::UpdateRegionInfo& aRegionInfo, int64_t aSizeInBytes)
{
    const auto& region = aRegionInfo.getUpdateRegion();
    const auto& product = region.getProduct();
    const auto version = aRegionInfo.getVersion();
    return TInstalledPackage(region.getRegionName(), product.getGroupId(), product.getProductId(),
                             region.getId(), product.getBaselineMapId(), product.getSupplierId(),
                             version.getId(), version.getName(), region.getMapDataReleaseDate(), 0, {},
                             aSizeInBytes, TUpdateAction());
}

} // namespace NInstalledPackageUtil

} // namespace NChartfix
