/*
 * Identifies an update region by product and id, with a release date and a name as mere
 * description.
 */
#include <Veltor/Nds/Update/UpdateRegion.h>

namespace Veltor::Nds::Update {

UpdateRegion::UpdateRegion(const Product& product, int id) : mProduct(product), mId(id) {}

UpdateRegion::UpdateRegion(const Product& product, int id, std::string mapDataReleaseDate,
                           std::string regionName)
    : mProduct(product), mId(id), mMapDataReleaseDate(std::move(mapDataReleaseDate)),
      mRegionName(std::move(regionName))
{}

bool UpdateRegion::operator==(const UpdateRegion& other) const
{
    return mProduct == other.mProduct && mId == other.mId;
}

bool UpdateRegion::operator<(const UpdateRegion& other) const
{
    // Orders by the same two fields operator== compares, so regions that differ just in name or
    // date count as duplicates in an ordered set.
    if (mProduct != other.mProduct)
        return mProduct < other.mProduct;
    return mId < other.mId;
}

} // namespace Veltor::Nds::Update
