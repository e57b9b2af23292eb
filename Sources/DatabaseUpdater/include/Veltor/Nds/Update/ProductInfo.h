#pragma once

#include <Veltor/Nds/Update/Product.h>

#include <memory>

namespace Veltor::Nds::Update {

// An installed product with its version and dirty mark. Copies share one body.
class ZELKO_API ProductInfo
{
public:
    ProductInfo(const Product& product, int version, bool dirty);

    const Product& getProduct() const;
    int getVersion() const;
    bool isDirty() const;

private:
    struct Pimpl;
    std::shared_ptr<const Pimpl> mBody;
};

} // namespace Veltor::Nds::Update
