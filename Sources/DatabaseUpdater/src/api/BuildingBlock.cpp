/*
 * Identifies a building block by its update region and id. Equality and order both use the region
 * first, so equal ids in different regions are different blocks.
 */
#include <Veltor/Nds/Update/BuildingBlock.h>

namespace Veltor::Nds::Update {

BuildingBlock::BuildingBlock(const UpdateRegion& updateRegion, int id) : mUpdateRegion(updateRegion), mId(id)
{}

bool BuildingBlock::operator==(const BuildingBlock& other) const
{
    return mUpdateRegion == other.mUpdateRegion && mId == other.mId;
}

bool BuildingBlock::operator<(const BuildingBlock& other) const
{
    if (mUpdateRegion != other.mUpdateRegion)
        return mUpdateRegion < other.mUpdateRegion;
    return mId < other.mId;
}

} // namespace Veltor::Nds::Update
