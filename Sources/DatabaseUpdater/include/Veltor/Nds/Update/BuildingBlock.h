#pragma once

#include <Veltor/Nds/Update/UpdateRegion.h>

namespace Veltor::Nds::Update {

// One building block of an update region; id -1 is the region's metadata block.
class ZELKO_API BuildingBlock
{
public:
    static constexpr int Metadata = -1;

    BuildingBlock(const UpdateRegion& updateRegion, int id);

    const UpdateRegion& getUpdateRegion() const { return mUpdateRegion; }
    int getId() const { return mId; }

    bool operator==(const BuildingBlock& other) const;
    bool operator!=(const BuildingBlock& other) const { return !(*this == other); }
    bool operator<(const BuildingBlock& other) const;

private:
    UpdateRegion mUpdateRegion;
    int mId;
};

} // namespace Veltor::Nds::Update
