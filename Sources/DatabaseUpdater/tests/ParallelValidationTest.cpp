// The update files of a question are checked several at a time, each answer in its place, with the
// progress on the caller's thread; passes of settled files are kept, by state, key and signature.
#include "verify/ParallelValidation.h"
#include "files/FileIdentity.h"
#include "verify/FileVerdicts.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include "CaseName.h"
#include "Files.h"
#include "TempDir.h"
#include "TestKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

using namespace Veltor::Nds::Update;
using TestSupport::TempDir;
using TestSupport::TestKeys;

namespace {

using File = ParallelValidation::File;
using Verdicts = ParallelValidation::Verdicts;

// Remembers on which threads the validator wrote its lines, and the lines. With waitForCompany,
// the first thread to write holds its file until a second thread writes (or 5 s pass): on a loaded
// machine one reader could otherwise take every file before the others were scheduled.
class ThreadRecordingPrinter : public Log::IPrinter
{
public:
    // The member initialisers run before the body, so mLevel holds the level in force before it is
    // raised to debug, where the validator's lines become visible.
    explicit ThreadRecordingPrinter(bool waitForCompany = false)
        : mWaitForCompany(waitForCompany), mLevel(Log::getLevel())
    {
        Log::setLevel(Log::LevelDebug);
        Log::setPrinter(*this);
    }
    // Puts back the earlier level, so that later tests do not inherit debug output.
    ~ThreadRecordingPrinter() override { Log::setLevel(mLevel); }

    void onError(const std::string& line) override { add(line); }
    void onWarning(const std::string& line) override { add(line); }
    void onInfo(const std::string& line) override { add(line); }
    void onDebug(const std::string& line) override { add(line); }

    // Returns a copy made under the lock, as lines may come from several threads.
    std::set<std::thread::id> threads() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mThreads;
    }

private:
    void add(const std::string&)
    {
        // A unique_lock is needed because wait_for gives up the mutex while it waits; otherwise
        // the second thread could never get in to add itself.
        std::unique_lock<std::mutex> lock(mMutex);
        mThreads.insert(std::this_thread::get_id());
        // The set already holds this thread, so size 1 means that no other has written yet. The
        // second thread makes it 2, takes the other branch and wakes the first.
        if (mWaitForCompany && mThreads.size() == 1)
            mCompany.wait_for(lock, std::chrono::seconds(5), [this] { return mThreads.size() > 1; });
        else
            mCompany.notify_all();
    }

    const bool mWaitForCompany;
    mutable std::mutex mMutex;
    std::condition_variable mCompany;
    std::set<std::thread::id> mThreads;
    Log::Level mLevel;
};

// Keeps the reports and the threads they came on; may cancel at its first report.
class Progress : public ProgressObserver
{
public:
    explicit Progress(bool cancel = false) : mCancel(cancel) {}
    void onProgress(uint64_t percent) override
    {
        reports.push_back(percent);
        threads.insert(std::this_thread::get_id());
        // The report is stored before the throw, and a report of 0 does not cancel. The exception
        // leaves through the code that called the observer, which is the path a real cancellation
        // takes.
        if (mCancel && percent > 0)
            throw Exception::UpdateCancel("stop");
    }
    std::vector<uint64_t> reports;
    std::set<std::thread::id> threads;

private:
    bool mCancel;
};

class ParallelValidationTest : public testing::Test
{
protected:
    // The kept passes are shared across the process. Clearing them before and after each test lets
    // the hit counts start from nothing.
    void SetUp() override { FileVerdicts::shared().clear(); }
    void TearDown() override { FileVerdicts::shared().clear(); }

    // A file of this size and its signature, its modification time an hour back.
    File signedFile(const std::string& name, std::size_t size)
    {
        const std::string path = mFolder.file(name);
        // The seed moves on with each file, so two files of equal size still differ in content and
        // neither fits the other's signature.
        TestSupport::writeFile(path, TestSupport::pseudoRandomBytes(size, mSeed++));
        backdate(path);
        // Signs the content as just written; a test that wants a bad file changes it after this
        // point.
        return File{path, Signature{2, mKeys.sign(path, 2)}, size};
    }

    static void backdate(const std::string& path)
    {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(1));
    }

    // The change times are those of the last changes: waits out their granularity, so that passes
    // of the files may be kept.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

    std::vector<bool> run(const std::vector<File>& files, Verdicts verdicts = Verdicts::Reuse)
    {
        Progress progress;
        return run(files, progress, verdicts);
    }
    std::vector<bool> run(const std::vector<File>& files, Progress& progress,
                          Verdicts verdicts = Verdicts::Reuse)
    {
        // The ParallelValidation object lives for one call only, so whatever a later run reuses
        // comes from the shared FileVerdicts.
        return ParallelValidation(mValidator, verdicts).run(files, progress);
    }

    // Declared before mValidator, whose initialiser takes the public key from it.
    const TestKeys& mKeys = TestKeys::shared();
    TempDir mFolder;
    SignatureValidator mValidator{mKeys.publicKeyBase64()};
    uint64_t mSeed = 1;
};

// Small batches are read on the caller's thread; large ones on a few threads of their own.
struct BatchSize
{
    const char* name;
    std::size_t fileSize;
    // States which way a batch of this size is expected to go; it does not itself choose the way.
    bool threaded;
};

// Each TEST_P below runs once per BatchSize, so both ways of reading must give the same answers.
class Batches : public ParallelValidationTest, public testing::WithParamInterface<BatchSize>
{};

TEST_P(Batches, AnswerEachFileInItsPlace)
{
    const std::size_t size = GetParam().fileSize;
    std::vector<File> files;
    files.push_back(signedFile("valid-1", size));
    files.push_back(signedFile("tampered", size));
    // Overwrites the file after signing with other bytes of the same length, so only the content
    // can give it away.
    TestSupport::writeFile(files.back().path, TestSupport::pseudoRandomBytes(size, 999));
    // Nothing is ever written at this path. Its signature is a genuine one of another file, and
    // the answer must be false, not an exception.
    files.push_back(File{mFolder.file("missing"), files[0].signature, size});
    files.push_back(signedFile("unsigned", size));
    files.back().signature.text.clear();
    files.push_back(signedFile("valid-2", size));
    // Twice the size of the others, so the progress has files of unequal weight to account for.
    files.push_back(signedFile("valid-3", 2 * size));

    // Waits for company only in the threaded case. With all files read on the caller's thread no
    // second writer would come, and the wait would last its full five seconds.
    const ThreadRecordingPrinter printer(GetParam().threaded);
    Progress progress;
    EXPECT_EQ(run(files, progress, Verdicts::Fresh),
              (std::vector<bool>{true, false, false, false, true, true}));

    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 100u);
    EXPECT_EQ(progress.threads, std::set<std::thread::id>{std::this_thread::get_id()})
        << "the observer hears only from the caller's thread";
    const std::set<std::thread::id> readers = printer.threads();
    // The caller's thread must not read in a threaded batch. The printer's wait gives a second
    // reader time to appear, so at least two are expected, and no more than kMaxThreads.
    if (GetParam().threaded) {
        EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u);
        EXPECT_GE(readers.size(), 2u);
        EXPECT_LE(readers.size(), ParallelValidation::kMaxThreads);
    } else {
        EXPECT_EQ(readers, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST_P(Batches, AnErrorOfACheckReachesTheCallerAfterTheOthersStop)
{
    const std::size_t size = GetParam().fileSize;
    std::vector<File> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(signedFile("file-" + std::to_string(i), size));
    // A signature type the validator does not accept raises an error, unlike a wrong or empty
    // signature, which merely answers false.
    files[2].signature.type = 7;
    EXPECT_THROW(run(files, Verdicts::Fresh), Exception::SanityError);
    // Only the type is put back; the file and its signature text were valid all along.
    files[2].signature.type = 2;
    EXPECT_EQ(run(files, Verdicts::Fresh), std::vector<bool>(4, true)) << "and the next batch runs as ever";
}

TEST_P(Batches, AnObserverThatCancelsStopsTheBatch)
{
    std::vector<File> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(signedFile("file-" + std::to_string(i), GetParam().fileSize));
    // Throws at its first report above 0. The thread check below shows that this happened on the
    // caller's thread, and the run after it that a cancelled batch leaves nothing behind to
    // disturb the next.
    Progress cancelling(true);
    EXPECT_THROW(run(files, cancelling, Verdicts::Fresh), Exception::UpdateCancel);
    EXPECT_EQ(cancelling.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(run(files, Verdicts::Fresh), std::vector<bool>(8, true));
}

// AnswerEachFileInItsPlace puts seven times the size in a batch: 448 KiB for the first case and 14
// MiB for the second. A size chosen anew must keep each case on its side of the switch to threads.
INSTANTIATE_TEST_SUITE_P(Cases, Batches,
                         testing::Values(BatchSize{"on_the_callers_thread", 64 * 1024, false},
                                         BatchSize{"on_threads", 2 * 1024 * 1024, true}),
                         TestSupport::CaseName());

TEST_F(ParallelValidationTest, KeptPassesAnswerOnlyTheSameStateKeyAndSignature)
{
    const std::vector<File> files{signedFile("a", 4096), signedFile("b", 4096)};
    // Without this pause the first run's passes might not be kept, and the second run would count
    // no hits.
    settle();
    EXPECT_EQ(run(files), (std::vector<bool>{true, true}));
    // The first run finds nothing kept, the second answers both files from kept passes, and the
    // fresh one leaves the count at 2.
    EXPECT_EQ(FileVerdicts::shared().hits(), 0u);
    EXPECT_EQ(run(files), (std::vector<bool>{true, true}));
    EXPECT_EQ(FileVerdicts::shared().hits(), 2u);
    EXPECT_EQ(run(files, Verdicts::Fresh), (std::vector<bool>{true, true}));
    EXPECT_EQ(FileVerdicts::shared().hits(), 2u) << "fresh checks read every file";

    // The pass of a under its own signature does not vouch for b's.
    EXPECT_EQ(run({File{files[0].path, files[1].signature, 4096}}), std::vector<bool>{false});
    // Nor for another key.
    const TempDir keyFolder;
    // Passes for these very files and signatures are already kept, but under the first key. Were
    // the key not part of the match, the old passes would answer true here.
    const TestKeys otherKeys(keyFolder.path(), 1024);
    const SignatureValidator otherValidator(otherKeys.publicKeyBase64());
    Progress progress;
    EXPECT_EQ(ParallelValidation(otherValidator, Verdicts::Reuse).run(files, progress),
              (std::vector<bool>{false, false}));
}

TEST_F(ParallelValidationTest, PassesOfUnsettledFilesAreNotKept)
{
    // Replaces the backdated time that signedFile gave, which would have let the file settle.
    File file = signedFile("a", 4096);
    // Times ahead of the clock never settle.
    std::filesystem::last_write_time(file.path,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    // Both runs answer true because the content is valid; the hit count shows that the second one
    // read the file again.
    EXPECT_EQ(run({file}), std::vector<bool>{true});
    EXPECT_EQ(run({file}), std::vector<bool>{true});
    EXPECT_EQ(FileVerdicts::shared().hits(), 0u);
}

TEST_F(ParallelValidationTest, ConcurrentCallersGetTheSameAnswers)
{
    std::vector<File> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(signedFile("file-" + std::to_string(i), 2 * 1024 * 1024));
    TestSupport::writeFile(files[1].path, TestSupport::pseudoRandomBytes(2 * 1024 * 1024, 999));
    // The rewrite gave the file a new modification time, so it is set back again, and the pause
    // follows the last change to any file.
    backdate(files[1].path);
    settle();
    const std::vector<bool> expected{true, false, true, true};

    // Sized before the threads start: each caller appends only to its own element and the outer
    // vector never grows, so the answers need no lock.
    std::vector<std::vector<bool>> answers(4);
    std::vector<std::thread> callers;
    for (std::vector<bool>& answer : answers)
        callers.emplace_back([&] {
            // Each caller has a validator of its own, leaving the kept passes as what they share.
            const SignatureValidator validator(mKeys.publicKeyBase64());
            for (int round = 0; round < 3; ++round) {
                Progress progress;
                // Rounds 0 and 1 may use kept passes and round 2 reads everything, so all three
                // must agree whether or not another caller was quicker.
                const std::vector<bool> got =
                    ParallelValidation(validator, round == 2 ? Verdicts::Fresh : Verdicts::Reuse)
                        .run(files, progress);
                answer.insert(answer.end(), got.begin(), got.end());
            }
        });
    // The threads hold references to this function's locals, so they must end before the answers
    // are read and the locals go away.
    for (std::thread& caller : callers)
        caller.join();
    // Four answers in three rounds make the twelve that each caller should have gathered, in
    // order.
    std::vector<bool> thrice;
    for (int round = 0; round < 3; ++round)
        thrice.insert(thrice.end(), expected.begin(), expected.end());
    for (const std::vector<bool>& answer : answers)
        EXPECT_EQ(answer, thrice);
    // The count of hits depends on timing, so only its being above 0 is checked: by round 1 a
    // caller can at least find passes from its own round 0.
    EXPECT_GT(FileVerdicts::shared().hits(), 0u) << "the valid files' passes were shared";
}

} // namespace
