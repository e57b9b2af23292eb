#include "files/SafePath.h"

#include <gtest/gtest.h>

#include <stdexcept>

using files::SafePath;

namespace {

struct NameCase
{
    const char* label;
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }
    std::string name;
    const char* normalised; // nullptr: refused
};

class SafePathNames : public testing::TestWithParam<NameCase>
{};

TEST_P(SafePathNames, NormalisesOrRefuses)
{
    const NameCase& c = GetParam();
    if (c.normalised) {
        EXPECT_EQ(SafePath::Normalise(c.name), c.normalised);
        EXPECT_TRUE(SafePath::IsSafe(c.name));
        EXPECT_EQ(SafePath::Join("/target", c.name),
                  std::string(c.normalised).empty() ? "/target" : "/target/" + std::string(c.normalised));
    } else {
        EXPECT_FALSE(SafePath::IsSafe(c.name));
        EXPECT_THROW(SafePath::Join("/target", c.name), std::runtime_error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafePathNames,
    testing::Values(NameCase{"plain", "a.txt", "a.txt"}, NameCase{"nested", "a/b/c.txt", "a/b/c.txt"},
                    NameCase{"folder", "a/b/", "a/b"}, NameCase{"dot_components", "./a/./b", "a/b"},
                    NameCase{"double_slash", "a//b", "a/b"},
                    NameCase{"backslashes", "a\\b\\c.txt", "a/b/c.txt"}, NameCase{"folder_itself", "./", ""},
                    NameCase{"dots_in_names", "a..b/..c/d..", "a..b/..c/d.."}, NameCase{"empty", "", nullptr},
                    NameCase{"parent", "..", nullptr}, NameCase{"parent_first", "../x", nullptr},
                    NameCase{"parent_inside", "a/../../x", nullptr}, NameCase{"parent_last", "a/..", nullptr},
                    NameCase{"parent_backslash", "a\\..\\..\\x", nullptr},
                    NameCase{"absolute", "/etc/passwd", nullptr}, NameCase{"root_backslash", "\\x", nullptr},
                    NameCase{"unc", "\\\\server\\share\\x", nullptr}, NameCase{"drive", "C:x", nullptr},
                    NameCase{"drive_root", "c:/x", nullptr}, NameCase{"drive_backslash", "D:\\x", nullptr},
                    NameCase{"nul", std::string("a\0b", 3), nullptr}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

} // namespace
