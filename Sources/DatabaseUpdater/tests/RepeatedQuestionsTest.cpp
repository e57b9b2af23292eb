// Questions asked again and again (available versions, update information) are answered from
// images of the catalog and of checked summaries, and from the kept verdicts of update files,
// while the files stay as they were, and from the files again as soon as anything about them
// changes.
#include "databases/CheckedSummary.h"
#include "files/FileIdentity.h"
#include "sqlite/DatabaseImageCache.h"
#include "verify/FileVerdicts.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsFixture.h"
#include "SqlFixture.h"
#include "TempDir.h"
#include "TestKeyProvider.h"
#include "TestKeys.h"

#include "CaseName.h"
#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;

namespace {

// Waits until every file below the folder is in a state that images may be kept of (50 ms on
// file systems with fine time stamps).
void settle(const std::string& folder)
{
    // Waits up to 500 * 10 ms = 5 s for a file, then goes on without an error; a test that counts
    // on kept images would then fail in its own checks.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        for (int attempt = 0; attempt < 500; ++attempt) {
            const std::optional<FileIdentity> identity = FileIdentity::of(entry.path().string());
            if (identity && identity->isSettledAt(FileIdentity::now()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Overwrites one byte in the middle of the file and puts its modification time back.
void tamperInPlace(const std::string& path)
{
    // Taken before the write, since writing sets a new time. Size and modification time end up as
    // they were, so these two alone cannot give the change away.
    const auto written = std::filesystem::last_write_time(path);
    const auto size = std::filesystem::file_size(path);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(size / 2));
    char byte = 0;
    file.get(byte);
    // A file stream needs a seek between reading and writing, and the read has moved the position
    // on by one.
    file.seekp(static_cast<std::streamoff>(size / 2));
    // XOR with a value other than zero changes any byte, for example 0x00 to 0x5a, so the content
    // is sure to differ.
    file.put(static_cast<char>(byte ^ 0x5a));
    // Closed first, because a later flush would set the modification time again after it was put
    // back.
    file.close();
    std::filesystem::last_write_time(path, written);
}

// Cuts the file to half its length and puts its modification time back.
void trimInPlace(const std::string& path)
{
    const auto written = std::filesystem::last_write_time(path);
    // Resizing sets a new modification time, so the old one can only be put back afterwards.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    std::filesystem::last_write_time(path, written);
}

// 1 -> 2: R1_BB1.SQL, R1_META.SQL, R2_BB1.SQL, R2_META.SQL, PL_META.SQL; 2 -> 3 the same with the
// block databases R1_BB1.NDS and R2_BB1.NDS.
constexpr std::size_t kUpdateFilesOneToThree = 10;

// Asks a client the same questions over fetched files and counts how many answers came from the
// two caches. The helpers are public because the change functions of the parameterised cases call
// them from outside the class.
class RepeatedQuestions : public testing::Test
{
public:
    void SetUp() override
    {
        // Both caches are shared by the whole process. Emptying them before and after a test keeps
        // images, verdicts and hit counts of one test out of the next.
        DatabaseImageCache::shared().clear();
        FileVerdicts::shared().clear();
        mFixture.prefetch();
        // Files written a moment ago are not kept in the caches, so without this wait the first
        // questions would leave nothing for later ones to hit.
        settle(mFixture.fetchDir());
    }
    void TearDown() override
    {
        DatabaseImageCache::shared().clear();
        FileVerdicts::shared().clear();
    }

    // Joins the version ids with single spaces, as in "2 3". The stream position is above 0 only
    // after the first id, so there is no leading space, and no versions give an empty string.
    std::string versions(const Client& client) const
    {
        std::list<VersionInfo> found;
        client.getAvailableVersions(NdsFixture::region(1), found);
        std::ostringstream out;
        for (const VersionInfo& version : found)
            out << (out.tellp() > 0 ? " " : "") << version.getId();
        return out.str();
    }

    // Asks for the whole product from 1 to 3, so the answer depends on the files of both steps, 1
    // -> 2 and 2 -> 3.
    bool fetched(const Client& client) const
    {
        UpdateInfo info;
        client.getUpdateInfo(NdsFixture::product(), 1, 3, info);
        return info.isFetched();
    }

    // These are running totals, so tests take the value before a question and compare it with the
    // value after.
    static std::size_t hits() { return DatabaseImageCache::shared().hits(); }
    static std::size_t verdictHits() { return FileVerdicts::shared().hits(); }
    const NdsFixture& fixture() const { return mFixture; }

    std::string catalogPath() const { return mFixture.fetchedPath(NdsFixture::catalogRelativePath()); }
    std::string summaryPath(int from, int to) const
    {
        return mFixture.fetchedPath(NdsFixture::summaryRelativePath(from, to));
    }
    std::string updateFilePath(int from, const std::string& name) const
    {
        return mFixture.fetchedPath(NdsFixture::resourceRelativePath(from, name));
    }

protected:
    // Must stay above the client, whose configuration comes from it; it is then also destroyed
    // after the client.
    NdsFixture mFixture;
    Client mClient{mFixture.config()};
};

} // namespace

TEST_F(RepeatedQuestions, AnsweredFromImagesOnceTheFilesHaveSettled)
{
    EXPECT_EQ(versions(mClient), "2 3");
    EXPECT_TRUE(fetched(mClient));
    const std::size_t first = hits();
    // Another Client (callers make one per job or per question) finds the same images.
    const Client other(mFixture.config());
    const std::size_t firstVerdicts = verdictHits();
    EXPECT_EQ(versions(other), "2 3");
    EXPECT_TRUE(fetched(other));
    // A lower bound, since the catalog may be read more than once for the two questions.
    EXPECT_GE(hits(), first + 3) << "the catalog and both summaries of 1 -> 3";
    // An exact count: each of the ten update files is answered from its verdict once, and listing
    // the versions asks for none of them.
    EXPECT_EQ(verdictHits(), firstVerdicts + kUpdateFilesOneToThree);
}

TEST_F(RepeatedQuestions, UnsettledFilesAreReadEveryTime)
{
    // Times ahead of the clock never settle, however long the questions take.
    const auto ahead = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mFixture.fetchDir()))
        if (entry.is_regular_file())
            std::filesystem::last_write_time(entry.path(), ahead);
    EXPECT_EQ(versions(mClient), "2 3");
    EXPECT_TRUE(fetched(mClient));
    EXPECT_TRUE(fetched(mClient));
    EXPECT_EQ(hits(), 0u);
    // Not only was nothing found, nothing was stored either; the repeated question above would
    // have hit a kept image.
    EXPECT_EQ(DatabaseImageCache::shared().bytes(), 0u);
    EXPECT_EQ(verdictHits(), 0u);
}

// A change of the fetched files, made through the Client or behind its back.
struct Change
{
    const char* name;
    // Gets the test for its paths and the client for changes that go through it, so one table can
    // hold both kinds.
    std::function<void(RepeatedQuestions&, const Client&)> change;
    const char* versions; // of region 1 afterwards
};

class CatalogChanges : public RepeatedQuestions, public testing::WithParamInterface<Change>
{};

// Fills the cache, proves that it is used, makes the change and asks at once, then asks again
// after the files have settled.
TEST_P(CatalogChanges, AreSeenByTheNextQuestion)
{
    ASSERT_EQ(versions(mClient), "2 3");
    const std::size_t before = hits();
    ASSERT_EQ(versions(mClient), "2 3");
    // Without this check the test would also pass if nothing were ever cached.
    ASSERT_GT(hits(), before) << "the second question reads the image";

    GetParam().change(*this, mClient);
    // Asked before the changed file has had time to settle, so the old image must be dropped at
    // once and not after a delay.
    EXPECT_EQ(versions(mClient), GetParam().versions);
    // And the image of the new state, once it has settled.
    settle(mFixture.fetchDir());
    // This question may still read the file; it leaves the image that the last question has to
    // hit.
    EXPECT_EQ(versions(mClient), GetParam().versions);
    const std::size_t settled = hits();
    EXPECT_EQ(versions(mClient), GetParam().versions);
    EXPECT_GT(hits(), settled);
}

// Takes version 3 out of the answer, so "2 3" becomes "2".
const char* const kNothingToThree = "UPDATE statistics SET isAvailable = 0 WHERE toVersionId = 3;";

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogChanges,
    testing::Values(Change{"fetched_anew",
                           [](RepeatedQuestions& test, const Client& client) {
                               // Changes only the mirror; the fetched catalog differs once
                               // fetchCatalog has brought the new one over.
                               TestSupport::makeDatabase(test.fixture().mirrorDir() + "/" +
                                                             NdsFixture::catalogRelativePath(),
                                                         kNothingToThree);
                               client.fetchCatalog(NdsFixture::product());
                           },
                           "2"},
                    Change{"changed_in_place",
                           [](RepeatedQuestions& test, const Client&) {
                               TestSupport::makeDatabase(test.catalogPath(), kNothingToThree);
                           },
                           "2"},
                    Change{"trimmed",
                           [](RepeatedQuestions& test, const Client& client) {
                               // With both of these summaries gone, trimming the catalog leaves
                               // only version 2 on offer.
                               std::filesystem::remove(test.summaryPath(2, 3));
                               std::filesystem::remove(test.summaryPath(0, 3));
                               client.trimCatalog(NdsFixture::product());
                           },
                           "2"},
                    Change{"replaced_by_a_copy_of_itself",
                           [](RepeatedQuestions& test, const Client&) {
                               // Same bytes in a new file: the answer stays "2 3", and the new
                               // file must get an image of its own after settling. The rename
                               // replaces the old catalog in one step.
                               std::filesystem::copy_file(test.catalogPath(), test.catalogPath() + ".copy");
                               std::filesystem::rename(test.catalogPath() + ".copy", test.catalogPath());
                           },
                           "2 3"}),
    TestSupport::CaseName());

class SummaryChanges : public RepeatedQuestions, public testing::WithParamInterface<Change>
{};

// A kept summary check must end with any change of the file, both for the client that asked before
// and for a new one that shares the cache.
TEST_P(SummaryChanges, AfterAKeptCheckAreCaught)
{
    ASSERT_TRUE(fetched(mClient));
    const std::size_t before = hits();
    ASSERT_TRUE(fetched(mClient));
    ASSERT_GT(hits(), before) << "the second question takes the kept checks";

    GetParam().change(*this, mClient);
    EXPECT_FALSE(fetched(mClient));
    EXPECT_FALSE(fetched(Client(mFixture.config())));
    // The catalog still lists what it listed.
    EXPECT_EQ(versions(mClient), GetParam().versions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryChanges,
    testing::Values(
        Change{"tampered_in_place_with_its_time_put_back",
               [](RepeatedQuestions& test, const Client&) { tamperInPlace(test.summaryPath(1, 2)); }, "2 3"},
        Change{"replaced_by_another_signed_summary",
               [](RepeatedQuestions& test, const Client&) {
                   // The copied summary is signed too, but the catalog holds a signature for each
                   // pair of versions, and the one for 2 -> 3 does not fit the summary of 0 -> 3.
                   std::filesystem::copy_file(test.summaryPath(0, 3), test.summaryPath(2, 3) + ".new");
                   std::filesystem::rename(test.summaryPath(2, 3) + ".new", test.summaryPath(2, 3));
               },
               "2 3"},
        Change{
            "removed",
            [](RepeatedQuestions& test, const Client&) { std::filesystem::remove(test.summaryPath(1, 2)); },
            "2 3"}),
    TestSupport::CaseName());

// A change of one fetched update file (the region 1 block database of 2 -> 3) behind the Client's
// back; other: another fetched update file.
struct FileChange
{
    const char* name;
    std::function<void(const std::string& path, const std::string& other)> change;
    bool fetched; // afterwards
};

class UpdateFileChanges : public RepeatedQuestions, public testing::WithParamInterface<FileChange>
{};

// A change to one update file must cost exactly that file its verdict: the other nine still count,
// and the changed one is judged by its present content.
TEST_P(UpdateFileChanges, AfterAKeptVerdictAreCaught)
{
    ASSERT_TRUE(fetched(mClient));
    const std::size_t before = verdictHits();
    ASSERT_TRUE(fetched(mClient));
    ASSERT_EQ(verdictHits(), before + kUpdateFilesOneToThree)
        << "the second question takes the kept verdicts";

    GetParam().change(updateFilePath(2, "R1_BB1.NDS"), updateFilePath(2, "PL_META.SQL"));
    // Taken after the change and before the question, so that only the hits of the next question
    // are counted.
    const std::size_t changed = verdictHits();
    EXPECT_EQ(fetched(Client(mFixture.config())), GetParam().fetched);
    // 10 - 1 = 9 hits, also in the cases where the changed file fails its check or is gone.
    EXPECT_EQ(verdictHits(), changed + kUpdateFilesOneToThree - 1)
        << "the changed file is read again, and only it";

    if (GetParam().fetched) {
        // The new state's verdict is kept once it has settled.
        settle(mFixture.fetchDir());
        // Reads the changed file once more and keeps its verdict, so the question after it hits
        // all ten.
        ASSERT_TRUE(fetched(mClient));
        const std::size_t settled = verdictHits();
        EXPECT_TRUE(fetched(mClient));
        EXPECT_EQ(verdictHits(), settled + kUpdateFilesOneToThree);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFileChanges,
    testing::Values(
        FileChange{"tampered_in_place_with_its_time_put_back",
                   [](const std::string& path, const std::string&) { tamperInPlace(path); }, false},
        FileChange{"trimmed_with_its_time_put_back",
                   [](const std::string& path, const std::string&) { trimInPlace(path); }, false},
        FileChange{"replaced_by_another_signed_file",
                   [](const std::string& path, const std::string& other) {
                       // The other file has a valid signature as well, but under its own name in
                       // the summary, so it must not pass for this one.
                       std::filesystem::copy_file(other, path + ".new");
                       std::filesystem::rename(path + ".new", path);
                   },
                   false},
        FileChange{"removed",
                   [](const std::string& path, const std::string&) { std::filesystem::remove(path); }, false},
        FileChange{"replaced_by_a_copy_of_itself",
                   [](const std::string& path, const std::string&) {
                       std::filesystem::copy_file(path, path + ".copy");
                       std::filesystem::rename(path + ".copy", path);
                   },
                   true},
        FileChange{"touched",
                   [](const std::string& path, const std::string&) {
                       // Only the time moves, back by an hour. The content still fits its
                       // signature, so the file passes, but only after it has been read again.
                       std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                                                  std::chrono::hours(1));
                   },
                   true}),
    TestSupport::CaseName());

// Kept checks are filed under a tag made with the validator's key. A client with another key
// therefore finds none of them and checks the files itself, where the signatures do not fit its
// key.
TEST_F(RepeatedQuestions, AKeptCheckVouchesOnlyForItsKey)
{
    ASSERT_TRUE(fetched(mClient));
    ASSERT_TRUE(fetched(mClient));
    const TestSupport::TempDir keyFolder;
    const TestSupport::TestKeys otherKeys(keyFolder.path());
    TestSupport::TestKeyProvider otherProvider(otherKeys);
    ClientConfig config = mFixture.config();
    config.setKeyProvider(otherProvider);
    EXPECT_FALSE(fetched(Client(config)));
}

// Questions may rely on kept checks, but an installation must read the summary again. To show the
// difference, the test plants a check that wrongly vouches for a changed summary.
TEST_F(RepeatedQuestions, InstallationChecksEveryFileAfresh)
{
    ASSERT_TRUE(fetched(mClient));
    // Someone changes the summary and makes the kept check vouch for the new state as well, as
    // a forged file state could.
    const std::string path = summaryPath(1, 2);
    const FileIdentity checked = *FileIdentity::of(path);
    const SignatureValidator validator(mFixture.keyProvider().getPublicKey());
    const std::string catalog = catalogPath();
    const std::string signature = TestSupport::sqliteCli(
        catalog, "SELECT checksum FROM catalog WHERE fromVersionId = 1 AND toVersionId = 2");
    // Rebuilds the tag the client uses; the last character cut off is the line end of the
    // command's output. The tag has to match exactly, or the lookup below finds nothing.
    const std::string tag =
        CheckedSummary::tagOf(validator, Signature{2, signature.substr(0, signature.size() - 1)});
    const std::optional<DatabaseImage> image = DatabaseImageCache::shared().find(path, checked, tag);
    ASSERT_TRUE(image);
    tamperInPlace(path);
    // Files the image of the good summary under the identity of the changed one.
    DatabaseImageCache::shared().store(path, *FileIdentity::of(path), tag, *image);
    // Shows that the planted check works; otherwise the refusal below could come from the question
    // noticing the change itself.
    ASSERT_TRUE(fetched(mClient)) << "the questions trust the kept check";

    // Read afresh, the summary 1 -> 2 no longer fits its signature, so no way to version 3 is
    // left.
    TestSupport::expectThrow<Exception::UpdateNotFoundError>(
        [&] { mClient.installUpdate(NdsFixture::product(), 3); },
        [](const Exception::UpdateNotFoundError& error) { EXPECT_EQ(error.getToVersion(), 3); });
}

// Someone changes an update file and makes its kept verdict vouch for the new state as well, as a
// forged file state could; answers the file's path.
std::string forgeVerdictOfATamperedFile(const RepeatedQuestions& test)
{
    const std::string path = test.updateFilePath(2, "R1_BB1.NDS");
    const std::string signature = TestSupport::sqliteCli(
        test.summaryPath(2, 3), "SELECT checksum FROM transactiondefinition WHERE sourceUri = 'R1_BB1.NDS'");
    const SignatureValidator validator(test.fixture().keyProvider().getPublicKey());
    const std::string tag =
        FileVerdicts::tagOf(validator, Signature{2, signature.substr(0, signature.size() - 1)});
    // Proves that the tag built here is the one the client kept its verdict under. It is an EXPECT
    // because the fatal ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(FileVerdicts::shared().passed(path, *FileIdentity::of(path), tag));
    tamperInPlace(path);
    // One hour in nanoseconds. With this later time the file just written counts as settled, so
    // its verdict is kept. The product 3600 * 1000000000 does not fit into 32 bits, hence the
    // 64-bit factor.
    const int64_t anHourOn = FileIdentity::now() + int64_t{3600} * 1000000000;
    FileVerdicts::shared().remember(path, *FileIdentity::of(path), anHourOn, tag);
    return path;
}

TEST_F(RepeatedQuestions, InstallationChecksEveryUpdateFileAfresh)
{
    ASSERT_TRUE(fetched(mClient));
    forgeVerdictOfATamperedFile(*this);
    ASSERT_TRUE(fetched(mClient)) << "the questions trust the kept verdict";

    // The only fault is one changed byte in an update file, so the installation must have read
    // that file and not its verdict.
    TestSupport::expectThrow<Exception::UpdateNotFoundError>(
        [&] { mClient.installUpdate(NdsFixture::product(), 3); },
        [](const Exception::UpdateNotFoundError& error) { EXPECT_EQ(error.getToVersion(), 3); });
}

TEST_F(RepeatedQuestions, FetchingChecksEveryUpdateFileAfresh)
{
    ASSERT_TRUE(fetched(mClient));
    const std::string path = forgeVerdictOfATamperedFile(*this);
    ASSERT_TRUE(fetched(mClient)) << "the questions trust the kept verdict";

    mClient.fetchUpdate(NdsFixture::product(), 1, 3);
    // The tampered copy differs from the mirror in one byte, so equality shows that fetching saw
    // through the verdict and replaced the file.
    EXPECT_EQ(
        TestSupport::readFile(path),
        TestSupport::readFile(mFixture.mirrorDir() + "/" + NdsFixture::resourceRelativePath(2, "R1_BB1.NDS")))
        << "fetched anew";
}

TEST_F(RepeatedQuestions, ClientsOnSeveralThreadsShareTheImages)
{
    // Every call makes its own client, so the threads share only the caches and the files. Data
    // sizes go into the answer too, so that a wrong figure shows up and not only a wrong state.
    const auto ask = [this] {
        const Client client(mFixture.config());
        std::string answers;
        for (int round = 0; round < 5; ++round) {
            answers += versions(client) + (fetched(client) ? " fetched;" : " missing;");
            for (int region : {1, 2}) {
                UpdateInfo info;
                client.getUpdateInfo(NdsFixture::region(region), 1, 3, info);
                answers += std::to_string(info.getDataSize()) + (info.isFetched() ? "+;" : "-;");
            }
        }
        return answers;
    };
    // Answered on one thread first, which gives the reference and also fills the caches for the
    // threads.
    const std::string expected = ask();
    // Sized before the threads start, so the references to its elements stay valid. Each thread
    // writes only its own element, which needs no lock.
    std::vector<std::string> answers(6);
    std::vector<std::thread> threads;
    for (std::string& answer : answers)
        threads.emplace_back([&answer, &ask] { answer = ask(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, expected);
}
