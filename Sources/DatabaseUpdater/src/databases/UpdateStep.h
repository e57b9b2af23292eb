#pragma once

#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <cstdint>
#include <vector>

namespace Veltor::Nds::Update {

// The region id of product-level data and the block id of a region's metadata, as catalogs and
// summaries write them.
constexpr int kProductLevel = UpdateRegion::NoRegion;
constexpr int kMetadataBlock = BuildingBlock::Metadata;

// One update step of one building block of one region, as the catalog's statistics list it.
// Region -1 is product-level data, block -1 a region's metadata; from 0 is a full installation,
// to 0 a removal.
struct UpdateStep
{
    int fromVersion = 0;
    int toVersion = 0;
    int updateRegionId = 0;
    int buildingBlockId = 0;
    int numOperations = 0;
    int64_t dataSize = 0;
    int partial = 0;
    int available = 1;

    // A step to a higher version; steps back, removals and steps of zero length are not.
    bool isForward() const { return fromVersion < toVersion; }
    bool isProductLevel() const { return updateRegionId == kProductLevel; }
    bool isMetadata() const { return buildingBlockId == kMetadataBlock; }

    bool operator==(const UpdateStep& other) const
    {
        return fromVersion == other.fromVersion && toVersion == other.toVersion &&
               updateRegionId == other.updateRegionId && buildingBlockId == other.buildingBlockId &&
               numOperations == other.numOperations && dataSize == other.dataSize &&
               partial == other.partial && available == other.available;
    }
};

// The steps that lead the regions of a product from where they are to where they shall be.
using UpdatePlan = std::vector<UpdateStep>;

} // namespace Veltor::Nds::Update
