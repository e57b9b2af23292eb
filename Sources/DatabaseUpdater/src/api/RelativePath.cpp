/*
 * Builds the "/"-separated relative paths of catalogs, summaries and resources from padded ids,
 * with the longer paths extending the product or summary folder.
 */
#include "api/RelativePath.h"

#include <cinttypes>
#include <cstdio>

namespace Veltor::Nds::Update::RelativePath {

namespace {

std::string productPath(const Product& product)
{
    return formatId(product.getSupplierId()) + "/" + formatId(product.getBaselineMapId()) + "/" +
           formatId(product.getProductId());
}

} // namespace

std::string formatId(int id)
{
    // 64-bit so that the magnitude of INT_MIN is representable.
    const int64_t value = id;
    char text[24];
    // The minus sign takes the place of one digit, so short ids are eight characters wide either
    // way: -5 gives "-0000005". The width is a minimum; "-2147483648" keeps its 11 characters and
    // still fits the buffer.
    if (value < 0)
        std::snprintf(text, sizeof text, "-%07" PRId64, -value);
    else
        std::snprintf(text, sizeof text, "%08" PRId64, value);
    return text;
}

std::string folderOf(const SummaryRequest& request)
{
    return productPath(request.getProduct()) + "/" + formatId(request.getFromVersion());
}

std::string of(const CatalogRequest& request)
{
    return productPath(request.getProduct()) + "/PRODUCT.NUC";
}

std::string of(const SummaryRequest& request)
{
    return folderOf(request) + "/" + formatId(request.getToVersion()) + ".NUS";
}

std::string of(const ResourceRequest& request)
{
    return folderOf(request) + "/" + request.getName();
}

} // namespace Veltor::Nds::Update::RelativePath
