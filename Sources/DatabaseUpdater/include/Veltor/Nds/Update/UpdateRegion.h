#pragma once

#include <Veltor/Nds/Update/Product.h>

#include <string>

namespace Veltor::Nds::Update {

// One update region of a product; id -1 means "no region". Date and name take no part in identity.
class ZELKO_API UpdateRegion
{
public:
    static constexpr int NoRegion = -1;

    UpdateRegion(const Product& product, int id);
    UpdateRegion(const Product& product, int id, std::string mapDataReleaseDate, std::string regionName);

    const Product& getProduct() const { return mProduct; }
    int getId() const { return mId; }
    std::string getMapDataReleaseDate() const { return mMapDataReleaseDate; }
    std::string getRegionName() const { return mRegionName; }

    bool operator==(const UpdateRegion& other) const;
    bool operator!=(const UpdateRegion& other) const { return !(*this == other); }
    bool operator<(const UpdateRegion& other) const;

private:
    Product mProduct;
    int mId;
    std::string mMapDataReleaseDate;
    std::string mRegionName;
};

} // namespace Veltor::Nds::Update
