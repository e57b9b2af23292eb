/*
 * Checks how ids and names become file paths and how files are handled below them. RelativePath
 * turns a request into a path of padded ids, and FileLayout puts that path under the fetch folder,
 * while database names go under the map folder. Names that come as text are normalised, or refused
 * with SanityError when they would leave their folder. The FileSystem cases use real temporary
 * folders for creating, moving and deleting files and for refusing symbolic links.
 */
#include "files/FileLayout.h"
#include "api/RelativePath.h"
#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "TempDir.h"

#include "ExpectThrow.h"
#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

using namespace Veltor::Nds::Update;
using TestSupport::TempDir;

// Ids are padded with zeros to at least eight characters, and a minus sign counts as one of them:
// -42 becomes -0000042. Longer numbers are not cut. INT_MIN has no positive int, so it cannot be
// formatted by negating it first.
TEST(RelativePath, IdRule)
{
    const struct
    {
        int id;
        const char* text;
    } cases[] = {
        {0, "00000000"},          {5, "00000005"},         {12345678, "12345678"}, {123456789, "123456789"},
        {-1, "-0000001"},         {-42, "-0000042"},       {-1234567, "-1234567"}, {-12345678, "-12345678"},
        {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativePath::formatId(c.id), c.text) << c.id;
}

// The first number after the product becomes a folder and the second names the summary file. A
// resource uses only the first: the 12 in its request does not show in the path.
TEST(RelativePath, RequestForms)
{
    const Product product(1, 2, 3);
    EXPECT_EQ(RelativePath::of(CatalogRequest(product)), "00000001/00000002/00000003/PRODUCT.NUC");
    EXPECT_EQ(RelativePath::of(SummaryRequest(product, 0, 12)),
              "00000001/00000002/00000003/00000000/00000012.NUS");
    EXPECT_EQ(RelativePath::of(SummaryRequest(product, 5, 6)),
              "00000001/00000002/00000003/00000005/00000006.NUS");
    EXPECT_EQ(RelativePath::of(ResourceRequest(product, 0, 12, "A.NUP")),
              "00000001/00000002/00000003/00000000/A.NUP");
}

TEST(FileLayout, LocalPaths)
{
    const FileLayout layout("/fetch", "/stick/map");
    const Product product(1, 2, 3);
    EXPECT_EQ(layout.catalogPath(product), "/fetch/00000001/00000002/00000003/PRODUCT.NUC");
    EXPECT_EQ(layout.summaryPath(SummaryRequest(product, 4, 5)),
              "/fetch/00000001/00000002/00000003/00000004/00000005.NUS");
    EXPECT_EQ(layout.resourcePath(ResourceRequest(product, 4, 5, "sub/A.SQL")),
              "/fetch/00000001/00000002/00000003/00000004/sub/A.SQL");
    EXPECT_EQ(layout.rootDatabasePath(), "/stick/map/ROOT.NDS");
    EXPECT_EQ(layout.databasePath("EUROPE/PRODUCT.NDS"), "/stick/map/EUROPE/PRODUCT.NDS");
}

TEST(FileLayout, NamesFromOutsideNeverLeaveTheirFolder)
{
    const FileLayout layout("/fetch", "/stick/map");
    const Product product(1, 2, 3);
    // sub/.. stays inside but is refused as well, since it names the folder and no file. Backslash
    // paths and drive prefixes are refused too.
    for (const char* name :
         {"", "/etc/passwd", "../x", "a/../../x", "..", "C:x", "c:\\x", "a\\b", "sub/.."}) {
        EXPECT_THROW(layout.resourcePath(ResourceRequest(product, 4, 5, name)), Exception::SanityError)
            << name;
        EXPECT_THROW(layout.databasePath(name), Exception::SanityError) << name;
    }
    // Only a whole path part equal to .. climbs, so the dots in a..b and ...x are accepted.
    for (const char* name : {"A.NDS", "sub/A.NDS", "a..b", "./A.NDS", "...x"})
        EXPECT_TRUE(FileSystem::isSafeRelativeName(name)) << name;
}

TEST(FileLayout, EquivalentNamesGiveOnePath)
{
    const FileLayout layout("/fetch", "/stick/map");
    for (const char* name :
         {"./EUROPE/PRODUCT.NDS", "EUROPE//PRODUCT.NDS", "EUROPE/./PRODUCT.NDS", "EUROPE/PRODUCT.NDS/"})
        EXPECT_EQ(layout.databasePath(name), "/stick/map/EUROPE/PRODUCT.NDS") << name;
    EXPECT_EQ(layout.resourcePath(ResourceRequest(Product(1, 2, 3), 4, 5, "./sub//A.SQL")),
              "/fetch/00000001/00000002/00000003/00000004/sub/A.SQL");
    // These shrink to nothing and would name the map folder itself.
    for (const char* name : {".", "./", "//", "./."})
        EXPECT_THROW(layout.databasePath(name), Exception::SanityError) << name;
}

// A name without a slash is returned unchanged, and /c gives an empty string instead of the root,
// so callers must expect both.
TEST(FileSystem, ParentDirectory)
{
    EXPECT_EQ(FileSystem::parentDirectory("a/b/c"), "a/b");
    EXPECT_EQ(FileSystem::parentDirectory("/c"), "");
    EXPECT_EQ(FileSystem::parentDirectory("plain"), "plain");
}

TEST(FileSystem, CreateDirectories)
{
    TempDir dir;
    FileSystem::createDirectories("C:"); // a drive: nothing is created
    EXPECT_FALSE(TestSupport::exists("C:"));
    FileSystem::createDirectories(dir.file("a//b/c/"));
    EXPECT_TRUE(TestSupport::exists(dir.file("a/b/c")));
    FileSystem::createDirectories(dir.file("a/b/c")); // exists already
    TestSupport::writeFile(dir.file("file"), "x");
    EXPECT_THROW(FileSystem::createDirectories(dir.file("file/sub")), Exception);
}

TEST(FileSystem, FilesDeleteMoveAndSizes)
{
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    EXPECT_FALSE(FileSystem::fileExists(a));
    EXPECT_EQ(FileSystem::fileSize(a), 0u);
    FileSystem::deleteFile(a); // missing: no error
    TestSupport::writeFile(a, "12345");
    TestSupport::writeFile(b, "old");
    EXPECT_EQ(FileSystem::fileSize(a), 5u);
    // The target exists already and is replaced.
    FileSystem::moveFile(a, b);
    EXPECT_FALSE(FileSystem::fileExists(a));
    EXPECT_EQ(TestSupport::readFile(b), "12345");
    FileSystem::deleteFile(b);
    EXPECT_FALSE(FileSystem::fileExists(b));
    EXPECT_FALSE(FileSystem::fileExists(dir.path())); // a folder is not a file
    EXPECT_EQ(FileSystem::fileSize(dir.path()), 0u);
    TestSupport::expectThrow<Exception>(
        [&] { FileSystem::moveFile(a, b); },
        [&](const Exception& e) {
            // rfind with position 0 tests for a prefix; the text after the colon is left open.
            EXPECT_EQ(std::string(e.what()).rfind("failed to move file '" + a + "': ", 0), 0u) << e.what();
        });
}

TEST(FileSystem, RefuseLinksBelowTheBaseOnly)
{
    TempDir dir;
    const std::string base = dir.file("base");
    std::filesystem::create_directories(base + "/real/sub");
    std::filesystem::create_directory_symlink(base + "/real", base + "/linked");
    std::filesystem::create_directory_symlink(base, dir.file("base-link"));

    // The last parts need not exist yet, so a path can be checked before it is created.
    EXPECT_NO_THROW(FileSystem::refuseLinks(base, base + "/real/sub/new/file"));
    EXPECT_NO_THROW(FileSystem::refuseLinks(base + "/", base + "/real/sub"));
    // The base itself may be a link; only what lies below it counts.
    EXPECT_NO_THROW(FileSystem::refuseLinks(dir.file("base-link"), dir.file("base-link/real/x")));
    // A link counts as the last part, in the middle and after a doubled slash.
    for (const std::string& path : {base + "/linked", base + "/linked/sub/file", base + "//linked/file"})
        EXPECT_THROW(FileSystem::refuseLinks(base, path), Exception::SanityError) << path;
    EXPECT_THROW(FileSystem::refuseLinks(base + "/", base + "/linked/file"), Exception::SanityError);
    // Paths outside the base are not its business.
    EXPECT_NO_THROW(FileSystem::refuseLinks(dir.file("other"), base + "/linked/file"));
}
