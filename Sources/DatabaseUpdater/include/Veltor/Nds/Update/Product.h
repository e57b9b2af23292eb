#pragma once

#include <Veltor/Nds/Update/Export.h>

#include <string>

namespace Veltor::Nds::Update {

// A map product, identified by its supplier, baseline map and product ids.
// Name, type mask and group id travel along but take no part in identity.
class ZELKO_API Product
{
public:
    Product(int supplierId, int baselineMapId, int productId);
    Product(int supplierId, int baselineMapId, int productId, std::string internalName, int typeMask,
            int groupId);

    int getSupplierId() const { return mSupplierId; }
    int getBaselineMapId() const { return mBaselineMapId; }
    int getProductId() const { return mProductId; }
    std::string getInternalName() const { return mInternalName; }
    int getTypeMask() const { return mTypeMask; }
    int getGroupId() const { return mGroupId; }

    bool operator==(const Product& other) const;
    bool operator!=(const Product& other) const { return !(*this == other); }
    bool operator<(const Product& other) const;

private:
    int mSupplierId;
    int mBaselineMapId;
    int mProductId;
    std::string mInternalName;
    int mTypeMask;
    int mGroupId;
};

} // namespace Veltor::Nds::Update
