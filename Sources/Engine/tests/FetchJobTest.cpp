// The fetch job over a generated stick whose updates a catalog job registered: from a "file://"
// mirror, from the local update service (stalled to cancel in flight), and from sources that fail.
#include "FailingSource.h"
#include "FaultyFileOps.h"
#include "FolderListing.h"
#include "RecordingJobObserver.h"
#include "RecordingLogger.h"
#include "RegisteredStick.h"
#include "UpdateInfos.h"

#include "execution/CIsolatedExecutionStrategy.h"
#include "jobs/CFetchJob.h"
#include "jobs/FetchRoom.h"

#include "ServedMirror.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace NChartfix;
using ChartfixTest::CFailingSource;
using ChartfixTest::FilesBelow;
using ChartfixTest::PumpUntil;
using ChartfixTest::PumpUntilIdle;
using ChartfixTest::RecordingJobObserver;
using ChartfixTest::RegisteredStick;
using ChartfixTest::ScopedRecordingLogger;

namespace {

boost::shared_ptr<CFetchJob> FetchJob(RegisteredStick& aStick, int32_t aUpdateId)
{
    // A fresh job each time: tests that fetch the same update again make a new job for it and do
    // not reuse a completed one.
    return boost::make_shared<CFetchJob>(aStick.Input(aUpdateId));
}

// Serves from a folder, but a summary takes up to five seconds, reporting 0 percent every few
// milliseconds, as a slow transfer does.
class CSlowSummarySource : public CChartfixSource
{
public:
    explicit CSlowSummarySource(boost::shared_ptr<CChartfixSource> aFolder)
        : CChartfixSource("slow"), iFolder(std::move(aFolder))
    {}
    void fetch(const std::string& aPath, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override
    {
        // The length test comes first because size() is unsigned: for a path shorter than four
        // characters, size() - 4 would wrap round and compare() would throw out_of_range.
        if (aPath.size() > 4 && aPath.compare(aPath.size() - 4, 4, ".NUS") == 0) {
            // Set before the wait, so that a test can cancel knowing that a summary is in
            // transfer.
            inSummary = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end) {
                // The way out of the wait: a cancelled job throws from its progress observer, and
                // the exception leaves fetch() before the folder is read.
                aObserver.onFetchProgress(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        iFolder->fetch(aPath, aOut, aObserver);
    }
    // Mutable because fetch() is const, and atomic because the test polls it while the job may be
    // running on another thread.
    mutable std::atomic<bool> inSummary{false};

private:
    boost::shared_ptr<CChartfixSource> iFolder;
};

} // namespace

TEST(FetchJob, FetchesARegionUpdateIntoTheFetchFolder)
{
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R1 1->2");
    // Precondition of a fetch: the catalog has registered the update, and it is available with a
    // source.
    ASSERT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    const auto job = FetchJob(stick, id);
    const auto observer = boost::make_shared<RecordingJobObserver>();
    job->AttachObserver(observer);
    EXPECT_TRUE(ChartfixTest::RunJob(job));

    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateFetched);
    EXPECT_EQ(job->GetProgress(), 100) << "the update's download, to its end";
    // One line per recorded fetch. The last number is the region: the update P1R2 1->2 gives
    // "R:1:2:1:2:1:2:" instead.
    EXPECT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");
    const auto fetched = FilesBelow(stick.FetchDir());
    // The product's own file lies directly in this folder, the files of the region one level below
    // it.
    const std::string product = "00000001/00000002/00000001/";
    EXPECT_EQ(fetched,
              (std::set<std::string>{product + "PRODUCT.NUC", product + "00000001/00000002.NUS",
                                     product + "00000001/BB1.SQL", product + "00000001/PL_META.SQL"}));
    const CJobInfo info = job->GetJobInfo();
    EXPECT_EQ(info.jobType, EJobTypeFetch);
    EXPECT_EQ(info.updateId, id);
    EXPECT_EQ(job->GetRequiredDiskSpaceInBytes(), 0) << "no longer available";
}

TEST(FetchJob, AProductUpdateIsRecordedAsAProduct)
{
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1 1->2");
    EXPECT_TRUE(ChartfixTest::RunJob(FetchJob(stick, id)));
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateFetched);
    // The line starts with P instead of R and has one number fewer, as there is no region to name.
    EXPECT_EQ(stick.stick.ReadCache(), "P:1:2:1:2:1:\n");
}

// What Prepare finds in the registry decides; a job never changes a state it did not set.
TEST(FetchJob, PreparingDependsOnTheUpdatesState)
{
    struct Case
    {
        const char* name;
        // The registry state before the job; EStateDoesNotExist: an unknown id.
        TUpdateState state;
        bool withSource;
        TError error;
        const char* text;
    };
    // An update found fetched is looked at when the job runs (FetchedMeansFilesOnTheStick).
    const Case cases[] = {
        {"being fetched by another job", EStateFetching, true, EErrorRequestInProgress,
         "Cannot prepare update 1 because it is already in progress"},
        {"installed", EStateInstalled, true, EErrorUpdateNotFound, "Invalid update state 7"},
        {"being removed", EStateRemovingFetched, true, EErrorUpdateNotFound, "Invalid update state 4"},
        {"no source", EStateAvailable, false, EErrorUpdateNotFound, "Update 1 not found"},
        {"unknown id", EStateDoesNotExist, true, EErrorUpdateNotFound, "Update 12 not found"},
    };
    // Every case gets its own registry and stick, so no state carries over and the registered
    // update has the id 1 that the expected texts quote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        TestSupport::TempDir folder;
        ChartfixTest::EngineStick stick(folder.file("map"), folder.file("fetch"));
        CUpdateRegistry registry;
        // Throws if the job asks it for anything, so a fetch that should not happen ends in an
        // error other than the expected one. The sourceless case passes null instead.
        const auto source =
            c.withSource
                ? boost::make_shared<CFailingSource>([] { throw std::logic_error("nothing is fetched"); })
                : nullptr;
        // Stays in use for the unknown-id case, where the registry is empty; the other cases
        // replace it with the id that AddUpdate returns.
        int32_t id = 12;
        if (c.state != EStateDoesNotExist) {
            id = registry.AddUpdate(ChartfixTest::RegionUpdate(1, 1, 1, 2, ChartfixTest::TSizes(), source));
            // Forces the state directly, in place of another job that would have led there.
            registry.SetUpdateState(id, c.state);
        }
        const auto job = boost::make_shared<CFetchJob>(CFetchJobInput{id, stick.Config(), registry});
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        EXPECT_EQ(job->GetError(), c.error);
        if (c.error != EErrorNone) {
            EXPECT_TRUE(logger->Contains(std::string("Setting error ") + std::to_string(c.error) + "=" +
                                         ToString(c.error) + ": " + c.text))
                << logger->Dump();
        }
        // A job that was turned away must leave the state alone; resetting it to available, say,
        // would let a second fetch start beside the one in progress.
        EXPECT_EQ(registry.GetUpdateState(id), c.state == EStateDoesNotExist ? EStateDoesNotExist : c.state);
        EXPECT_EQ(stick.ReadCache(), "<none>") << "nothing was fetched";
        EXPECT_TRUE(logger->Contains("I CFetchJob::Prepare [" + std::to_string(job->GetJobHandle()) +
                                     "] UpdateId: " + std::to_string(id)));
    }
}

// "Fetched" is what is on the stick when the job runs: a listing that ran between the job's
// Prepare and its download may have deleted the files (and their cache line) meanwhile.
TEST(FetchJob, FetchedMeansFilesOnTheStick)
{
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R1 1->2");
    ASSERT_TRUE(ChartfixTest::RunJob(FetchJob(stick, id)));
    ASSERT_EQ(stick.registry.GetUpdateState(id), EStateFetched);
    // The files of a regular fetch, kept to compare with what the repeated fetch brings back.
    const auto fetched = FilesBelow(stick.FetchDir());

    // Still there: nothing is asked of the source, nothing recorded again.
    const auto registered = stick.registry.GetUpdate(id);
    // Registers the same update with another source. The id stays the same, as the update's
    // versions, region and product do; the state is set afterwards, so that the next job finds the
    // update fetched whatever registering did to it.
    const auto replaceSource = [&](boost::shared_ptr<CChartfixSource> aSource) {
        stick.registry.AddUpdate(CUpdateInfo(registered->GetFromVersion(), registered->GetVersion(),
                                             *registered->GetUpdateRegionInfo(), registered->GetUpdateInfo(),
                                             false, aSource));
        stick.registry.SetUpdateState(id, EStateFetched);
    };
    // This source throws when it is used, so a job that ends without an error shows that the files
    // on the stick were enough.
    replaceSource(boost::make_shared<CFailingSource>([] { throw std::logic_error("nothing is fetched"); }));
    const auto present = FetchJob(stick, id);
    ASSERT_TRUE(ChartfixTest::RunJob(present));
    EXPECT_EQ(present->GetError(), EErrorNone);
    EXPECT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");

    // Deleted by a listing, cache line included: fetched again and recorded again.
    const auto deleteTheFetch = [&] {
        // The registry is left untouched and goes on saying "fetched", which is the disagreement
        // the job has to notice. The empty folder is made again, as the stick had one.
        std::filesystem::remove_all(stick.FetchDir());
        std::filesystem::create_directories(stick.FetchDir());
        std::filesystem::remove(stick.stick.CacheFilePath());
    };
    deleteTheFetch();
    replaceSource(stick.FileMirror());
    const auto gone = FetchJob(stick, id);
    ASSERT_TRUE(ChartfixTest::RunJob(gone));
    EXPECT_EQ(gone->GetError(), EErrorNone);
    // The same set of files as after the first fetch: the download was complete, not just
    // restarted.
    EXPECT_EQ(FilesBelow(stick.FetchDir()), fetched);
    EXPECT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateFetched);

    // Gone, and no source to fetch it from: not found, and no longer taken for fetched.
    deleteTheFetch();
    // Nothing is on the stick and nothing can be downloaded, so the job must not end as a success
    // on the strength of the registry's state.
    replaceSource(nullptr);
    const auto sourceless = FetchJob(stick, id);
    ASSERT_TRUE(ChartfixTest::RunJob(sourceless));
    EXPECT_EQ(sourceless->GetError(), EErrorUpdateNotFound);
    EXPECT_EQ(stick.stick.ReadCache(), "<none>");
}

// A fetch the cache could not record would be taken for a stray file by the next listing and
// deleted: it fails before anything is downloaded.
TEST(FetchJob, AFetchThatCannotBeRecordedFails)
{
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R1 1->2");
    const auto job = FetchJob(stick, id);
    {
        // Writes to the cache file alone fail, as on a full disk, and only within this block; the
        // job is created outside it so that its result can be read afterwards. The cache's write
        // error comes out as EErrorNoWriteAccess, although the cause is ENOSPC.
        ChartfixTest::FaultyFileOps full(ChartfixTest::FaultyFileOps::EWrite, ENOSPC, "fetched_cache.txt");
        ASSERT_TRUE(ChartfixTest::RunJob(job));
    }
    EXPECT_EQ(job->GetError(), EErrorNoWriteAccess);
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    EXPECT_EQ(stick.stick.ReadCache(), "<none>");
    // Looks for the update file and not for an empty folder, because the catalog job has left
    // files of its own there.
    EXPECT_EQ(FilesBelow(stick.FetchDir()).count("00000001/00000002/00000001/00000001/BB1.SQL"), 0u);
}

// A hostile service sends an update file without end: the download stops at the size the summary
// gives for it and fails as a communication error, and nothing of it stays on the stick.
TEST(FetchJob, AnEndlessAnswerStopsAtTheAnnouncedSize)
{
    ScopedRecordingLogger logger;
    RegisteredStick stick;
    TestSupport::ServedMirror served(stick.generated.mirrorDir());
    stick.Register(stick.factory.Create(served.sourceUri()));
    const int32_t id = stick.IdOf("P1R1 1->2");
    // Restricted to the update file and set after the catalog is registered, so the summary that
    // carries the announced size still arrives whole.
    served.server().control(R"({"endless": true, "only_uri": "BB1.SQL"})");

    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const auto job = FetchJob(stick, id);
    executor.AddNewJob(job);
    // The time limit is what tells a bounded download from an endless one: without it, a job that
    // never stopped would hang the test instead of failing it.
    const bool ended = PumpUntilIdle(executor, std::chrono::seconds(20));
    // The assertion has to wait until after this block. ASSERT_TRUE returns from the test, which
    // would destroy the executor with the transfer still running.
    if (!ended) {
        job->Cancel(); // so that the executor can be destroyed
        PumpUntilIdle(executor);
    }
    ASSERT_TRUE(ended) << "the download went on";
    EXPECT_EQ(job->GetError(), EErrorCommunicationError);
    EXPECT_TRUE(logger->Contains("bytes the file can have")) << logger->Dump();
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    // Searches for the name anywhere in the path, so a partial file stored under a longer name
    // would be found as well.
    for (const std::string& file : FilesBelow(stick.FetchDir()))
        EXPECT_EQ(file.find("BB1.SQL"), std::string::npos) << file;
}

TEST(FetchJob, RequiredDiskSpaceIsWhatRemainsToBeFetched)
{
    ScopedRecordingLogger logger;
    TestSupport::TempDir folder;
    ChartfixTest::EngineStick stick(folder.file("map"), folder.file("fetch"));
    CUpdateRegistry registry;
    // 5000 bytes in total, of which 1200 are already on the stick: 5000 - 1200 = 3800 remain.
    const int32_t id =
        registry.AddUpdate(ChartfixTest::RegionUpdate(1, 1, 1, 2, ChartfixTest::TSizes{5000, 1200}));
    CFetchJob job(CFetchJobInput{id, stick.Config(), registry});
    EXPECT_EQ(job.GetRequiredDiskSpaceInBytes(), 3800);
    EXPECT_EQ(job.GetFreedDiskSpaceInBytes(), 3800);
    EXPECT_TRUE(
        logger->Contains("I CFetchJob::GetRequiredDiskSpaceInBytes(): requiredDiskSpaceInBytes=[3800]"));
    EXPECT_TRUE(
        logger->Contains("I CFetchJob::GetFreedDiskSpaceInBytes() : iFreedDiskSpaceInBytes = [3800]"));
    // Someone else is fetching the update by now, so this job would write nothing and asks for no
    // space.
    registry.SetUpdateState(id, EStateFetching);
    EXPECT_EQ(job.GetRequiredDiskSpaceInBytes(), 0);

    // Refused by the quota check: nothing to give back, and the state stays as it was.
    registry.SetUpdateState(id, EStateAvailable);
    EXPECT_EQ(job.GetRequiredDiskSpaceInBytes(), 3800);
    // The error passed to Cancel is the one the quota check gives when it refuses a job, so the
    // refusal is played through without an executor.
    job.Cancel(EErrorOutOfDiskSpaceQuota);
    EXPECT_EQ(job.GetFreedDiskSpaceInBytes(), 0);
    EXPECT_EQ(registry.GetUpdateState(id), EStateAvailable);
    // Still true after the refusal: it concerns the kind of job, not the amount of space it needs
    // at the moment.
    EXPECT_TRUE(job.CanOccupyOrFreeDiskSpace());
}

TEST(FetchRoom, Limits)
{
    struct Case
    {
        int64_t files;
        int32_t from;
        int32_t to;
        bool allowed;
    };
    // A fetch is expected to add 22 files per version step plus one, and the total must stay below
    // 3333. From 3 to 4 that is 23: 3309 + 23 = 3332 passes, 3310 + 23 = 3333 does not. From 10 to
    // 4 the six steps count although they go down: 6 * 22 + 1 = 133, so 3199 is the last count to
    // pass. From 0 to 151 gives 3323, to 152 gives 3345.
    const Case cases[] = {
        {3000, 3, 4, true},
        {3309, 3, 4, true},
        {3310, 3, 4, false},
        {3199, 10, 4, true},
        {3200, 10, 4, false},
        {0, 0, 151, true},
        {0, 0, 152, false},
        {0, INT32_MIN, INT32_MAX, false},
        {0, INT32_MAX, INT32_MIN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NFetchRoom::CanFetchMoreFiles(c.files, c.from, c.to), c.allowed)
            << c.files << " files, " << c.from << " -> " << c.to;
    EXPECT_EQ(NFetchRoom::ExpectedNewFiles(3, 4), 23);
    EXPECT_EQ(NFetchRoom::ExpectedNewFiles(10, 4), 133);
    // The distance between the two extremes, 4294967295, does not fit in an int32_t; subtracting
    // in 32 bits would overflow before the multiplication.
    EXPECT_EQ(NFetchRoom::ExpectedNewFiles(INT32_MIN, INT32_MAX), 4294967295LL * 22 + 1) << "in 64 bits";
}

TEST(FetchRoom, CountsEverythingButFolders)
{
    TestSupport::TempDir folder;
    EXPECT_EQ(NFetchRoom::CountFetchedFiles(folder.file("missing")), 0) << "a missing fetch folder is empty";
    TestSupport::writeFile(folder.file("a/one"), "1");
    TestSupport::writeFile(folder.file("a/b/two"), "2");
    std::filesystem::create_directories(folder.file("a/empty"));
    // A link counts as an entry of its own, even though its target is counted too: one, two and
    // link make 3, while the folders b and empty add nothing.
    std::filesystem::create_symlink(folder.file("a/one"), folder.file("a/link"));
    EXPECT_EQ(NFetchRoom::CountFetchedFiles(folder.file("a")), 3);
}

TEST(FetchJob, AFullFetchFolderRefusesTheFetch)
{
    ScopedRecordingLogger logger;
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R1 1->2");
    // The catalog job's files count towards the limit, so the filling starts from their number and
    // ends at 3310 in total.
    const auto before = FilesBelow(stick.FetchDir()).size();
    // 3310 files: with the 23 of a one-version step the folder would reach the limit.
    for (std::size_t i = before; i < 3333 - 23; ++i)
        std::ofstream(stick.FetchDir() + "/old" + std::to_string(i));
    const auto job = FetchJob(stick, id);
    EXPECT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorNoMoreFetchingAllowed);
    EXPECT_TRUE(
        logger->Contains("Too many fetched updates. Transfer some to the HeadUnit before fetching more"));
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    // The refusal comes before the cache is written, so no line is left for files that were never
    // fetched.
    EXPECT_EQ(stick.stick.ReadCache(), "<none>");

    // The first file the loop created. Without it 3309 remain, and 3309 + 23 = 3332 is below the
    // limit again.
    std::filesystem::remove(stick.FetchDir() + "/old" + std::to_string(before));
    const auto again = FetchJob(stick, id);
    EXPECT_TRUE(ChartfixTest::RunJob(again));
    EXPECT_EQ(again->GetError(), EErrorNone) << "one file fewer fits";
}

TEST(FetchJob, SourceFailures)
{
    struct Case
    {
        const char* name;
        std::function<void()> failure;
        TError error;
    };
    using namespace Veltor::Nds::Update;
    // Each failure is thrown from the source's fetch and has to come out as the job's error. The
    // last two rows are the catch-all: a plain standard exception and a thrown int both end as
    // EErrorUnexpected and do not escape from the job. A cancel exception from the source counts
    // as a cancelled job even though nobody called Cancel.
    const Case cases[] = {
        {"resource not found", [] { throw ResourceNotFoundError("gone"); }, EErrorResourceNotFound},
        {"no network", [] { throw NoNetworkConnectionError("offline"); }, EErrorNoNetworkConnection},
        {"connectivity", [] { throw ConnectivityError("reset"); }, EErrorConnectionFailed},
        {"disk full", [] { throw NoStorageSpaceError("full"); }, EErrorNoStorageSpace},
        {"read only", [] { throw NoWriteAccessError("read only"); }, EErrorNoWriteAccess},
        {"cancel", [] { throw Exception::UpdateCancel("stop"); }, EErrorJobCancelled},
        {"refused", [] { throw AccessDenied("key"); }, EErrorAccessDenied},
        {"protocol", [] { throw CommunicationError("500"); }, EErrorCommunicationError},
        {"anything else", [] { throw std::runtime_error("odd"); }, EErrorUnexpected},
        {"not even an exception", [] { throw 42; }, EErrorUnexpected},
    };
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R2 1->2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the update again swaps its source and keeps its id; each round starts from
        // an available update because the failed job before it put the state back.
        const auto registered = stick.registry.GetUpdate(id);
        stick.registry.AddUpdate(CUpdateInfo(registered->GetFromVersion(), registered->GetVersion(),
                                             *registered->GetUpdateRegionInfo(), registered->GetUpdateInfo(),
                                             false, boost::make_shared<CFailingSource>(c.failure)));
        const auto job = FetchJob(stick, id);
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        EXPECT_EQ(job->GetError(), c.error);
        EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
        // The expected line is 15 characters long with its line break. Comparing just this prefix
        // leaves open what later rounds add to the file.
        EXPECT_EQ(stick.stick.ReadCache().substr(0, 15), "R:1:2:1:2:1:2:\n")
            << "the line stays for the deletion that follows";
    }
}

// The service stalls in the middle of the catalog: a cancel stops the transfer at its next
// progress report, and nothing more is asked of the service.
TEST(FetchJob, CancelWhileDownloading)
{
    ScopedRecordingLogger logger;
    RegisteredStick stick;
    TestSupport::ServedMirror served(stick.generated.mirrorDir());
    stick.Register(stick.factory.Create(served.sourceUri()));
    const int32_t id = stick.IdOf("P1R1 1->2");
    // Counted after the catalog is registered, so that the difference at the end covers the fetch
    // alone.
    const std::size_t requests = served.server().requestLines().size();
    // Set once the catalog is through, so that the stall hits the fetch and not the preparation.
    served.server().control(R"({"stall": 20, "stall_after": 1})");

    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const auto job = FetchJob(stick, id);
    executor.AddNewJob(job);
    // A new request line means that the transfer has begun. Cancelling earlier would test a
    // pending job instead of one in flight.
    ASSERT_TRUE(PumpUntil(
        executor, [&] { return served.server().requestLines().size() > requests; }, std::chrono::seconds(5)));
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateFetching);
    const auto cancelled = std::chrono::steady_clock::now();
    job->Cancel();
    // Cancel() itself puts the state back, before the executor has run again, so another job may
    // fetch the update while this one is still winding down.
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable) << "at once";
    ASSERT_TRUE(PumpUntilIdle(executor, std::chrono::seconds(5)));
    // Measured from the cancel: the transfer ends because it is interrupted, not because the
    // server finishes its answer.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(4));
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
    EXPECT_EQ(job->GetJobState(), EJobStateCancelled);
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    // The line was written before the download began and survives the cancel. It marks the partial
    // files as known, so that they can be deleted properly.
    EXPECT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");
    const std::string text = "Fetch job " + std::to_string(job->GetJobHandle()) + " cancelled";
    EXPECT_TRUE(logger->Contains("I " + text + ", throwing Exception::UpdateCancel")) << logger->Dump();
    // One request more than before the fetch, the one that was in flight; the job did not move on
    // to the next file.
    EXPECT_EQ(served.server().requestLines().size(), requests + 1);
}

// The database updater reports no progress for summaries; the job still stops such a transfer.
TEST(FetchJob, CancelReachesEveryTransfer)
{
    RegisteredStick stick;
    const auto slow = boost::make_shared<CSlowSummarySource>(stick.FileMirror());
    stick.Register(slow);
    const int32_t id = stick.IdOf("P1R1 1->2");
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const auto job = FetchJob(stick, id);
    executor.AddNewJob(job);
    // Once the flag is up the source is in its waiting loop, so the cancel arrives during a
    // summary.
    ASSERT_TRUE(PumpUntil(
        executor, [&] { return slow->inSummary.load(); }, std::chrono::seconds(5)));
    job->Cancel();
    // Shorter than the five seconds a summary takes, so the job can only finish in time if the
    // cancel breaks into the transfer.
    ASSERT_TRUE(PumpUntilIdle(executor, std::chrono::seconds(3)));
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
    // The update file is fetched after the summary, so its absence shows that the job stopped
    // there.
    EXPECT_EQ(FilesBelow(stick.FetchDir()).count("00000001/00000002/00000001/00000001/BB1.SQL"), 0u);
}

// The cancel came after the download's last progress report, before the job completed: the job
// is cancelled all the same, so whoever cancelled deletes what it fetched.
TEST(FetchJob, ACancelBeforeCompletionCancels)
{
    RegisteredStick stick;
    stick.Register(stick.FileMirror());
    const int32_t id = stick.IdOf("P1R1 1->2");
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const auto job = FetchJob(stick, id);
    executor.AddNewJob(job);
    // Catches the gap between the end of the download and the job's completion, which takes
    // another pass of the executor. The pump stops as soon as the condition holds, so the cancel
    // falls into that gap.
    ASSERT_TRUE(PumpUntil(
        executor, [&] { return job->GetExecutionState() == IExecutableJob::EExecutionStateExecuted; },
        std::chrono::seconds(10)));
    // The download itself succeeded; the error seen further down comes from the cancel alone.
    EXPECT_EQ(job->GetError(), EErrorNone);
    job->Cancel();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
    // The update must not be left as fetched, since its files are about to be deleted.
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
}

// Another job fetches the update: cancelling this one, still pending, leaves that fetch alone.
TEST(FetchJob, CancelLeavesAnotherJobsFetchAlone)
{
    TestSupport::TempDir folder;
    ChartfixTest::EngineStick stick(folder.file("map"), folder.file("fetch"));
    CUpdateRegistry registry;
    const int32_t id = registry.AddUpdate(ChartfixTest::RegionUpdate(1, 1, 1, 2));
    // Set by hand in place of the other job, which the registry shows only through this state.
    registry.SetUpdateState(id, EStateFetching);
    const auto job = boost::make_shared<CFetchJob>(CFetchJobInput{id, stick.Config(), registry});
    // This job has not been prepared, so the fetching state is not its own. Resetting it here
    // would let a third job start on files that are still being written.
    job->Cancel();
    EXPECT_EQ(registry.GetUpdateState(id), EStateFetching);
    EXPECT_TRUE(ChartfixTest::RunJob(job));
    // The cancel takes precedence: without it the same registry state would end the job with
    // EErrorRequestInProgress, as in PreparingDependsOnTheUpdatesState.
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
    // Checked again because completing a cancelled job is a second occasion on which the state
    // could be reset.
    EXPECT_EQ(registry.GetUpdateState(id), EStateFetching);
}
