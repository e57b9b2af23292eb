/*
 * Describes a map product. Its identity is the three ids alone: the internal name, type mask and
 * group id take no part in comparisons.
 */
#include <Veltor/Nds/Update/Product.h>

#include <tuple>

namespace Veltor::Nds::Update {

namespace {

// The type mask and group id of a product known by its ids only.
constexpr int kUnknown = -1;

} // namespace

// A product built from ids alone equals a fully described one with the same ids, so it can be used
// to look that one up.
Product::Product(int supplierId, int baselineMapId, int productId)
    : Product(supplierId, baselineMapId, productId, std::string(), kUnknown, kUnknown)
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

// Compares the same fields as ==, in order: (1, 2, 9) comes before (1, 3, 0).
bool Product::operator<(const Product& other) const
{
    return std::tie(mSupplierId, mBaselineMapId, mProductId) <
           std::tie(other.mSupplierId, other.mBaselineMapId, other.mProductId);
}

} // namespace Veltor::Nds::Update
