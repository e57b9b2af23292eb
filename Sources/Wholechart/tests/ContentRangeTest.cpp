/*
 * Checks ContentRange::Parse on the forms it accepts, with -1 for a part left open, and on headers
 * that must give no result.
 */
#include "web/ContentRange.h"

#include <gtest/gtest.h>

using web::ContentRange;

namespace {

TEST(ContentRange, ParsesTheForms)
{
    const auto full = ContentRange::Parse("bytes 5000-9999/10000");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->first, 5000);
    EXPECT_EQ(full->last, 9999);
    EXPECT_EQ(full->total, 10000);
    const auto big = ContentRange::Parse("bytes 7000000000-7499999999/7500000000");
    ASSERT_TRUE(big);
    // Needs more than 32 bits, so a narrower field would fail here.
    EXPECT_EQ(big->first, 7000000000LL);
    const auto unknown = ContentRange::Parse("bytes 0-9/*");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->total, -1);
    const auto refused = ContentRange::Parse("bytes */10000");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->first, -1);
    EXPECT_EQ(refused->total, 10000);
}

TEST(ContentRange, RefusesMalformedHeaders)
{
    // Both ends are inclusive, so "5-10/10" is out: ten bytes end at 9. The twenty-digit number
    // overflows 64 bits.
    for (const char* header : {"", "bytes", "bytes 5-4/10", "bytes 5-10/10", "items 0-1/2", "bytes -1-5/10",
                               "bytes 0-1/2 junk", "bytes 1-2-3/4", "bytes 99999999999999999999-1/2"})
        EXPECT_FALSE(ContentRange::Parse(header)) << header;
}

} // namespace
