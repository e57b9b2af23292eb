#pragma once

#include <Veltor/Nds/Update/Product.h>

namespace Veltor::Nds::Update {

// Asks the update source for the summary of the update between two versions of a product.
class ZELKO_API SummaryRequest
{
public:
    SummaryRequest(const Product& product, int fromVersion, int toVersion)
        : mProduct(product), mFromVersion(fromVersion), mToVersion(toVersion)
    {}

    const Product& getProduct() const { return mProduct; }
    int getFromVersion() const { return mFromVersion; }
    int getToVersion() const { return mToVersion; }

private:
    Product mProduct;
    int mFromVersion;
    int mToVersion;
};

} // namespace Veltor::Nds::Update
