#pragma once

#include "RecordingChartfixObserver.h"

#include <Chartfix/TInstalledPackage.h>

#include <gtest/gtest.h>

namespace ChartfixTest {

// The installed package of the region (0: the product) as the client keeps it: the record of
// the installed-products job with the update catalog's packages for it as its candidates.
inline NChartfix::TInstalledPackage ClientPackage(const RecordingChartfixObserver& aClient,
                                                  int32_t aProductId, int32_t aRegionId)
{
    for (NChartfix::TInstalledPackage package : aClient.InstalledPackages()) {
        if (package.productId != aProductId || package.regionId != aRegionId)
            continue;
        for (const auto& candidate : aClient.UpdatePackages()) {
            if (candidate.productId == aProductId && candidate.regionId == aRegionId &&
                candidate.supplierId == package.supplierId && candidate.baselineId == package.baselineId)
                package.updatePackages.push_back(candidate);
        }
        return package;
    }
    ADD_FAILURE() << "no installed package P" << aProductId << "R" << aRegionId;
    return NChartfix::TInstalledPackage();
}

} // namespace ChartfixTest
