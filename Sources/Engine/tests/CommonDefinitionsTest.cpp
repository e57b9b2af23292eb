/*
 * Checks the plain records that describe installed packages and updates, and how they are made
 * from the updater's own objects. Small helpers build packages in which only the ids and versions
 * under test vary. The tests go from printed names and default values through the choice among
 * candidates to the conversions, and end with the filter that keeps the highest version. Two
 * conventions run through them: region 0 stands for all regions, and target version 0 marks a
 * removal.
 */
#include "RecordingLogger.h"
#include "UpdateInfos.h"

#include "ExpectThrow.h"

#include <Chartfix/NUpdatePackageUtil.h>
#include <Chartfix/TError.h>
#include <Chartfix/TInstallationPackagePrefix.h>
#include <Chartfix/TInstalledPackage.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace NChartfix;
using namespace ChartfixTest;
using TestSupport::expectThrow;

namespace {

// Goes through the stream operator, so the tests cover the text that a log or message would show.
template <typename T> std::string Text(const T& aValue)
{
    std::ostringstream out;
    out << aValue;
    return out.str();
}

// The target version comes before the starting version here, the reverse of the constructor's
// order, so that the start can default to 1.
TUpdatePackage Package(int32_t aUpdateId, int32_t aProductId, int32_t aRegionId, int32_t aVersionId,
                       int32_t aFromVersionId = 1)
{
    return TUpdatePackage(aUpdateId, 7, 2, 1, aProductId, aRegionId, aFromVersionId, "", aVersionId, "", 0,
                          false, false, 0);
}

TInstalledPackage Installed(int32_t aVersionId, std::vector<TUpdatePackage> aCandidates)
{
    return TInstalledPackage("Bavaria", 7, 3, 1, 2, 1, aVersionId, "V", "D", 0, std::move(aCandidates), 10,
                             TUpdateAction());
}

} // namespace

TEST(CommonDefinitions, ErrorNames)
{
    EXPECT_EQ(Text(EErrorNone), "EErrorNone");
    EXPECT_EQ(Text(EErrorAccessDenied), "EErrorAccessDenied");
    EXPECT_EQ(Text(EErrorNoMoreFetchingAllowed), "EErrorNoMoreFetchingAllowed");
    EXPECT_EQ(Text(EErrorGeneralFileCorrupt), "EErrorGeneralFileCorrupt");
    // Values outside the enumeration, above and below, must still give a text.
    EXPECT_EQ(Text(static_cast<TError>(99)), "UnknownError");
    EXPECT_EQ(Text(static_cast<TError>(-1)), "UnknownError");
}

TEST(CommonDefinitions, InstallationPackagePrefixTexts)
{
    EXPECT_EQ(Text(EPrefixZeph), "ZEPH");
    EXPECT_EQ(Text(EPrefixZeph21), "ZEPH21");
    EXPECT_EQ(Text(static_cast<TInstallationPackagePrefix>(2)), "Unknown");
}

TEST(CommonDefinitions, DefaultRecords)
{
    const TUpdatePackage package;
    EXPECT_EQ(package.updateId, -1);
    EXPECT_EQ(package.productGroupId, -1);
    EXPECT_EQ(package.productId, 0);
    EXPECT_EQ(package.versionId, 0);
    EXPECT_TRUE(package.isAllRegions);
    EXPECT_FALSE(package.isPartial);
    // The default status is the same 2 that an update of unknown size gets in
    // UpdatePackageFromAnUpdate.
    EXPECT_EQ(package.status, 2);

    const TUpdateAction action;
    EXPECT_EQ(action.operation, EOperationUndefined);
    EXPECT_EQ(action.type, ETypeUndefined);
    EXPECT_FALSE(action.forcePartial);

    // The flag is not passed in but follows from the region id: 0 sets it and 4 does not.
    EXPECT_TRUE(Package(1, 3, 0, 2).isAllRegions);
    EXPECT_FALSE(Package(1, 3, 4, 2).isAllRegions);
    EXPECT_TRUE(
        TInstalledPackage("EUROPE", 7, 3, 0, 2, 1, 1, "", "", 1, {}, 0, TUpdateAction()).isAllRegions);
}

TEST(CommonDefinitions, CandidateGetters)
{
    ScopedRecordingLogger logger;
    const TInstalledPackage updatesOnly = Installed(2, {Package(1, 3, 1, 3), Package(2, 3, 1, 4)});
    EXPECT_TRUE(updatesOnly.HasUpdatePackage());
    // Both candidates are updates, and the first in the list is returned, although the second has
    // the higher version 4.
    EXPECT_EQ(updatesOnly.GetUpdatePackage().versionId, 3);
    EXPECT_FALSE(updatesOnly.HasRemovalPackage());
    // The getters throw when no candidate fits, so callers should ask the matching Has method
    // first.
    expectThrow<std::runtime_error>([&] { updatesOnly.GetRemovalPackage(); }, "No RemovalPackage found!");

    const TInstalledPackage none = Installed(2, {});
    EXPECT_FALSE(none.HasUpdatePackage());
    expectThrow<std::runtime_error>([&] { none.GetUpdatePackage(); }, "No UpdatePackage found!");
    expectThrow<std::runtime_error>([&] { none.GetRemovalPackageForHighestVersion(); },
                                    "No RemovalPackageForHighestVersion found!");

    // A removal from the installed version, and one from the highest version.
    const TInstalledPackage both =
        Installed(2, {Package(1, 3, 1, 4, 2), Package(2, 3, 1, 0, 2), Package(3, 3, 1, 0, 4)});
    // Version 2 is installed, and the candidates lead from 2 to 4, from 2 to 0 and from 4 to 0.
    // The plain removal must start at the installed version, which gives update 2. The other
    // getter picks the removal that starts at 4, the version reached after updating, which gives
    // update 3.
    EXPECT_TRUE(both.HasRemovalPackage());
    EXPECT_EQ(both.GetRemovalPackage().updateId, 2);
    EXPECT_EQ(both.GetRemovalPackageForHighestVersion().updateId, 3);
    EXPECT_TRUE(logger->Contains("I TInstalledPackage::GetRemovalPackage() updatePackage.versionId: 0, "
                                 "updatePackage.fromVersionId: 2"));
    EXPECT_TRUE(logger->Contains("I TInstalledPackage::GetUpdatePackage() updatePackage.versionId: 3"));
    EXPECT_TRUE(logger->Contains("GetRemovalPackageForHighestVersion() updatePackage.versionId: 0, "
                                 "updatePackage.fromVersionId: 4, this->versionId: 2"));
}

TEST(CommonDefinitions, InstalledPackagesFromTheUpdatersInformation)
{
    // A product covers all its regions, so the package gets region 0 and takes its name from the
    // product. No size is handed over here, and it stays 0.
    const Veltor::Nds::Update::ProductInfo product(TestProduct(), 5, false);
    const TInstalledPackage productPackage = NInstalledPackageUtil::Create(product);
    EXPECT_EQ(productPackage.name, "EUROPE");
    EXPECT_EQ(productPackage.productGroupId, 7);
    EXPECT_EQ(productPackage.supplierId, 1);
    EXPECT_EQ(productPackage.baselineId, 2);
    EXPECT_EQ(productPackage.productId, 3);
    EXPECT_EQ(productPackage.regionId, 0);
    EXPECT_EQ(productPackage.versionId, 5);
    EXPECT_EQ(productPackage.productTypeMask, 1);
    EXPECT_TRUE(productPackage.isAllRegions);
    EXPECT_EQ(productPackage.sizeInBytes, 0);

    const Veltor::Nds::Update::UpdateRegion region(TestProduct(), 4, "2016-04", "Saxony");
    const Veltor::Nds::Update::UpdateRegionInfo regionInfo(region, Version(2), true);
    // The size comes from the caller, while the version name comes from the installed version and
    // the release date from the region.
    const TInstalledPackage regionPackage = NInstalledPackageUtil::Create(regionInfo, 12345);
    EXPECT_EQ(regionPackage.name, "Saxony");
    EXPECT_EQ(regionPackage.regionId, 4);
    EXPECT_EQ(regionPackage.versionId, 2);
    EXPECT_EQ(regionPackage.versionName, "2016.Q2");
    EXPECT_EQ(regionPackage.mapDataReleaseDate, "2016-04");
    EXPECT_EQ(regionPackage.productTypeMask, 0);
    EXPECT_FALSE(regionPackage.isAllRegions);
    EXPECT_EQ(regionPackage.sizeInBytes, 12345);
}

TEST(CommonDefinitions, UpdateInfoCopiesShareTheUpdatersHandles)
{
    const CUpdateInfo region = RegionUpdate(4, 1, 1, 3, TSizes{1000, 400, false, true, 9});
    ASSERT_NE(region.GetUpdateRegion(), nullptr);
    EXPECT_EQ(region.GetUpdateRegion()->getId(), 4);
    EXPECT_EQ(region.GetProductInfo(), nullptr);
    EXPECT_EQ(region.GetProduct(), TestProduct());
    // With 1000 bytes in total and 400 already there, 600 remain to be fetched.
    EXPECT_EQ(region.GetDataSizeInBytes(), 600);
    EXPECT_EQ(region.GetNumOperations(), 9u);
    EXPECT_TRUE(region.IsPartial());
    EXPECT_FALSE(region.IsFetched());

    CUpdateInfo copy = region;
    // Assigning a product update over a region update must also drop the old region handle, or the
    // copy would claim to be both.
    copy = ProductUpdate(2, 2, 3, TSizes{1000, 700, true});
    EXPECT_EQ(copy.GetUpdateRegion(), nullptr);
    ASSERT_NE(copy.GetProductInfo(), nullptr);
    EXPECT_EQ(copy.GetProductInfo()->getVersion(), 2);
    EXPECT_EQ(copy.GetDataSizeInBytes(), 700) << "a fetched update counts its fetched size";
    EXPECT_EQ(region.GetUpdateRegion()->getId(), 4) << "the original is untouched";
}

TEST(CommonDefinitions, UpdatePackageFromAnUpdate)
{
    const TUpdatePackage region = NUpdatePackageUtil::Create(RegionUpdate(4, 1, 1, 3, TSizes{1000, 250}), 17);
    EXPECT_EQ(region.updateId, 17);
    EXPECT_EQ(region.productGroupId, 7);
    EXPECT_EQ(region.baselineId, 2);
    EXPECT_EQ(region.supplierId, 1);
    EXPECT_EQ(region.productId, 3);
    EXPECT_EQ(region.regionId, 4);
    EXPECT_EQ(region.fromVersionId, 1);
    EXPECT_EQ(region.versionId, 3);
    EXPECT_EQ(region.versionName, "2016.Q3");
    EXPECT_EQ(region.mapDataReleaseDate, "2016-03");
    // The package carries what is left to fetch: 1000 - 250 = 750.
    EXPECT_EQ(region.sizeInBytes, 750);
    EXPECT_FALSE(region.isAllRegions);
    // Status 0 is an update not yet fetched and 1 a fetched one, as the product below shows.
    EXPECT_EQ(region.status, 0);

    // Target version 0 makes this a removal, and it passes through the same conversion as an
    // update.
    const TUpdatePackage product =
        NUpdatePackageUtil::Create(ProductUpdate(1, 1, 0, TSizes{10, 10, true}), 2);
    EXPECT_EQ(product.regionId, 0);
    EXPECT_TRUE(product.isAllRegions);
    EXPECT_EQ(product.versionId, 0);
    EXPECT_EQ(product.status, 1);

    // An unknown size wins over the fetched flag.
    const TUpdatePackage unknown =
        NUpdatePackageUtil::Create(ProductUpdate(1, 1, 2, TSizes{10, kUnknownSize, true}), 3);
    EXPECT_EQ(unknown.status, 2);
}

TEST(CommonDefinitions, FilterByHighestVersion)
{
    EXPECT_TRUE(FilterByHighestVersion({}).empty());
    // Packages compete only within the same product and region. For product 3, region 1 has
    // versions 5 and 7, so update 4 stays; region 2 has version 6 twice, so update 2 stays.
    // Product 4 has a single entry, update 1, which is kept despite its low version.
    const auto highest =
        FilterByHighestVersion({Package(9, 3, 1, 5), Package(4, 3, 1, 7), Package(2, 3, 2, 6),
                                Package(5, 3, 2, 6), Package(1, 4, 0, 2)});
    ASSERT_EQ(highest.size(), 3u);
    // Ordered by update id; of two equal versions the first in the input wins.
    EXPECT_EQ(highest[0].updateId, 1);
    EXPECT_EQ(highest[1].updateId, 2);
    EXPECT_EQ(highest[2].updateId, 4);
    EXPECT_EQ(highest[2].versionId, 7);
}
