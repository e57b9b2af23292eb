#pragma once

#include "CFilteringStrategy.h"

#include <Chartfix/TUpdateAction.h>

namespace NChartfix {

// Region updates are incremental or partial by the version numbers and the target version's name
// (GetUpdateType); the preferred update type and GENERAL.JSON play no part. A transition the
// updater cannot measure, or a partial one that turns out incremental, is not offered.
class CIncludeZeroAndHighestVersion2 : public CFilteringStrategy
{
public:
    bool GetUpdateInfo(IUpdateClient& aClient, const ProductInfo* aProduct, const UpdateRegionInfo* aRegion,
                       const VersionInfo& aFromVersion, const VersionInfo& aToVersion,
                       TUpdateInfoChoice& aChoice, const CGeneralFileParser& aGeneralFile) override;

    // Down (removals included): incremental. One up: partial when the target's name has exactly
    // one dot, incremental with exactly two, else undefined. More than one up: partial. Same:
    // undefined.
    static TUpdateType GetUpdateType(const VersionInfo& aFromVersion, const VersionInfo& aToVersion);

private:
    bool GetProductUpdateInfo(IUpdateClient& aClient, const ProductInfo& aProduct,
                              const VersionInfo& aFromVersion, const VersionInfo& aToVersion,
                              TUpdateInfoChoice& aChoice);
    bool GetRegionUpdateInfo(IUpdateClient& aClient, const UpdateRegionInfo& aRegion,
                             const VersionInfo& aFromVersion, const VersionInfo& aToVersion,
                             TUpdateInfoChoice& aChoice);
    bool InvokeClientGetUpdateInfoForRegion(IUpdateClient& aClient, const UpdateRegionInfo& aRegion,
                                            const VersionInfo& aFromVersion, const VersionInfo& aToVersion,
                                            TUpdateType aType, TUpdateInfoChoice& aChoice);
};

} // namespace NChartfix
