/*
 * These tests check that WriteFileAtomically leaves either the old content or the new one under
 * the target name, and never a part. Content goes to a temporary beside the target and is renamed
 * over it, so the tests fail or kill single steps and then look at both the target and the folder
 * listing.
 */
#include "ChildProcess.h"
#include "FaultyFileOps.h"
#include "FolderListing.h"

#include "files/AtomicFile.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using ChartfixTest::FaultyFileOps;
using ChartfixTest::NamesIn;

// The second text is shorter than the first, so writing over the old file in place would leave a
// tail of it.
TEST(AtomicFile, ReplacesTheWholeFile)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ACTIONS.JSON");
    std::string error;
    ASSERT_TRUE(NChartfix::NFiles::WriteFileAtomically(path, "first, longer text", error)) << error;
    ASSERT_TRUE(NChartfix::NFiles::WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(TestSupport::readFile(path), "second");
    EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"ACTIONS.JSON"}));
}

// Whichever step fails on a full or pulled stick, the old file stays and no temporary is left.
TEST(AtomicFile, AFailingStepKeepsTheOldFile)
{
    for (const auto step : {FaultyFileOps::EOpen, FaultyFileOps::EWrite, FaultyFileOps::EFsync,
                            FaultyFileOps::EClose, FaultyFileOps::ERename}) {
        for (const int errorNumber : {ENOSPC, EIO}) {
            TestSupport::TempDir folder;
            const std::string path = folder.file("fetched_cache.txt");
            TestSupport::writeFile(path, "old");
            std::string error;
            {
                // The inner block ends the injected faults before the checks below use the folder
                // again.
                FaultyFileOps faults(step, errorNumber);
                EXPECT_FALSE(NChartfix::NFiles::WriteFileAtomically(path, "new content", error))
                    << FaultyFileOps::Name(step);
            }
            // The caller learns the cause from the system's text for the error number, even when
            // clean-up calls follow the failed step.
            EXPECT_NE(error.find(std::strerror(errorNumber)), std::string::npos) << error;
            EXPECT_EQ(TestSupport::readFile(path), "old") << FaultyFileOps::Name(step);
            EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"fetched_cache.txt"}))
                << FaultyFileOps::Name(step);
        }
    }
}

TEST(AtomicFile, FullVolumeKeepsTheOldFile)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ACTIONS.JSON");
    TestSupport::writeFile(path, "old");
    // The 64 KiB text exceeds the 4 KiB limit, so the write breaks off partway with real system
    // calls rather than injected errors.
    EXPECT_EQ("false", ChartfixTest::RunWithFileSizeLimit(4096, [&] {
                  std::string error;
                  return NChartfix::NFiles::WriteFileAtomically(path, std::string(64 * 1024, 'x'), error);
              }));
    EXPECT_EQ(TestSupport::readFile(path), "old");
    EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"ACTIONS.JSON"}));
}

TEST(AtomicFile, MissingFolder)
{
    TestSupport::TempDir folder;
    std::string error;
    EXPECT_FALSE(NChartfix::NFiles::WriteFileAtomically(folder.file("pulled/ACTIONS.JSON"), "x", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // Removing a file that is not there counts as success, unlike writing into a missing folder.
    EXPECT_TRUE(NChartfix::NFiles::RemoveFileIfPresent(folder.file("missing"), error));
}

// A write killed between its temporary and the rename leaves the temporary behind; the next write
// of the same file removes it, and nothing of other files.
TEST(AtomicFile, ALaterWriteRemovesWhatAKilledWriteLeft)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ACTIONS.JSON");
    TestSupport::writeFile(path, "old");
    const int status = TestSupport::runForked([&] {
        static const NChartfix::NFiles::TFileOps killedAtTheSync = [] {
            NChartfix::NFiles::TFileOps ops = NChartfix::NFiles::SystemFileOps();
            // SIGKILL cannot be caught, so no clean-up code runs; at the sync the temporary exists
            // but is not yet renamed.
            ops.fsync = [](int) -> int {
                ::raise(SIGKILL);
                return -1;
            };
            return ops;
        }();
        NChartfix::NFiles::CScopedFileOps killed(killedAtTheSync);
        std::string error;
        return NChartfix::NFiles::WriteFileAtomically(path, "new", error) ? 0 : 1;
    });
    ASSERT_EQ(status, -1) << "the writer was killed";
    ASSERT_EQ(NamesIn(folder.path()).size(), 2u) << "with its temporary left behind";
    // Only the first name has this target's form, ".tmp" followed by number, underscore and
    // number. The others belong to another file or lack the numbers, and must survive.
    for (const std::string name :
         {"ACTIONS.JSON.tmp12_0", "fetched_cache.txt.tmp12_0", "ACTIONS.JSON.tmp", "ACTIONS.JSON.tmpx_1"})
        TestSupport::writeFile(folder.file(name), "");

    std::string error;
    ASSERT_TRUE(NChartfix::NFiles::WriteFileAtomically(path, "newer", error)) << error;
    EXPECT_EQ(TestSupport::readFile(path), "newer");
    EXPECT_EQ(NamesIn(folder.path()),
              (std::vector<std::string>{"ACTIONS.JSON", "ACTIONS.JSON.tmp", "ACTIONS.JSON.tmpx_1",
                                        "fetched_cache.txt.tmp12_0"}));
}
