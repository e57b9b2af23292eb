/*
 * Compares a request with a reference, product by product, leaving the region work to
 * NRegionsUtil. Filter and Expand build a new result and silently leave out products the reference
 * lacks, whereas IsValid treats such a product as an error.
 */
#include <Chartfix/NProductRegionsUtil.h>
#include <Chartfix/NRegionsUtil.h>

namespace NChartfix::NProductRegionsUtil {

namespace {

template <typename Combine>
CProductRegions Combined(const CProductRegions& aRequest, const CProductRegions& aReference, Combine aCombine)
{
    CProductRegions result;
    for (const auto& [productId, regions] : aRequest) {
        // The requested regions go first and the reference second; aCombine must keep that order.
        if (const CRegions* reference = aReference.GetRegions(productId))
            result.AddUpdateRegions(productId, aCombine(regions, *reference));
    }
    return result;
}

} // namespace

CProductRegions Filter(const CProductRegions& aRequest, const CProductRegions& aReference)
{
    return Combined(aRequest, aReference, NRegionsUtil::Filter);
}

CProductRegions Expand(const CProductRegions& aRequest, const CProductRegions& aReference)
{
    return Combined(aRequest, aReference, NRegionsUtil::Expand);
}

bool IsValid(const CProductRegions& aRequest, const CProductRegions& aReference, TError& aError)
{
    // Stops at the first problem, so aError names only that one. An empty request is valid and
    // leaves EErrorNone.
    aError = EErrorNone;
    for (const auto& [productId, regions] : aRequest) {
        const CRegions* reference = aReference.GetRegions(productId);
        if (!reference) {
            aError = EErrorUnknownProduct;
            return false;
        }
        if (!NRegionsUtil::IsValid(regions, *reference)) {
            aError = EErrorUnknownRegion;
            return false;
        }
    }
    return true;
}

bool IsValid(const CProductRegions& aRequest, const CProductRegions& aReference)
{
    TError ignored = EErrorNone;
    return IsValid(aRequest, aReference, ignored);
}

} // namespace NChartfix::NProductRegionsUtil
