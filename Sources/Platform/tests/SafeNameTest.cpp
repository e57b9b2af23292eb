/*
 * Checks the name rules from two sides. A table of inputs is put to the functions that judge a
 * name by its text, which must agree: a refused name is refused by each of them, an accepted one
 * gives the same normal form in the joins. FirstLinkBelow() is tested on real folders and links
 * instead, because its answer depends on what is on the disk.
 */
#include <Platform/SafeName.h>

#include "CaseName.h"
#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct NameCase
{
    const char* name; // what the case shows
    // A std::string rather than a pointer, so that an input can hold a NUL: the case "nul" has 3
    // bytes, not 1.
    std::string input;
    const char* normal; // nullptr: refused
};

class SafeNames : public testing::TestWithParam<NameCase>
{};

TEST_P(SafeNames, JoinOrRefuse)
{
    const NameCase& c = GetParam();
    const auto normal = Platform::NormalName(c.input);
    if (!c.normal) {
        // The message is evaluated just when the check fails, and then normal holds a value, so
        // reading it is valid.
        EXPECT_FALSE(normal.has_value()) << *normal;
        EXPECT_FALSE(Platform::IsSafeName(c.input));
        EXPECT_FALSE(Platform::JoinSafe("/target", c.input).has_value());
        EXPECT_FALSE(Platform::JoinBelow("/target", c.input).has_value());
        return;
    }
    ASSERT_TRUE(normal.has_value());
    EXPECT_EQ(*normal, c.normal);
    const std::string below = std::string("/target/") + c.normal;
    // An empty normal form stands for the folder itself, as for ./ or a single dot. JoinSafe()
    // accepts that and returns the folder, while JoinBelow() needs a name under it and refuses.
    if (normal->empty()) {
        EXPECT_EQ(Platform::JoinSafe("/target", c.input), "/target");
        EXPECT_FALSE(Platform::JoinBelow("/target", c.input).has_value());
    } else {
        EXPECT_EQ(Platform::JoinSafe("/target", c.input), below);
        EXPECT_EQ(Platform::JoinBelow("/target", c.input), below);
    }
}

// The names that every reader of outside names has met: the update service's summaries and
// resource names, the full-map service's names and the entries of its tar archives.
INSTANTIATE_TEST_SUITE_P(
    Rules, SafeNames,
    testing::Values(
        NameCase{"plain", "a.txt", "a.txt"}, NameCase{"nested", "a/b/c.txt", "a/b/c.txt"},
        NameCase{"folder with slash", "a/b/", "a/b"}, NameCase{"dot components", "./a/./b", "a/b"},
        NameCase{"double slash", "a//b", "a/b"}, NameCase{"folder itself", "./", ""},
        NameCase{"dot alone", ".", ""}, NameCase{"dots inside names", "a..b/..c/d..", "a..b/..c/d.."},
        NameCase{"update file", "00000001/00000002/R1_BB1.SQL", "00000001/00000002/R1_BB1.SQL"},
        NameCase{"full map", "ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM", "ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM"},
        NameCase{"blank and utf8", "a b/\xC3\xA4.NDS", "a b/\xC3\xA4.NDS"}, NameCase{"empty", "", nullptr},
        NameCase{"parent", "..", nullptr}, NameCase{"parent first", "../x.SQL", nullptr},
        NameCase{"parent folder", "../", nullptr},
        NameCase{"many parents", "../../../../../escaped.SQL", nullptr},
        NameCase{"parent inside", "a/../../x.SQL", nullptr},
        NameCase{"parent in sub", "sub/../../x.SQL", nullptr}, NameCase{"parent last", "a/..", nullptr},
        NameCase{"parent in long prefix", "../" + std::string(99, 'd') + "/x", nullptr},
        NameCase{"absolute", "/etc/passwd", nullptr}, NameCase{"absolute tmp", "/tmp/absolute.SQL", nullptr},
        NameCase{"backslash inside", "a\\b\\c.txt", nullptr},
        NameCase{"parent backslash", "..\\escaped.SQL", nullptr},
        NameCase{"parent backslash inside", "a\\..\\..\\x", nullptr},
        NameCase{"root backslash", "\\tmp\\escape.txt", nullptr},
        NameCase{"unc", "\\\\server\\share\\x", nullptr}, NameCase{"drive", "C:x.SQL", nullptr},
        NameCase{"drive root", "c:/x", nullptr}, NameCase{"drive backslash", "D:\\x", nullptr},
        NameCase{"alternate stream", "a.txt:stream", nullptr},
        NameCase{"nul", std::string("a\0b", 3), nullptr},
        NameCase{"nul then parent", std::string("a\0/../..", 8), nullptr}),
    TestSupport::CaseName());

TEST(SafeNames, ComponentIsExactlyOneName)
{
    // ..a and a.. are plain names; it takes a component of exactly two dots to lead up.
    for (const char* name : {"ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM", "a", "a b", "..a", "a.."})
        EXPECT_TRUE(Platform::IsComponent(name)) << name;
    // a/ and ./a would pass as paths; they are refused here because their normal form, a, differs
    // from the input.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "a/", "./a", "/a", "C:a", "../a"})
        EXPECT_FALSE(Platform::IsComponent(name)) << name;
    EXPECT_FALSE(Platform::IsComponent(std::string("a\0b", 3)));
}

// A name can be safe and still lead out through a link that a stick or an archive brought.
TEST(SafeNames, FirstLinkBelowFindsALinkOnTheWay)
{
    TestSupport::TempDir outside;
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("real/a.txt"), "a");
    std::filesystem::create_directory_symlink(outside.path(), folder.file("link"));
    std::filesystem::create_symlink(folder.file("real/a.txt"), folder.file("real/file_link"));

    EXPECT_EQ(Platform::FirstLinkBelow(folder.path(), folder.file("real/a.txt")), "");
    // The components missing and x do not exist, which is no error: what is not there cannot be a
    // link.
    EXPECT_EQ(Platform::FirstLinkBelow(folder.path(), folder.file("real/missing/x")), "");
    // The link leads to a folder outside where x and y do not exist; the walk must stop at the
    // link and not need what follows.
    EXPECT_EQ(Platform::FirstLinkBelow(folder.path(), folder.file("link/x/y")), folder.file("link"));
    // Trailing slashes on either argument must not matter: link/ left as it is would name the
    // target of the link.
    EXPECT_EQ(Platform::FirstLinkBelow(folder.path() + "/", folder.file("link/")), folder.file("link"));
    EXPECT_EQ(Platform::FirstLinkBelow(folder.path(), folder.file("real/file_link")),
              folder.file("real/file_link"));
    // The folder itself may be reached through a link (a mount point, the user's home): not looked at.
    EXPECT_EQ(Platform::FirstLinkBelow(folder.file("link"), folder.file("link/x")), "");
    // A path outside the folder: only the path itself counts.
    EXPECT_EQ(Platform::FirstLinkBelow(folder.file("real"), folder.file("link")), folder.file("link"));
}

} // namespace
