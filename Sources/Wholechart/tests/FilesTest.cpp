// The stick's files: whole files published by rename, folder sizes and removal, name components.
#include "files/FileError.h"
#include "files/Folders.h"
#include "tar/OutputFile.h"

#include <Platform/FilePublisher.h>

#include "ExpectThrow.h"
#include "FileSizeLimit.h"
#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

using TestSupport::TempDir;

namespace {

// Counts what lies directly in the folder, hidden entries and subfolders included, so a temporary
// file left behind shows as one entry too many.
std::size_t entries(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(PublishedFile, ReplacesTheFileAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("map.meta.xml");
    Platform::PublishFile(path, "first");
    Platform::PublishFile(path, "second, longer");
    EXPECT_EQ(TestSupport::readFile(path), "second, longer");
    EXPECT_EQ(entries(dir.path()), 1u);
    struct stat info
    {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
    // may read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(PublishedFile, AFailureKeepsTheEarlierFileAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("map.meta.xml");
    Platform::PublishFile(path, "earlier");
    {
        // The block lifts the limit again before the checks that follow. 1000 bytes cannot fit
        // below 64, so the publishing fails while it writes, before the earlier file is replaced.
        const WholechartTests::FileSizeLimit full(64); // the stick fills up while writing
        EXPECT_THROW(Platform::PublishFile(path, std::string(1000, 'x')), std::runtime_error);
    }
    EXPECT_EQ(TestSupport::readFile(path), "earlier");
    EXPECT_EQ(entries(dir.path()), 1u);

    // The rename fails: a folder stands where the file goes.
    TestSupport::writeFile(dir.file("folder.xml/inside"), "x");
    EXPECT_THROW(Platform::PublishFile(dir.file("folder.xml"), "content"), std::runtime_error);
    // The two entries are map.meta.xml and folder.xml; a temporary left by the failed rename would
    // be a third.
    EXPECT_EQ(entries(dir.path()), 2u);
    EXPECT_THROW(Platform::PublishFile(dir.file("missing/x.xml"), "x"), std::runtime_error);
}

TEST(Folders, RemovesOnlyThePlainFilesWithTheSuffixDirectlyInTheFolder)
{
    TempDir dir;
    const std::string folder = dir.file("full");
    EXPECT_NO_THROW(files::Folders::RemoveFilesEndingIn(folder, ".meta.xml")); // not there: nothing to do
    TestSupport::writeFile(folder + "/A.meta.xml", "a");
    TestSupport::writeFile(folder + "/B.META.XML", "b");
    TestSupport::writeFile(folder + "/A/inner.meta.xml", "c");
    TestSupport::writeFile(folder + "/A.meta.xml.tmp", "d");
    std::filesystem::create_directories(folder + "/C.meta.xml");
    files::Folders::RemoveFilesEndingIn(folder, ".meta.xml");
    EXPECT_FALSE(TestSupport::exists(folder + "/A.meta.xml"));
    // Each of these differs from the removed file in one point: the case of the suffix, a place in
    // a subfolder, a further ending after the suffix, and being a folder.
    for (const char* kept : {"/B.META.XML", "/A/inner.meta.xml", "/A.meta.xml.tmp", "/C.meta.xml"})
        EXPECT_TRUE(TestSupport::exists(folder + kept)) << kept;
}

TEST(Folders, SizeCountsPlainFilesBelowButNotHiddenOnesOrLinks)
{
    TempDir dir;
    TestSupport::writeFile(dir.file("a.bin"), std::string(100, 'a'));
    TestSupport::writeFile(dir.file("sub/deeper/b.bin"), std::string(23, 'b'));
    TestSupport::writeFile(dir.file(".hidden"), std::string(1000, 'h'));
    TestSupport::writeFile(dir.file(".hidden folder/c.bin"), std::string(1000, 'c'));
    std::filesystem::create_symlink(dir.file("a.bin"), dir.file("link.bin"));
    std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("link folder"));
    // 100 bytes of a.bin and 23 of b.bin. A followed link would add 100 or 23 again, a hidden
    // entry 1000.
    EXPECT_EQ(files::Folders::Size(dir.path()), 123);
    EXPECT_EQ(files::Folders::Size(dir.file("missing")), 0);
}

TEST(Folders, RemoveTakesEverythingButFollowsNoLink)
{
    TempDir outside;
    TestSupport::writeFile(outside.file("kept.bin"), "kept");
    TempDir dir;
    TestSupport::writeFile(dir.file("full/sub/a.bin"), "a");
    std::filesystem::create_directory_symlink(outside.path(), dir.file("full/link"));
    // The link inside must go as a link; following it would delete kept.bin in the other folder.
    files::Folders::Remove(dir.file("full"));
    EXPECT_FALSE(TestSupport::exists(dir.file("full")));
    EXPECT_TRUE(TestSupport::exists(outside.file("kept.bin")));
    // Removing a folder that is already gone is no error, while the empty path below is refused.
    EXPECT_NO_THROW(files::Folders::Remove(dir.file("full")));
    TestSupport::expectThrow<std::runtime_error>([] { files::Folders::Remove(""); }, "path is empty");
}

} // namespace

namespace {

struct WriteFailure
{
    const char* name;
    // A function and not a string, because each case gets a temporary folder of its own that does
    // not exist yet when the table is built.
    std::function<std::string(const TempDir&)> path; // where the entry is written
    rlim_t fileSizeLimit;                            // 0: none
    int error;
    bool lackOfRoom;
};

// A written entry tells why it failed: a full volume, a file that may grow no larger, or another
// cause (only the first two mean the stick has no room).
TEST(OutputFile, TellsALackOfRoomFromOtherFailures)
{
    // Writing to /dev/full always fails with ENOSPC on Linux, which stands in for a full volume
    // without filling one.
    const WriteFailure cases[] = {
        {"full volume", [](const TempDir&) { return std::string("/dev/full"); }, 0, ENOSPC, true},
        {"file size limit", [](const TempDir& dir) { return dir.file("big.bin"); }, 1000, EFBIG, true},
        {"missing folder", [](const TempDir& dir) { return dir.file("gone/x.bin"); }, 0, ENOENT, false},
    };
    for (const WriteFailure& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Stays empty when no FileError comes, and an empty optional equals no error number, so a
        // write that wrongly succeeds fails the check below.
        std::optional<int> error;
        bool lackOfRoom = false;
        {
            // Declared outside the try block, so the limit holds until the file is closed and
            // destroyed, and is lifted before the expectations run.
            std::optional<WholechartTests::FileSizeLimit> limit;
            if (c.fileSizeLimit > 0)
                limit.emplace(c.fileSizeLimit);
            try {
                // All three steps stand in the try block because the cases fail at different ones:
                // the missing folder cannot be opened, while the others fail only once the 100000
                // bytes go out.
                tar::OutputFile file;
                file.Open(c.path(dir), "entry");
                const std::string bytes(100000, 'b');
                file.Write(bytes.data(), bytes.size());
                file.Close();
            } catch (const files::FileError& failure) {
                error = failure.Error();
                lackOfRoom = failure.IsLackOfRoom();
            }
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lackOfRoom, c.lackOfRoom);
    }
}

} // namespace
