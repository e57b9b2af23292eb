/*
 * Lists the installed products from the root database and reads or sets the uri, version and dirty
 * mark of a single one. A single product is identified by its supplier, baseline map and product
 * ids taken together. The lookups require exactly one matching row, while the setter does not
 * check how many rows it changed.
 */
#include "databases/RootDatabase.h"

#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

namespace {

// Holds no WHERE, which the callers write themselves. The product's name, type mask and group take
// no part in the match, so a Product that differs only in those finds the same row.
std::string productCondition(const Product& product)
{
    return " ndsDbSupplierId=" + std::to_string(product.getSupplierId()) +
           " AND baselineMapId=" + std::to_string(product.getBaselineMapId()) +
           " AND productId=" + std::to_string(product.getProductId());
}

} // namespace

RootDatabase::RootDatabase(const std::string& path, bool readOnly) : mDatabase(path, readOnly) {}

void RootDatabase::getProducts(std::list<ProductInfo>& products)
{
    // The list is replaced, not extended. It is cleared before the query, so a query that throws
    // does not leave the old products behind.
    products.clear();
    mDatabase.query("SELECT ndsDbSupplierId, baselineMapId, productId, internalName, productTypeMask, "
                    "productGroupId, versionId, isDirty FROM productDbTable",
                    [&products](const Row& row) {
                        const Product product(row.column(0).toInt(), row.column(1).toInt(),
                                              row.column(2).toInt(), row.column(3).toText(),
                                              row.column(4).toInt(), row.column(5).toInt());
                        products.emplace_back(product, row.column(6).toInt(), row.column(7).toBool());
                    });
}

std::string RootDatabase::getProductUri(const Product& product)
{
    std::string uri;
    const int rows =
        mDatabase.queryText("SELECT uri FROM productDbTable WHERE " + productCondition(product), uri);
    // Two matching rows count as not found as well, because nothing would tell which of their uris
    // is meant.
    if (rows != 1)
        throw Exception::ProductNotFoundError(product);
    return uri;
}

VersionState RootDatabase::getProductVersion(const Product& product)
{
    VersionState state;
    const int rows =
        mDatabase.query("SELECT versionId, isDirty FROM productDbTable WHERE " + productCondition(product),
                        [&state](const Row& row) {
                            state.versionId = row.column(0).toInt();
                            state.dirty = row.column(1).toBool();
                        });
    // A default state would look like version 0 and clean, so a missing product has to be told by
    // the row count.
    if (rows != 1)
        throw Exception::ProductNotFoundError(product);
    return state;
}

void RootDatabase::setProductVersion(const Product& product, int version, bool dirty)
{
    mDatabase.execute("UPDATE productDbTable SET versionId=" + std::to_string(version) +
                      ", isDirty=" + (dirty ? "1" : "0") + " WHERE " + productCondition(product));
}

} // namespace Veltor::Nds::Update
