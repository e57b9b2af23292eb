#pragma once

#include "databases/VersionState.h"
#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/ProductInfo.h>

#include <list>
#include <string>

namespace Veltor::Nds::Update {

// The device's "ROOT.NDS": the installed products, their versions, dirty marks and database uris.
class RootDatabase
{
public:
    RootDatabase(const std::string& path, bool readOnly);

    void getProducts(std::list<ProductInfo>& products);
    // Throws Exception::ProductNotFoundError unless the product has exactly one row.
    std::string getProductUri(const Product& product);
    VersionState getProductVersion(const Product& product);
    void setProductVersion(const Product& product, int version, bool dirty);

    Database& database() { return mDatabase; }

private:
    Database mDatabase;
};

} // namespace Veltor::Nds::Update
