/*
 * Builds ready-filled engine records so that a test only states what it cares about.
 * UpdateCandidate and RemovalCandidate make the candidates that RegionRecord takes into an
 * installed package, while ProductRecord makes the package above the regions. All four draw their
 * ids from Ids, so records built with the defaults belong together. Action builds the separate
 * value that says what to do with a package; the package builders start with a default-constructed
 * one.
 */
#pragma once

#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TUpdatePackage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace LodestarTest {

// Engine records for tests: one product (group 7, baseline 2, supplier 1, product 3) and its regions.
struct Ids
{
    // A candidate and a region package match only when these agree, so a test for another region
    // must pass the same changed Ids to both builders.
    int32_t group = 7;
    int32_t baseline = 2;
    int32_t supplier = 1;
    int32_t product = 3;
    int32_t region = 1;
};

// An update to aToVersion (status 0 offered, 1 fetched, 2 unavailable).
inline NChartfix::TUpdatePackage UpdateCandidate(int32_t aUpdateId, int32_t aFromVersion, int32_t aToVersion,
                                                 int32_t aStatus = 0, int64_t aSize = 1000,
                                                 bool aPartial = false, bool aForcePartial = false,
                                                 Ids aIds = Ids())
{
    // The ids go in as group, baseline, supplier, product, region, which is not the order
    // TInstalledPackage takes. All are int32_t, so a swap would still compile. The target name
    // follows the version: aToVersion 2 gives "2016.Q2".
    return NChartfix::TUpdatePackage(aUpdateId, aIds.group, aIds.baseline, aIds.supplier, aIds.product,
                                     aIds.region, aFromVersion, "2016-04", aToVersion,
                                     "2016.Q" + std::to_string(aToVersion), aSize, aPartial, aForcePartial,
                                     aStatus);
}

// A removal of the map installed at aFromVersion.
inline NChartfix::TUpdatePackage RemovalCandidate(int32_t aUpdateId, int32_t aFromVersion,
                                                  int32_t aStatus = 0, int64_t aSize = 10, Ids aIds = Ids())
{
    // Target version 0 with an empty target name sets a removal apart from an update.
    return NChartfix::TUpdatePackage(aUpdateId, aIds.group, aIds.baseline, aIds.supplier, aIds.product,
                                     aIds.region, aFromVersion, "", 0, "", aSize, false, false, aStatus);
}

// A region package at aVersion (0: offered, not installed).
inline NChartfix::TInstalledPackage RegionRecord(int32_t aVersion,
                                                 std::vector<NChartfix::TUpdatePackage> aCandidates = {},
                                                 Ids aIds = Ids(), int64_t aSize = 5000,
                                                 const std::string& aName = "Bavaria")
{
    // The version name does not follow aVersion: 1 and 2 both give "2016.Q1", and only 0 leaves it
    // empty.
    return NChartfix::TInstalledPackage(aName, aIds.group, aIds.product, aIds.region, aIds.baseline,
                                        aIds.supplier, aVersion, aVersion ? "2016.Q1" : "", "2016-01", 0,
                                        std::move(aCandidates), aSize, NChartfix::TUpdateAction());
}

// The product-level package (all regions) with the given type mask.
inline NChartfix::TInstalledPackage ProductRecord(int32_t aVersion, int32_t aTypeMask, Ids aIds = Ids())
{
    // The region in aIds is ignored, since region 0 stands for the whole product; aIds is a copy,
    // so the caller's ids stay as they were.
    aIds.region = 0;
    return NChartfix::TInstalledPackage("EUROPE", aIds.group, aIds.product, 0, aIds.baseline, aIds.supplier,
                                        aVersion, "", "", aTypeMask, {}, 0, NChartfix::TUpdateAction());
}

inline NChartfix::TUpdateAction Action(NChartfix::TUpdateOperation aOperation,
                                       NChartfix::TUpdateType aType = NChartfix::ETypeUndefined,
                                       bool aForcePartial = false)
{
    // Fields that are not set below keep the values of a default-constructed action.
    NChartfix::TUpdateAction action;
    action.operation = aOperation;
    action.type = aType;
    action.forcePartial = aForcePartial;
    return action;
}

} // namespace LodestarTest
