/*
 * Maps product ids to the regions chosen for each. The overloads for a set of ids, a single id and
 * all regions wrap their argument in a CRegions and end in the same method, so repeated additions
 * for one product combine instead of replacing each other.
 */
#include <Chartfix/CProductRegions.h>
#include <Chartfix/NRegionsUtil.h>

namespace NChartfix {

CProductRegions::CProductRegions() = default;
CProductRegions::CProductRegions(const CProductRegions&) = default;
CProductRegions& CProductRegions::operator=(const CProductRegions&) = default;
CProductRegions::~CProductRegions() = default;

void CProductRegions::AddUpdateRegions(int32_t aProductId, const CRegions& aRegions)
{
    const auto found = iProducts.find(aProductId);
    // A new product takes the regions as given; a known one is merged, so adding region 3 and then
    // region 5 calls Merge with {3} and {5}.
    if (found == iProducts.end())
        iProducts.emplace(aProductId, aRegions);
    else
        found->second = NRegionsUtil::Merge(found->second, aRegions);
}

void CProductRegions::AddUpdateRegions(int32_t aProductId, const std::set<int32_t>& aRegionIds)
{
    AddUpdateRegions(aProductId, CRegions(aRegionIds, false));
}

void CProductRegions::AddUpdateRegions(int32_t aProductId, int32_t aRegionId)
{
    AddUpdateRegions(aProductId, CRegions(aRegionId, false));
}

void CProductRegions::AddAllUpdateRegions(int32_t aProductId)
{
    AddUpdateRegions(aProductId, CRegions(true));
}

const CRegions* CProductRegions::GetRegions(int32_t aProductId) const
{
    const auto found = iProducts.find(aProductId);
    // The pointer refers to the entry inside this object, so it must not outlive it; null means
    // the product has no entry.
    return found == iProducts.end() ? nullptr : &found->second;
}

bool CProductRegions::operator==(const CProductRegions& aOther) const
{
    return iProducts == aOther.iProducts;
}

std::ostream& operator<<(std::ostream& aStream, const CProductRegions& aProductRegions)
{
    aStream << "{ ";
    const char* separator = "";
    for (const auto& [productId, regions] : aProductRegions) {
        aStream << separator << "{ Product: " << productId << ", Regions: " << regions << " }";
        separator = ", ";
    }
    return aStream << " }";
}

} // namespace NChartfix
