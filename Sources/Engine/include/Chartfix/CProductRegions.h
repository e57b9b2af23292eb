#pragma once

#include <Chartfix/CRegions.h>
#include <Chartfix/Export.h>

#include <map>

namespace NChartfix {

// Selections of update regions by product id, ascending; at most one entry per product.
class CHARTFIX_API CProductRegions
{
public:
    using TMap = std::map<int32_t, CRegions>;
    using iterator = TMap::iterator;
    using const_iterator = TMap::const_iterator;

    CProductRegions();
    CProductRegions(const CProductRegions&);
    CProductRegions& operator=(const CProductRegions&);
    ~CProductRegions();

    // Inserts the selection, or merges it into the product's selection.
    void AddUpdateRegions(int32_t aProductId, const CRegions& aRegions);
    void AddUpdateRegions(int32_t aProductId, const std::set<int32_t>& aRegionIds);
    void AddUpdateRegions(int32_t aProductId, int32_t aRegionId);
    void AddAllUpdateRegions(int32_t aProductId);

    // None when the product has no entry.
    const CRegions* GetRegions(int32_t aProductId) const;

    TMap::size_type size() const { return iProducts.size(); }
    iterator begin() { return iProducts.begin(); }
    iterator end() { return iProducts.end(); }
    const_iterator begin() const { return iProducts.begin(); }
    const_iterator end() const { return iProducts.end(); }
    iterator find(int32_t aProductId) { return iProducts.find(aProductId); }
    const_iterator find(int32_t aProductId) const { return iProducts.find(aProductId); }

    bool operator==(const CProductRegions& aOther) const;
    bool operator!=(const CProductRegions& aOther) const { return !(*this == aOther); }

private:
    TMap iProducts;
};

// { { Product: 7, Regions: { 1, 2 } }, { Product: 8, Regions: <AllRegions> + {  } } }
CHARTFIX_API std::ostream& operator<<(std::ostream& aStream, const CProductRegions& aProductRegions);

} // namespace NChartfix
