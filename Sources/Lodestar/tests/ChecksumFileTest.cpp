// CHECKSUMS.MD5: written from scratch (checked with md5sum and against the files on disk), one
// entry replaced, a folder verified; failures keep the previous file.
#include "support/StickFolder.h"

#include "checksums/ParallelDigests.h"

#include <Lodestar/ChecksumChecker.h>

#include <Logger/LogCapture.h>

#include "FaultInjection.h"
#include "ForkedChild.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using LodestarTest::StickFolder;
using TestSupport::readFile;

// Verifies the stick's update folder the way the application does on arrival.
bool Verify(const StickFolder& aStick)
{
    ChecksumChecker checker(aStick.rootQ());
    QSignalSpy answered(&checker, &ChecksumChecker::FilesChecked);
    checker.CheckFiles();
    EXPECT_EQ(answered.count(), 0) << "the answer comes from the event loop";
    EXPECT_TRUE(answered.wait(5000));
    EXPECT_EQ(answered.count(), 1);
    return answered.count() == 1 && answered[0][0].toBool();
}

// A tree as a stick carries it, with what must not be listed.
void WriteTypicalTree(const StickFolder& aStick)
{
    aStick.write("meta_data/GENERAL.JSON", "{\"version\":\"1\"}");
    aStick.write("meta_data/nds_meta_data/ROOT.NDS", std::string(70000, 'r'));
    aStick.write("meta_data/ZEPH21_content.xml", "<xml/>");
    aStick.write("packages/ACTIONS.JSON", "{\"actions\":[]}");
    aStick.write("packages/nds_update_packages/00000001/00000002/PRODUCT.NUC", "catalog");
    aStick.write("packages/nds_update_packages/00000001/00000002/00000003/Stra\xc3\x9f"
                 "e_1.NDS",
                 "utf-8");
    aStick.write("packages/downloaded_packages_info/fetched_cache.txt", "");
    aStick.write("packages/nested/CHECKSUMS.MD5", "not listed at any depth");
    aStick.write(".hidden", "not listed");
    aStick.write("packages/.trash/old.NDS", "not listed");
    std::filesystem::create_directories(aStick.file("empty/folder"));
    std::filesystem::create_symlink(aStick.file("meta_data/GENERAL.JSON"), aStick.file("link.JSON"));
}

TEST(ChecksumFile, WrittenFileIsReadByMd5sumAndListsEveryFileOnce)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    stick.write("CHECKSUMS.MD5", "0123  ./stale\n");

    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());

    EXPECT_EQ(stick.md5sumCheck(), 0);
    EXPECT_EQ(stick.listedFiles(), stick.filesOnDisk());
    EXPECT_EQ(stick.listedFiles().size(), 7u);

    const std::string content = readFile(stick.checksumFile());
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    EXPECT_EQ(content.find('\r'), std::string::npos);
    const std::regex line("[0-9a-f]{32}  \\./[^\n]+\n");
    std::string rest = content;
    std::smatch match;
    while (std::regex_search(rest, match, line, std::regex_constants::match_continuous))
        rest = match.suffix();
    EXPECT_EQ(rest, "") << "every line is a digest, two blanks, ./ and a path";
    EXPECT_NE(content.find("  ./packages/ACTIONS.JSON\n"), std::string::npos);

    // Nothing but the file itself is left behind in the folder.
    EXPECT_EQ(stick.listedFiles(), stick.filesOnDisk());
    // A link is never listed, and a stick that holds one fails its check; without it, it passes.
    EXPECT_FALSE(Verify(stick));
    std::filesystem::remove(stick.file("link.JSON"));
    EXPECT_TRUE(Verify(stick));
}

TEST(ChecksumFile, FolderWithOnlyTheChecksumFile)
{
    StickFolder stick;
    stick.write("CHECKSUMS.MD5", "d41d8cd98f00b204e9800998ecf8427e  ./gone\n");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_EQ(readFile(stick.checksumFile()), "");
    EXPECT_TRUE(Verify(stick));
}

TEST(ChecksumFile, WithoutUpdateFolderNothingIsWritten)
{
    StickFolder stick;
    ChecksumChecker checker(stick.rootQ());
    EXPECT_FALSE(checker.CreateChecksumsFile());
    EXPECT_FALSE(checker.GenerateInExistingFile("packages/ACTIONS.JSON"));
    EXPECT_FALSE(TestSupport::exists(stick.updateFolder()));
    EXPECT_FALSE(Verify(stick));
}

TEST(ChecksumFile, UnreadableFileFailsTheWriterAndKeepsThePreviousFile)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    stick.write("packages/locked.NDS", "cannot be read");
    stick.write("CHECKSUMS.MD5", "previous\n");
    ::chmod(stick.file("packages/locked.NDS").c_str(), 0);

    // Permissions do not bind root: the writer then runs as nobody in a child process.
    const int written = TestSupport::runForked([&] {
        if (::geteuid() == 0) {
            std::filesystem::permissions(stick.root(), std::filesystem::perms::all);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 3;
        }
        LogCapture log;
        const bool ok = ChecksumChecker(stick.rootQ()).CreateChecksumsFile();
        const bool explained = log.contains("ChecksumChecker::CreateChecksumsFile", "locked.NDS");
        return ok ? 1 : (explained ? 0 : 2);
    });
    EXPECT_EQ(written, 0) << "1: reported success, 2: no reason logged, 3: could not drop privileges";
    EXPECT_EQ(readFile(stick.checksumFile()), "previous\n");
    for (const auto& entry : std::filesystem::directory_iterator(stick.updateFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("CHECKSUMS.MD5.", 0), std::string::npos)
            << "temporary left behind: " << entry.path();
}

// A full stick: a buffered write whose flush failed used to be published all the same (a 0-byte or
// truncated CHECKSUMS.MD5, and "success").
TEST(ChecksumFile, AFullStickKeepsThePreviousFile)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    stick.write("CHECKSUMS.MD5", "previous\n");
    for (const long limit : {0L, 100L}) {
        const int written = TestSupport::runForked([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            return ChecksumChecker(stick.rootQ()).CreateChecksumsFile() ? 1 : 0;
        });
        EXPECT_EQ(written, 0) << "answered true with " << limit << " bytes of room";
        EXPECT_EQ(readFile(stick.checksumFile()), "previous\n");
    }
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_EQ(stick.md5sumCheck(), 0);
}

// A stick that fails the sync (pulled, damaged) keeps the previous file too.
TEST(ChecksumFile, AFailedSyncKeepsThePreviousFile)
{
    if (!TestSupport::FaultInjection::InChild())
        return;
    StickFolder stick;
    WriteTypicalTree(stick);
    stick.write("CHECKSUMS.MD5", "previous\n");
    {
        TestSupport::FaultInjection pulled(stick.updateFolder(), {TestSupport::FaultInjection::ESync}, EIO);
        EXPECT_FALSE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
        EXPECT_FALSE(ChecksumChecker(stick.rootQ()).GenerateInExistingFile("packages/ACTIONS.JSON"));
    }
    EXPECT_EQ(readFile(stick.checksumFile()), "previous\n");
}

// What killed writers leave behind (ours: the checksum writer's, the engine's ACTIONS.JSON and
// cache temporaries) is never listed; the checksum writer's own go with its next write.
TEST(ChecksumFile, LeftoverTemporariesAreNeitherListedNorKept)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    for (const std::string name : {"CHECKSUMS.MD5.Ab12Cd", "packages/ACTIONS.JSON.tmp12_3",
                                   "packages/downloaded_packages_info/fetched_cache.txt.tmp4_0"})
        stick.write(name, "half written");
    stick.write("CHECKSUMS.MD5.old", "not a temporary of ours");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_FALSE(TestSupport::exists(stick.file("CHECKSUMS.MD5.Ab12Cd")));
    const auto listed = stick.listedFiles();
    EXPECT_EQ(listed.count("packages/ACTIONS.JSON.tmp12_3"), 0u);
    EXPECT_EQ(listed.count("packages/downloaded_packages_info/fetched_cache.txt.tmp4_0"), 0u);
    EXPECT_EQ(listed.count("CHECKSUMS.MD5.old"), 1u);
    EXPECT_EQ(stick.md5sumCheck(), 0);
    // The verifier leaves them out as the writer does (the tree's link aside, which fails it).
    std::filesystem::remove(stick.file("link.JSON"));
    EXPECT_TRUE(Verify(stick));
}

// A stick path given relative to the current folder gives the same lines as the absolute one.
TEST(ChecksumFile, RelativeRootGivesTheSameFile)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    const std::string expected = readFile(stick.checksumFile());
    const auto previous = std::filesystem::current_path();
    const std::filesystem::path root(stick.root());
    std::filesystem::current_path(root.parent_path());
    const std::string name = root.filename().string();
    for (const std::string& relative : {name, "./" + name, name + "/."}) {
        std::filesystem::remove(stick.checksumFile());
        EXPECT_TRUE(ChecksumChecker(QString::fromStdString(relative)).CreateChecksumsFile()) << relative;
        EXPECT_EQ(readFile(stick.checksumFile()), expected) << relative;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(stick.md5sumCheck(), 0);
}

TEST(ChecksumFile, FileThatVanishesBeforeItIsReadFailsTheDigests)
{
    StickFolder stick;
    stick.write("a", "a");
    stick.write("c", "c");
    const std::vector<QString> paths{QString::fromStdString(stick.file("a")),
                                     QString::fromStdString(stick.file("b")),
                                     QString::fromStdString(stick.file("c"))};
    for (int threads : {1, 2, 4}) {
        const auto result = LodestarChecksums::ParallelDigests::Compute(paths, {}, threads);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failedPath, paths[1]);
        EXPECT_FALSE(result.error.isEmpty());
    }
}

TEST(ChecksumFile, DigestsFollowThePathsWhateverTheThreads)
{
    StickFolder stick;
    std::vector<QString> paths;
    std::vector<qint64> sizes;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i);
        stick.write(name, std::string(i * 9973, char('a' + i % 26)));
        paths.push_back(QString::fromStdString(stick.file(name)));
        sizes.push_back(i * 9973);
        std::string sum;
        TestSupport::run("md5sum " + TestSupport::shellQuote(stick.file(name)), &sum);
        expected += sum.substr(0, 32);
    }
    // Largest first or in the given order, the digests come back in the order of the paths.
    const std::vector<qint64>* const orders[] = {nullptr, &sizes};
    for (const std::vector<qint64>* order : orders) {
        for (int threads : {1, 3, 8}) {
            const auto result = LodestarChecksums::ParallelDigests::Compute(paths, {}, threads, order);
            ASSERT_TRUE(result.ok);
            std::string digests;
            for (const auto& digest : result.digests)
                digests += digest.toStdString();
            EXPECT_EQ(digests, expected) << threads << " threads";
        }
    }
}

TEST(ChecksumFile, CancelledWriteKeepsThePreviousFile)
{
    StickFolder stick;
    WriteTypicalTree(stick);
    stick.write("CHECKSUMS.MD5", "previous\n");
    std::atomic<int> asked{0};
    EXPECT_FALSE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile([&] { return ++asked > 0; }));
    EXPECT_GT(asked.load(), 0);
    EXPECT_EQ(readFile(stick.checksumFile()), "previous\n");
}

TEST(ChecksumFile, NameWithALineBreakIsRefused)
{
    StickFolder stick;
    stick.write("two\nlines.NDS", "x");
    stick.write("CHECKSUMS.MD5", "previous\n");
    EXPECT_FALSE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_EQ(readFile(stick.checksumFile()), "previous\n");
}

struct VerifyCase
{
    std::string name;
    std::string checksumFile; // "{a}" and "{b}" stand for the right digests of a and b
    bool expected;
};

// ctest lists the case by its name.
void PrintTo(const VerifyCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

class ChecksumVerification : public testing::TestWithParam<VerifyCase>
{};

TEST_P(ChecksumVerification, AgainstTheFolder)
{
    const VerifyCase& c = GetParam();
    StickFolder stick;
    stick.write("a", "first");
    stick.write("sub/b", "second");
    stick.write("sub/CHECKSUMS.MD5", "never verified");
    std::string text = c.checksumFile;
    for (const auto& [marker, digest] :
         {std::pair<std::string, std::string>{"{a}", "8b04d5e3775d298e78455efc5ca404d5"},
          {"{b}", "a9f0e61a137d86aa9db53465e0801612"}}) {
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
            text.replace(at, marker.size(), digest);
    }
    stick.write("CHECKSUMS.MD5", text);
    EXPECT_EQ(Verify(stick), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumVerification,
    testing::Values(
        VerifyCase{"Complete", "{a}  ./a\n{b}  ./sub/b\n", true},
        VerifyCase{"AnyOrderAndCarriageReturns", "{b}  ./sub/b\r\n{a}  ./a\r\n", true},
        VerifyCase{"UnlistedFile", "{a}  ./a\n", false},
        VerifyCase{"ListedFileMissing", "{a}  ./a\n{b}  ./sub/b\n{a}  ./c\n", false},
        VerifyCase{"UpperCaseDigest", "{a}  ./a\nA9F0E61A137D86AA9DB53465E0801612  ./sub/b\n", false},
        VerifyCase{"WrongDigest", "{a}  ./a\n{a}  ./sub/b\n", false},
        VerifyCase{"FirstOfRepeatedLinesCounts", "{a}  ./a\n{b}  ./sub/b\n{a}  ./sub/b\n", true},
        VerifyCase{"FirstOfRepeatedLinesIsWrong", "{a}  ./a\n{a}  ./sub/b\n{b}  ./sub/b\n", false},
        VerifyCase{"LineThatDoesNotParse", "{a}  ./a\n{b}  ./sub/b\nrubbish\n", false}),
    [](const testing::TestParamInfo<VerifyCase>& aInfo) { return aInfo.param.name; });

// A listing of a million lines (of files that are not there) asks whether to stop every few
// thousand lines while it is read: a stop then answers Cancelled at once, before the folder is
// walked, where the whole listing would be read first and then found not to match.
TEST(ChecksumFile, AStopWhileTheListingIsReadCancelsTheCheck)
{
    StickFolder stick;
    stick.write("a", "first");
    std::string listing;
    listing.reserve(60 << 20);
    for (int i = 0; i < 1000000; ++i)
        listing += "8b04d5e3775d298e78455efc5ca404d5  ./absent/" + std::to_string(i) + ".NDS\n";
    stick.write("CHECKSUMS.MD5", listing);

    constexpr int kStopAt = 10;
    int asked = 0;
    EXPECT_EQ(ChecksumChecker(stick.rootQ()).Verify([&asked] { return ++asked >= kStopAt; }),
              ChecksumChecker::Verification::Cancelled);
    EXPECT_EQ(asked, kStopAt + 1) << "the read stops at the first stop, then the answer is checked";
}

TEST(ChecksumFile, NamesTheReaderCannotTakeBackFailVerification)
{
    // A blank splits the line into more than two parts: still listed, and md5sum reads it, but the
    // format's reader takes the line for no entry.
    StickFolder stick;
    stick.write("a", "first");
    stick.write("with blank.NDS", "x");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_EQ(stick.md5sumCheck(), 0);
    EXPECT_EQ(stick.listedFiles().count("with blank.NDS"), 1u);
    EXPECT_FALSE(Verify(stick));
}

// Only the leading "./" is taken off a listed path: a folder whose name ends in "." is found.
TEST(ChecksumFile, AFolderNameEndingInADotIsReadBack)
{
    StickFolder stick;
    stick.write("a", "first");
    stick.write("v1./file.NDS", "x");
    stick.write("v1./nested./deeper.NDS", "y");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    EXPECT_EQ(stick.md5sumCheck(), 0);
    EXPECT_TRUE(Verify(stick));
}

TEST(ChecksumFile, OneEntryReplacedAtTheEnd)
{
    StickFolder stick;
    stick.write("a", "first");
    stick.write("packages/ACTIONS.JSON", "old");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    // A line for a longer name that starts with the same text goes as well: the needle matches anywhere.
    std::string content = readFile(stick.checksumFile());
    content += "00000000000000000000000000000000  ./packages/ACTIONS.JSON.bak\n";
    stick.write("CHECKSUMS.MD5", content);
    stick.write("packages/ACTIONS.JSON", "new");

    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).GenerateInExistingFile("packages/ACTIONS.JSON"));
    const std::string replaced = readFile(stick.checksumFile());
    EXPECT_EQ(replaced.find("ACTIONS.JSON.bak"), std::string::npos);
    const std::string last = "22af645d1859cb5ca6da0c484f1f37ea  ./packages/ACTIONS.JSON\n";
    ASSERT_GE(replaced.size(), last.size());
    EXPECT_EQ(replaced.substr(replaced.size() - last.size()), last);
    EXPECT_EQ(stick.md5sumCheck(), 0);
    EXPECT_TRUE(Verify(stick));
}

TEST(ChecksumFile, ReplacingNeedsAnExistingFileAndAReadableTarget)
{
    StickFolder stick;
    stick.write("packages/ACTIONS.JSON", "x");
    EXPECT_FALSE(ChecksumChecker(stick.rootQ()).GenerateInExistingFile("packages/ACTIONS.JSON"));
    EXPECT_FALSE(TestSupport::exists(stick.checksumFile()));

    stick.write("CHECKSUMS.MD5", "9dd4e461268c8034f5c8564e155c67a6  ./packages/ACTIONS.JSON\n");
    EXPECT_FALSE(ChecksumChecker(stick.rootQ()).GenerateInExistingFile("packages/missing.JSON"));
    EXPECT_EQ(readFile(stick.checksumFile()), "9dd4e461268c8034f5c8564e155c67a6  ./packages/ACTIONS.JSON\n");
}

} // namespace
