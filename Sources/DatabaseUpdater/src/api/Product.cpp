#include <Veltor/Nds/Update/Product.h>

#include <tuple>

namespace Veltor::Nds::Update {

Product::Product(int supplierId, int baselineMapId, int productId)
    : Product(supplierId, baselineMapId, productId, std::string(), -1, -1)
{}

Product::Product(int supplierId, int baselineMapId, int productId, std::string internalName, int typeMask,
                 int groupId)
    : mSupplierId(supplierId), mBaselineMapId(baselineMapId), mProductId(productId),
      mInternalName(std::move(internalName)), mTypeMask(typeMask), mGroupId(groupId)
{}

bool Product::operator==(const Product& other) const
{
    return mSupplierId == other.mSupplierId && mBaselineMapId == other.mBaselineMapId &&
           mProductId == other.mProductId;
}

bool Product::operator<(const Product& other) const
{
    return std::tie(mSupplierId, mBaselineMapId, mProductId) <
           std::tie(other.mSupplierId, other.mBaselineMapId, other.mProductId);
}

} // namespace Veltor::Nds::Update
