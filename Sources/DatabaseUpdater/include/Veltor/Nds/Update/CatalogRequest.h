#pragma once

#include <Veltor/Nds/Update/Product.h>

namespace Veltor::Nds::Update {

// Asks the update source for a product's update catalog.
class ZELKO_API CatalogRequest
{
public:
    explicit CatalogRequest(const Product& product) : mProduct(product) {}

    const Product& getProduct() const { return mProduct; }

private:
    Product mProduct;
};

} // namespace Veltor::Nds::Update
