/*
 * Builds update records for tests out of small integers. RegionUpdate and ProductUpdate put
 * together the same parts: two versions, a description of what is installed, and the costs taken
 * from a TSizes. A test changes only the sizes it cares about and leaves the rest at their
 * defaults.
 */
#pragma once

#include <Chartfix/CUpdateInfo.h>

#include <cstdint>
#include <limits>

namespace ChartfixTest {

// Product (group 7) of supplier 1, baseline 2, product 3 unless told otherwise.
inline Veltor::Nds::Update::Product TestProduct(int aProductId = 3)
{
    return Veltor::Nds::Update::Product(1, 2, aProductId, "EUROPE", 1, 7);
}

// The defaults describe an update of which nothing is fetched yet.
struct TSizes
{
    uint64_t dataSize = 1000;
    uint64_t fetchedSize = 0;
    bool fetched = false;
    bool partial = false;
    uint64_t operations = 5;
};

// The largest 64-bit value: adding even 1 to it wraps round to 0, so it must not go into a sum.
inline constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

inline Veltor::Nds::Update::UpdateInfo Costs(const TSizes& aSizes)
{
    // The constructor takes the operations first, though the struct lists them last. The three
    // numbers share one type, so a swap would compile unnoticed.
    return Veltor::Nds::Update::UpdateInfo(aSizes.operations, aSizes.dataSize, aSizes.fetchedSize,
                                           aSizes.fetched, aSizes.partial);
}

inline Veltor::Nds::Update::VersionInfo Version(int aId)
{
    // Version(3) has id 3, "2016.Q3" and "2016-03". Ids from 1 to 9 keep the two-digit form of the
    // last text.
    return Veltor::Nds::Update::VersionInfo(aId, "2016.Q" + std::to_string(aId),
                                            "2016-0" + std::to_string(aId));
}

// The update of region aRegionId, installed at aInstalled, from aFrom to aTo.
inline NChartfix::CUpdateInfo RegionUpdate(int aRegionId, int aInstalled, int aFrom, int aTo,
                                           const TSizes& aSizes = TSizes(),
                                           boost::shared_ptr<NChartfix::CChartfixSource> aSource = nullptr,
                                           int aProductId = 3)
{
    const Veltor::Nds::Update::UpdateRegion region(TestProduct(aProductId), aRegionId, "2016-01", "Bavaria");
    // The installed version is separate from aFrom, so a test can describe a step that starts
    // elsewhere than at the installed version.
    const Veltor::Nds::Update::UpdateRegionInfo info(region, Version(aInstalled), false);
    return NChartfix::CUpdateInfo(Version(aFrom), Version(aTo), info, Costs(aSizes), false,
                                  std::move(aSource));
}

// The update of the whole product, installed at aInstalled, from aFrom to aTo.
inline NChartfix::CUpdateInfo ProductUpdate(int aInstalled, int aFrom, int aTo,
                                            const TSizes& aSizes = TSizes(),
                                            boost::shared_ptr<NChartfix::CChartfixSource> aSource = nullptr)
{
    // Takes the bare version number, where the region's info takes a whole Version. The product is
    // the default one, id 3.
    const Veltor::Nds::Update::ProductInfo info(TestProduct(), aInstalled, false);
    return NChartfix::CUpdateInfo(Version(aFrom), Version(aTo), info, Costs(aSizes), false,
                                  std::move(aSource));
}

} // namespace ChartfixTest
