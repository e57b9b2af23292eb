#pragma once

#include "CFilteringStrategy.h"

namespace NChartfix {

// Region updates follow the preferred update type: incremental, partial, or (none preferred) the
// faster of the two by GENERAL.JSON's speeds. A removal is incremental unless partial is preferred.
class CIncludeZeroAndHighestVersion : public CFilteringStrategy
{
public:
    bool GetUpdateInfo(IUpdateClient& aClient, const ProductInfo* aProduct, const UpdateRegionInfo* aRegion,
                       const VersionInfo& aFromVersion, const VersionInfo& aToVersion,
                       TUpdateInfoChoice& aChoice, const CGeneralFileParser& aGeneralFile) override;

private:
    bool GetRegionUpdateInfo(IUpdateClient& aClient, const UpdateRegionInfo& aRegion, int32_t aFromVersionId,
                             int32_t aToVersionId, TUpdateInfoChoice& aChoice,
                             const CGeneralFileParser& aGeneralFile);
    void MeasureIncremental(IUpdateClient& aClient, const UpdateRegionInfo& aRegion, int32_t aFromVersionId,
                            int32_t aToVersionId, TUpdateInfoChoice& aIncremental) const;
    // False when the updater failed.
    bool MeasurePartial(IUpdateClient& aClient, const UpdateRegionInfo& aRegion, int32_t aFromVersionId,
                        int32_t aToVersionId, TUpdateInfoChoice& aPartial) const;
};

} // namespace NChartfix
