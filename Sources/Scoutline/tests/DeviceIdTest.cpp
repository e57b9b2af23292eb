// The device id, the reading of USB ids, the public value type and the configuration's filters.
#include "config/DiscoveryConfig.h"
#include "probe/HexId.h"
#include "probe/PlatformVisitor.h"

#include <Scoutline/Scoutline.h>

#include <gtest/gtest.h>

#include <optional>

using ScoutlineImpl::PlatformVisitor;

namespace {

// Pins down the value rules that the discoveries build on: packing two numbers and a serial into a
// 64-bit id, turning text into a 16-bit USB number, copying a device record, and matching against
// the configuration's filters. The id and text tests call pure functions with fixed inputs. The
// configuration tests use the implementation class directly, and one reaches it through the public
// factory. The tests share no state, so their order does not matter.
TEST(DeviceId, LowHalfIsTheFnv1aHashOfTheSerial)
{
    struct Case
    {
        const char* serial;
        std::uint32_t hash;
    };
    // Published FNV-1a 32-bit values.
    const Case cases[] = {{"", 0x811c9dc5u}, {"a", 0xe40c292cu}, {"foobar", 0xbf9cf968u}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformVisitor::makeDeviceId(0, 0, c.serial), c.hash) << c.serial;
}

TEST(DeviceId, HighHalfHoldsBothNumbers)
{
    // Two equal numbers cannot show which one comes first; the next check does. There 0x1234 lands
    // in the top 16 bits and 0xabcd in the 16 below, above the 32-bit hash.
    EXPECT_EQ(PlatformVisitor::makeDeviceId(0x5567, 0x5567, ""), 0x55675567811c9dc5ull);
    EXPECT_EQ(PlatformVisitor::makeDeviceId(0x1234, 0xabcd, "a"), 0x1234abcde40c292cull);
}

TEST(DeviceId, HashesEveryByteOfTheSerialAsUnsigned)
{
    // 0xC3 0xA9 ("é" in UTF-8): a signed char would hash differently.
    std::uint32_t hash = 2166136261u;
    // The xor comes before the multiplication, and the product wraps modulo 2^32. A sign-extended
    // 0xC3 would enter the xor as 0xFFFFFFC3 and change the upper 24 bits as well.
    for (const unsigned char byte : {0xC3u, 0xA9u})
        hash = (hash ^ byte) * 16777619u;
    EXPECT_EQ(PlatformVisitor::makeDeviceId(0, 0, "\xC3\xA9"), hash);
}

TEST(DeviceId, SticksOfOneModelDifferOnlyInTheSerialHalf)
{
    const std::uint64_t first = PlatformVisitor::makeDeviceId(0x5567, 0x5567, "4C530001230615117025");
    const std::uint64_t second = PlatformVisitor::makeDeviceId(0x5567, 0x5567, "4C530001230615117026");
    EXPECT_NE(first, second);
    // The shift drops the hash, leaving 0x55675567 on both sides. The last check shows that the
    // same input gives the same id again.
    EXPECT_EQ(first >> 32, second >> 32);
    EXPECT_EQ(first, PlatformVisitor::makeDeviceId(0x5567, 0x5567, "4C530001230615117025"));
}

TEST(HexId, ReadsLikeTheStandardConversionAndKeepsSixteenBits)
{
    struct Case
    {
        const char* text;
        std::optional<std::uint16_t> value;
    };
    // The text is read as a signed 32-bit hexadecimal number, and its low 16 bits are kept:
    // "12345" gives 0x2345 and "-1" gives 0xffff. Reading stops at the first character that is no
    // digit, so "12zz" is 0x12, while text without a leading digit gives no value. The limits are
    // 7fffffff and -80000000; one step beyond either gives no value instead of a cut-off number.
    const Case cases[] = {
        {"0781", 0x0781},
        {"0781\n", 0x0781},
        {"abCD", 0xabcd},
        {"  12", 0x12},
        {"+1f", 0x1f},
        {"-1", 0xffff},
        {"0x5567", 0x5567},
        {"12zz", 0x12},
        {"12345", 0x2345},
        {"7fffffff", 0xffff},
        {"-80000000", 0x0000},
        {"80000000", std::nullopt},
        {"-80000001", std::nullopt},
        {"ffffffffffffffffffffff", std::nullopt},
        {"", std::nullopt},
        {"zz", std::nullopt},
        {" ", std::nullopt},
        {"&1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoutlineImpl::parseHexId(c.text), c.value) << '"' << c.text << '"';
}

TEST(DeviceProperties, StartsWithZeroNumbersAndEmptyTexts)
{
    const Scoutline::DeviceProperties device;
    EXPECT_EQ(device.id, 0u);
    EXPECT_EQ(device.productId, 0u);
    EXPECT_EQ(device.vendorId, 0u);
    EXPECT_EQ(device.reserved, 0u);
    EXPECT_TRUE(device.serialNumber.empty());
    EXPECT_TRUE(device.drive.empty());
}

TEST(DeviceProperties, CopiesEveryField)
{
    Scoutline::DeviceProperties device;
    device.id = 0x55675567811c9dc5ull;
    device.productId = 0x5567;
    device.vendorId = 0x0781;
    device.serialNumber = "4C53";
    device.drive = "/media/user/MY STICK";

    const Scoutline::DeviceProperties copy(device);
    Scoutline::DeviceProperties assigned;
    assigned = device;
    // The object is assigned to itself. The checks below would fail if the assignment cleared its
    // texts before reading them.
    Scoutline::DeviceProperties& self = assigned;
    assigned = self;
    // Both entries of the braced list need one pointer type. Since copy is const, the pointer to
    // assigned is cast to match.
    for (const Scoutline::DeviceProperties* other :
         {&copy, static_cast<const Scoutline::DeviceProperties*>(&assigned)}) {
        EXPECT_EQ(other->id, device.id);
        EXPECT_EQ(other->productId, device.productId);
        EXPECT_EQ(other->vendorId, device.vendorId);
        EXPECT_EQ(other->reserved, 0u);
        EXPECT_EQ(other->serialNumber, device.serialNumber);
        EXPECT_EQ(other->drive, device.drive);
    }
}

TEST(DiscoveryConfig, EmptyFiltersAcceptEverything)
{
    const ScoutlineImpl::DiscoveryConfig config;
    EXPECT_TRUE(config.acceptsPlatform(Scoutline::kHostPlatform));
    // A filter that was never filled means no restriction, so even a platform number other than
    // the host's passes.
    EXPECT_TRUE(config.acceptsPlatform(7));
    EXPECT_TRUE(config.acceptsVendorId(0x0781));
    EXPECT_TRUE(config.acceptsProductId(0xffff));
}

TEST(DiscoveryConfig, FiltersAcceptOnlyWhatTheyHold)
{
    ScoutlineImpl::DiscoveryConfig config;
    // Each call returns the configuration itself, so the chain ends at the same object. Adding
    // platform 0 twice is allowed and changes nothing in what is accepted.
    Scoutline::DiscoveryConfig& chained = config.addPlatformFilter(0)
                                              .addPlatformFilter(0)
                                              .addVendorIdFilter(0x0781)
                                              .addProductIdFilter(0x5567)
                                              .addProductIdFilter(0xffff);
    EXPECT_EQ(&chained, &config);
    EXPECT_TRUE(config.acceptsPlatform(0));
    EXPECT_FALSE(config.acceptsPlatform(1));
    EXPECT_TRUE(config.acceptsVendorId(0x0781));
    EXPECT_FALSE(config.acceptsVendorId(0x05e3));
    EXPECT_TRUE(config.acceptsProductId(0x5567));
    EXPECT_TRUE(config.acceptsProductId(0xffff));
    EXPECT_FALSE(config.acceptsProductId(0x0751));
}

TEST(DiscoveryConfig, FiltersHoldNumbersBeyondSixteenBitsWithoutMatchingTheirLowBits)
{
    ScoutlineImpl::DiscoveryConfig config;
    // The low 16 bits of 0x10781 are 0x0781. If the filter narrowed the number when storing it,
    // the check below would accept a vendor that was not asked for.
    config.addVendorIdFilter(0x10781);
    EXPECT_FALSE(config.acceptsVendorId(0x0781));
}

TEST(DiscoveryConfig, CallbacksAreReplaced)
{
    int first = 0;
    int second = 0;
    std::unique_ptr<Scoutline::DiscoveryConfig> made = Scoutline::createDiscoveryConfig();
    made->setNoDeviceCallback([&] { ++first; }).setNoDeviceCallback([&] { ++second; });
    // The factory returns the public interface, but the callback getters used below belong to the
    // implementation class. The assertion ends the test before a null pointer is used.
    auto* config = dynamic_cast<ScoutlineImpl::DiscoveryConfig*>(made.get());
    ASSERT_NE(config, nullptr);
    // A callback that was not set tests as false, which lets a caller check it before calling.
    EXPECT_FALSE(config->deviceArrivedCallback());
    EXPECT_FALSE(config->deviceRemovedCallback());
    config->noDeviceCallback()();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

} // namespace
