/*
 * Compares plain records field by field and converts UTF-8 text to QString.
 * SameRecordIgnoringAction() is how the maps manager finds its package again from a record passed
 * in, and it also serves as the equality of InstalledPackageWithState; it uses SameRecord() for
 * the attached updates.
 */
#include "packages/PackageRecords.h"

#include <algorithm>

namespace LodestarPackages {

bool SameRecord(const NChartfix::TUpdatePackage& aFirst, const NChartfix::TUpdatePackage& aSecond)
{
    return aFirst.updateId == aSecond.updateId && aFirst.productGroupId == aSecond.productGroupId &&
           aFirst.baselineId == aSecond.baselineId && aFirst.supplierId == aSecond.supplierId &&
           aFirst.productId == aSecond.productId && aFirst.regionId == aSecond.regionId &&
           aFirst.fromVersionId == aSecond.fromVersionId &&
           aFirst.mapDataReleaseDate == aSecond.mapDataReleaseDate && aFirst.versionId == aSecond.versionId &&
           aFirst.versionName == aSecond.versionName && aFirst.sizeInBytes == aSecond.sizeInBytes &&
           aFirst.isAllRegions == aSecond.isAllRegions && aFirst.isPartial == aSecond.isPartial &&
           aFirst.isForcePartial == aSecond.isForcePartial && aFirst.status == aSecond.status;
}

bool SameRecordIgnoringAction(const NChartfix::TInstalledPackage& aFirst,
                              const NChartfix::TInstalledPackage& aSecond)
{
    // updateAction is left out, so a package is still found after an action was chosen or cleared.
    // std::equal with both ends given is false for lists of different length, and the order
    // counts: {A, B} does not match {B, A}.
    return aFirst.name == aSecond.name && aFirst.productGroupId == aSecond.productGroupId &&
           aFirst.baselineId == aSecond.baselineId && aFirst.supplierId == aSecond.supplierId &&
           aFirst.productId == aSecond.productId && aFirst.regionId == aSecond.regionId &&
           aFirst.versionId == aSecond.versionId && aFirst.versionName == aSecond.versionName &&
           aFirst.mapDataReleaseDate == aSecond.mapDataReleaseDate &&
           aFirst.productTypeMask == aSecond.productTypeMask && aFirst.isAllRegions == aSecond.isAllRegions &&
           aFirst.sizeInBytes == aSecond.sizeInBytes &&
           std::equal(aFirst.updatePackages.begin(), aFirst.updatePackages.end(),
                      aSecond.updatePackages.begin(), aSecond.updatePackages.end(), SameRecord);
}

QString FromUtf8(const std::string& aText)
{
    if (aText.empty())
        return QString();
    // Passing the length keeps text after an embedded NUL byte, which c_str() alone would cut off.
    return QString::fromUtf8(aText.data(), static_cast<int>(aText.size()));
}

} // namespace LodestarPackages
