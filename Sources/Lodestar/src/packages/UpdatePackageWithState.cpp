/*
 * Adds a changeable state and a download percentage to the plain record of one update or removal.
 * The state starts from the record's status, but setPackageState() changes it without touching
 * status, so the two can drift apart. Copying and assigning go back to the status while moving
 * keeps the state, so code that needs a full copy has to set the state again afterwards.
 */
#include <Lodestar/UpdatePackageWithState.h>

#include "packages/PackageRecords.h"

UpdatePackageWithState::UpdatePackageWithState() : QObject(nullptr), NChartfix::TUpdatePackage()
{
    syncPackageState();
}

UpdatePackageWithState::UpdatePackageWithState(const NChartfix::TUpdatePackage& aPackage)
    : QObject(nullptr), NChartfix::TUpdatePackage(aPackage)
{
    syncPackageState();
}

// A candidate with status available that was set to fetching is copied as available, though with
// its percentage.
UpdatePackageWithState::UpdatePackageWithState(const UpdatePackageWithState& aOther)
    : QObject(nullptr), NChartfix::TUpdatePackage(aOther), iDownloadPercentage(aOther.iDownloadPercentage)
{
    syncPackageState();
}

// noexcept matters: a growing std::vector moves such elements only if that cannot throw and
// otherwise copies them, which would lose their states. The base takes only the record part of
// aOther, so its state and percentage can still be read afterwards.
UpdatePackageWithState::UpdatePackageWithState(UpdatePackageWithState&& aOther) noexcept
    : QObject(nullptr), NChartfix::TUpdatePackage(std::move(aOther)), iPackageState(aOther.iPackageState),
      iDownloadPercentage(aOther.iDownloadPercentage)
{}

UpdatePackageWithState::~UpdatePackageWithState() = default;

UpdatePackageWithState& UpdatePackageWithState::operator=(const UpdatePackageWithState& aOther)
{
    if (this == &aOther)
        return *this;
    static_cast<NChartfix::TUpdatePackage&>(*this) = aOther;
    iDownloadPercentage = aOther.iDownloadPercentage;
    syncPackageState();
    return *this;
}

bool UpdatePackageWithState::operator==(const UpdatePackageWithState& aOther) const
{
    // Compares the state as well, so a copy can differ from its source.
    return LodestarPackages::SameRecord(*this, aOther) && iPackageState == aOther.iPackageState;
}

int UpdatePackageWithState::getUpdateId() const
{
    return updateId;
}

int UpdatePackageWithState::getProductGroupId() const
{
    return productGroupId;
}

int UpdatePackageWithState::getBaselineId() const
{
    return baselineId;
}

int UpdatePackageWithState::getSupplierId() const
{
    return supplierId;
}

int UpdatePackageWithState::getProductId() const
{
    return productId;
}

int UpdatePackageWithState::getRegionId() const
{
    return regionId;
}

int UpdatePackageWithState::getFromVersionId() const
{
    return fromVersionId;
}

int UpdatePackageWithState::getVersionId() const
{
    return versionId;
}

bool UpdatePackageWithState::getIsPartial() const
{
    return isPartial;
}

bool UpdatePackageWithState::getIsForcePartial() const
{
    return isForcePartial;
}

bool UpdatePackageWithState::isAllRegions() const
{
    // Qualified, as the plain name would mean this method.
    return NChartfix::TUpdatePackage::isAllRegions;
}

qint64 UpdatePackageWithState::getSizeInBytes() const
{
    return sizeInBytes;
}

QString UpdatePackageWithState::getVersionName() const
{
    return LodestarPackages::FromUtf8(versionName);
}

NChartfix::TUpdatePackage UpdatePackageWithState::getUpdatePackage() const
{
    return *this;
}

UpdatePackageWithState::UpdatePackageState UpdatePackageWithState::getPackageState() const
{
    return iPackageState;
}

int UpdatePackageWithState::getDownloadPercentage() const
{
    return iDownloadPercentage;
}

void UpdatePackageWithState::setPackageState(UpdatePackageState aState)
{
    iPackageState = aState;
}

void UpdatePackageWithState::setDownloadPercentage(int aPercentage)
{
    iDownloadPercentage = aPercentage;
}

void UpdatePackageWithState::syncPackageState()
{
    switch (status) {
    case UpdatePackageAvailable:
    case UpdatePackageFetched:
    case UpdatePackageUnavailable:
        iPackageState = static_cast<UpdatePackageState>(status);
        break;
    // Any other status, fetching among them, leaves iPackageState unchanged; in an assignment that
    // is the target's former state.
    default:
        break;
    }
}
