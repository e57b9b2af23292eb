/*
 * Bundles a product with its version and dirty flag in a shared, constant body, which is filled
 * once in the constructor and only read afterwards.
 */
#include <Veltor/Nds/Update/ProductInfo.h>

namespace Veltor::Nds::Update {

struct ProductInfo::Pimpl
{
    Product product;
    int version;
    bool dirty;
};

ProductInfo::ProductInfo(const Product& product, int version, bool dirty)
    : mBody(std::make_shared<const Pimpl>(Pimpl{product, version, dirty}))
{}

const Product& ProductInfo::getProduct() const
{
    return mBody->product;
}
int ProductInfo::getVersion() const
{
    return mBody->version;
}
bool ProductInfo::isDirty() const
{
    return mBody->dirty;
}

} // namespace Veltor::Nds::Update
