/*
 * Writes products and regions as short log text. The region operator reuses the product's, so a
 * region always shows its product's ids first.
 */
#include "api/LogFormat.h"

namespace Veltor::Nds::Update {

std::ostream& operator<<(std::ostream& out, const Product& product)
{
    return out << "S:" << product.getSupplierId() << " B:" << product.getBaselineMapId()
               << " P:" << product.getProductId();
}

std::ostream& operator<<(std::ostream& out, const UpdateRegion& region)
{
    return out << region.getProduct() << " UR:" << region.getId();
}

} // namespace Veltor::Nds::Update
