#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>

#include "api/LogFormat.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Veltor::Nds::Update;

TEST(ValueTypes, ProductIdentityIgnoresNameMaskAndGroup)
{
    const Product plain(1, 2, 3);
    const Product named(1, 2, 3, "EUROPE", 5, 6);
    EXPECT_EQ(plain, named);
    EXPECT_FALSE(plain < named);
    EXPECT_FALSE(named < plain);
    EXPECT_EQ(plain.getTypeMask(), -1);
    EXPECT_EQ(plain.getGroupId(), -1);
    EXPECT_TRUE(plain.getInternalName().empty());
}

TEST(ValueTypes, OrderingIsSignedAndLexicographic)
{
    EXPECT_LT(Product(-1, 9, 9), Product(0, 0, 0));
    EXPECT_LT(Product(1, 2, 3), Product(1, 3, 0));
    EXPECT_LT(UpdateRegion(Product(1, 2, 3), 4), UpdateRegion(Product(1, 2, 3), 5));
    const UpdateRegion region(Product(1, 2, 3), 4);
    EXPECT_EQ(region, UpdateRegion(Product(1, 2, 3), 4, "2016-01", "Bavaria"));
    EXPECT_LT(BuildingBlock(region, -1), BuildingBlock(region, 0));
    EXPECT_LT(BuildingBlock(region, 7), BuildingBlock(UpdateRegion(Product(1, 2, 3), 5), -1));
}

TEST(ValueTypes, LogFormat)
{
    std::ostringstream out;
    out << UpdateRegion(Product(1, 2, 3), 7, "date", "name") << " / " << Product(-4, 0, 12);
    EXPECT_EQ(out.str(), "S:1 B:2 P:3 UR:7 / S:-4 B:0 P:12");
}

TEST(Handles, EmptyUpdateInfoAnswersZeros)
{
    const UpdateInfo empty;
    const UpdateInfo copy = empty;
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.getNumOperations() + copy.getDataSize() + copy.getFetchedDataSize(), 0u);
    EXPECT_FALSE(copy.isFetched());
    EXPECT_FALSE(copy.isPartial());
    const UpdateInfo big(1, 3ull << 31, 1ull << 32, true, true);
    EXPECT_EQ(big.getDataSize(), 3ull << 31);
}

TEST(Handles, VersionBodyOutlivesItsLastDirectCopy)
{
    std::unique_ptr<UpdateRegionInfo> region;
    {
        VersionInfo version(5, "2016.Q1", "2016-03-01");
        VersionInfo same = version;
        same = version; // assignment to a copy of itself keeps the body
        EXPECT_EQ(&same.getName(), &version.getName()) << "copies share one body";
        region = std::make_unique<UpdateRegionInfo>(UpdateRegion(Product(1, 2, 3), 4), version, true);
        EXPECT_EQ(&region->getVersion().getName(), &version.getName());
    }
    // Under AddressSanitizer a body freed with its last direct copy would fail here.
    EXPECT_EQ(region->getVersion().getName(), "2016.Q1");
    EXPECT_EQ(&region->getVersion().getName(), &region->getVersion().getName()); // the stored one, shared
}

TEST(Exceptions, TextsAndCarriedValues)
{
    EXPECT_STREQ(Exception::UpdateCancel().what(), "update canceled");
    EXPECT_STREQ(Exception::UpdateCancel("stop").what(), "stop");
    EXPECT_STREQ(Exception::SanityError("x").what(), "Sanity check failed: x");
    const Exception::DatabaseError::SqliteVersionError version("3.7.0", "3.8.11.1");
    EXPECT_STREQ(version.what(), "Insufficient SQLite version: 3.7.0, needed >= 3.8.11.1");
    EXPECT_EQ(version.getCurrentVersion(), "3.7.0");

    const BuildingBlock block(UpdateRegion(Product(1, 2, 3), 4), 5);
    const Exception::UpdateNotAvailableError original(block, 6, 7);
    const Exception::UpdateNotAvailableError copy(original);
    EXPECT_EQ(copy.getBuildingBlock(), block);
    EXPECT_EQ(copy.getFromVersion(), 6);
    EXPECT_EQ(copy.getToVersion(), 7);
    EXPECT_STREQ(copy.what(), "Update not available");
}

TEST(Exceptions, OpenDatabaseErrorIsCaughtByItsBases)
{
    auto thrower = [] { throw Exception::DatabaseError::OpenDatabaseError("unable to open", "/x/ROOT.NDS"); };
    EXPECT_THROW(thrower(), Exception::DatabaseError);
    EXPECT_THROW(thrower(), Exception);
    EXPECT_THROW(thrower(), std::exception);
    TestSupport::expectThrow<Exception::DatabaseError::OpenDatabaseError>(thrower, [](const auto& e) {
        EXPECT_STREQ(e.what(), "Failed to open database: unable to open");
        EXPECT_EQ(e.getPath(), "/x/ROOT.NDS");
    });
}
