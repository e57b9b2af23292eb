/*
 * Checks how VersionNumber reads and orders dotted version texts. Each table row is parsed and
 * compared in both directions, and a separate test lists texts that Parse must refuse.
 */
#include "service/VersionNumber.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using NWholechart::VersionNumber;

namespace {

struct CompareCase
{
    const char* name;
    const char* a;
    const char* b;
    int expected; // sign of a compared with b
};

class VersionCompare : public testing::TestWithParam<CompareCase>
{};

TEST_P(VersionCompare, NumberByNumber)
{
    const auto a = VersionNumber::Parse(GetParam().a);
    const auto b = VersionNumber::Parse(GetParam().b);
    // Stops here if a text did not read, before the results are dereferenced.
    ASSERT_TRUE(a && b);
    const int sign = a->Compare(*b);
    // Only the sign counts, so any result is reduced to -1, 0 or 1: -7 gives 0 - 1 = -1.
    EXPECT_EQ((sign > 0) - (sign < 0), GetParam().expected);
    EXPECT_EQ(-((sign > 0) - (sign < 0)), (b->Compare(*a) > 0) - (b->Compare(*a) < 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionCompare,
                         testing::Values(CompareCase{"ten after nine", "2.10.0", "2.9.0", 1},
                                         CompareCase{"minor wins over patch", "2.10.0", "2.9.10", 1},
                                         CompareCase{"equal", "1.2.3", "1.2.3", 0},
                                         CompareCase{"missing numbers are zero", "1.2", "1.2.0", 0},
                                         CompareCase{"longer is newer", "1.2.0.1", "1.2", 1},
                                         CompareCase{"leading zeros", "1.02", "1.2", 0},
                                         CompareCase{"major", "3.0.0", "2.99.99", 1},
                                         CompareCase{"large numbers", "1.123456789012", "1.123456789011", 1}),
                         TestSupport::CaseName());

TEST(VersionNumber, TextsThatAreNoVersionDoNotRead)
{
    // The last text's 19-digit number would still fit in 64 bits, so Parse has to stop earlier,
    // yet the 12 digits in the table above must read.
    for (const char* text : {"", ".", "1.", ".1", "1..2", "1.a", "1.2-beta", "v1", " 1", "1.-2", "1.+2",
                             "1.1234567890123456789"})
        EXPECT_FALSE(VersionNumber::Parse(text)) << text;
    EXPECT_TRUE(VersionNumber::Parse("0"));
    EXPECT_TRUE(VersionNumber::Parse("0.0.0"));
}

} // namespace
