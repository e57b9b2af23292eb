/*
 * Checks that a setting takes its value from the environment when a non-empty variable is set
 * there and otherwise from the built-in text, and that the stored bytes of that text are not
 * printable.
 */
#include <Platform/DeploymentSetting.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

namespace {

constexpr Platform::DeploymentSetting kBuilt("PLATFORM_TEST_SETTING", "0123456789abcdefABCDEF+/=_-~ key");
constexpr Platform::DeploymentSetting kUnset("PLATFORM_TEST_UNSET_SETTING", "");

TEST(DeploymentSetting, TheEnvironmentOverridesTheBuiltValue)
{
    ::unsetenv("PLATFORM_TEST_SETTING");
    // Value() is asked again after each change of the environment, so an answer remembered from
    // this first call would fail below.
    EXPECT_EQ(kBuilt.Value(), "0123456789abcdefABCDEF+/=_-~ key");
    ::setenv("PLATFORM_TEST_SETTING", "", 1);
    EXPECT_EQ(kBuilt.Value(), "0123456789abcdefABCDEF+/=_-~ key") << "an empty variable is not set";
    ::setenv("PLATFORM_TEST_SETTING", "deployed", 1);
    EXPECT_EQ(kBuilt.Value(), "deployed");
    ::unsetenv("PLATFORM_TEST_SETTING");

    ::unsetenv("PLATFORM_TEST_UNSET_SETTING");
    EXPECT_EQ(kUnset.Value(), "");
    EXPECT_STREQ(kUnset.Name(), "PLATFORM_TEST_UNSET_SETTING");
}

// No byte of the stored form is printable, so `strings` finds no part of a key in the binary.
TEST(DeploymentSetting, TheStoredFormHasNoPrintableByte)
{
    // The byte is unsigned because std::isprint is undefined for negative values other than EOF.
    for (const unsigned char byte : kBuilt.Masked())
        EXPECT_FALSE(std::isprint(byte)) << static_cast<int>(byte);
}

} // namespace
