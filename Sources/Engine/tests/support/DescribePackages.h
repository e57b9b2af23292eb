#pragma once

#include <Chartfix/TUpdatePackage.h>

#include <string>
#include <vector>

namespace ChartfixTest {

// "P1R2 1->3p": product, region (none for the product), from -> to version, "p" when forced partial.
inline std::string Describe(const NChartfix::TUpdatePackage& aPackage)
{
    return "P" + std::to_string(aPackage.productId) +
           (aPackage.regionId ? "R" + std::to_string(aPackage.regionId) : "") + " " +
           std::to_string(aPackage.fromVersionId) + "->" + std::to_string(aPackage.versionId) +
           (aPackage.isForcePartial ? "p" : "");
}

inline std::string Describe(const std::vector<NChartfix::TUpdatePackage>& aPackages)
{
    std::string text;
    for (const auto& package : aPackages)
        text += (text.empty() ? "" : ", ") + Describe(package);
    return text;
}

} // namespace ChartfixTest
