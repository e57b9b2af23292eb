// The delete-fetched job over a generated stick whose updates a catalog job registered, and the
// install job over the fully installable NdsFixture.
#include "FailingSource.h"
#include "FolderListing.h"
#include "RecordingJobObserver.h"
#include "RecordingLogger.h"
#include "RegisteredStick.h"
#include "UpdateInfos.h"

#include "execution/CIsolatedExecutionStrategy.h"
#include "jobs/CDeleteFetchedJob.h"
#include "jobs/CFetchJob.h"
#include "jobs/CInstallJob.h"
#include "sources/CUpdateClient.h"

#include "NdsFixture.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/Exception.h>

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

using namespace NChartfix;
using ChartfixTest::FilesBelow;
using ChartfixTest::RegisteredStick;
using ChartfixTest::ScopedRecordingLogger;

namespace {

// Relative to the fetch folder and ending in a slash, so names are appended directly and the
// result compares with what FilesBelow lists.
const std::string kProductFolder = "00000001/00000002/00000001/";
// Built from kProductFolder, so it has to stay below it: constants of one source file are
// initialised in the order they are written.
const std::string kRegionFile = kProductFolder + "00000001/BB1.SQL";

// Registers the stick's updates from its mirror and fetches region 1's update.
int32_t FetchRegionOne(RegisteredStick& aStick)
{
    // The registry has to be filled first, because IdOf looks the update up among the registered
    // ones.
    aStick.Register(aStick.FileMirror());
    const int32_t id = aStick.IdOf("P1R1 1->2");
    const auto fetch = boost::make_shared<CFetchJob>(aStick.Input(id));
    // A function that returns a value cannot use the ASSERT macros, so a failed fetch is recorded
    // here and the id is still returned. The calling test then runs on, which is why the first
    // test checks its starting point again.
    EXPECT_TRUE(ChartfixTest::RunJob(fetch));
    EXPECT_EQ(fetch->GetError(), EErrorNone);
    return id;
}

// Runs the deletion to its end and hands the job back. RunJob is true for a job that ends with an
// error as well, so callers read GetError or GetJobState for the outcome.
boost::shared_ptr<CDeleteFetchedJob> RunDelete(RegisteredStick& aStick, int32_t aUpdateId)
{
    const auto job = boost::make_shared<CDeleteFetchedJob>(aStick.Input(aUpdateId));
    EXPECT_TRUE(ChartfixTest::RunJob(job));
    return job;
}

// Registers the update again with another source (none: the update of a catalog on the stick).
void ReplaceSource(RegisteredStick& aStick, int32_t aUpdateId, boost::shared_ptr<CChartfixSource> aSource)
{
    // The old entry and its state are both read before AddUpdate puts the new entry in. The id
    // that AddUpdate returns is ignored, so the helper relies on the same update keeping
    // aUpdateId.
    const auto registered = aStick.registry.GetUpdate(aUpdateId);
    const TUpdateState state = aStick.registry.GetUpdateState(aUpdateId);
    aStick.registry.AddUpdate(CUpdateInfo(registered->GetFromVersion(), registered->GetVersion(),
                                          *registered->GetUpdateRegionInfo(), registered->GetUpdateInfo(),
                                          false, std::move(aSource)));
    // Puts the earlier state back, so the test goes on from where the fetch left the update,
    // whatever state the new registration gave it.
    aStick.registry.SetUpdateState(aUpdateId, state);
}

} // namespace

TEST(DeleteFetchedJob, DeletesTheFetchedFilesAndTheCacheLine)
{
    ScopedRecordingLogger logger;
    RegisteredStick stick;
    const int32_t id = FetchRegionOne(stick);
    // These three are preconditions. Had nothing been fetched, the checks for a missing file and
    // an empty cache further down would prove nothing.
    ASSERT_EQ(stick.registry.GetUpdateState(id), EStateFetched);
    // The line reads as kind, from, to, three product ids and region: R for a region update, 1 ->
    // 2, product 1/2/1, region 1. The product ids are the ones that make up kProductFolder.
    ASSERT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");
    ASSERT_EQ(FilesBelow(stick.FetchDir()).count(kRegionFile), 1u);
    const auto job = RunDelete(stick, id);
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
    EXPECT_EQ(stick.stick.ReadCache(), "");
    // The region's own file goes; the summary and the product's metadata serve the other region too.
    EXPECT_EQ(FilesBelow(stick.FetchDir()),
              (std::set<std::string>{kProductFolder + "PRODUCT.NUC", kProductFolder + "00000001/00000002.NUS",
                                     kProductFolder + "00000001/PL_META.SQL"}));
    EXPECT_EQ(job->GetJobInfo().jobType, EJobTypeDeleteFetched);
    EXPECT_EQ(job->GetJobInfo().updateId, id);
    EXPECT_TRUE(logger->Contains("I CDeleteFetchedJob::DoExecute [" + std::to_string(job->GetJobHandle()) +
                                 "] fromVersionId=1 toVersion=2"));
}

// After a cancelled fetch the update is available again, and what the fetch left goes too.
TEST(DeleteFetchedJob, AnAvailableUpdateIsDeletedToo)
{
    RegisteredStick stick;
    const int32_t id = FetchRegionOne(stick);
    // Changes the registry alone: the fetched files and the cache line are still on the stick when
    // the deletion starts.
    stick.registry.SetUpdateState(id, EStateAvailable);
    RunDelete(stick, id);
    EXPECT_EQ(stick.stick.ReadCache(), "");
    EXPECT_EQ(FilesBelow(stick.FetchDir()).count(kRegionFile), 0u);
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable);
}

// An update found in the catalogs on the stick has no source: the fetched catalog serves.
TEST(DeleteFetchedJob, WithoutASourceTheCatalogOnTheStickServes)
{
    RegisteredStick stick;
    const int32_t id = FetchRegionOne(stick);
    ReplaceSource(stick, id, nullptr);
    const auto job = RunDelete(stick, id);
    EXPECT_EQ(job->GetError(), EErrorNone);
    EXPECT_EQ(stick.stick.ReadCache(), "");
    EXPECT_EQ(FilesBelow(stick.FetchDir()).count(kRegionFile), 0u);
}

TEST(DeleteFetchedJob, AFailedDeletionKeepsTheCacheLine)
{
    RegisteredStick stick;
    const int32_t id = FetchRegionOne(stick);
    // The source now fails with a network error, which has to come out as the job's own error. The
    // cache line must outlive that, since it is the record of files that were not deleted.
    ReplaceSource(stick, id, ChartfixTest::Failing<NoNetworkConnectionError>());
    const auto job = RunDelete(stick, id);
    EXPECT_EQ(job->GetError(), EErrorNoNetworkConnection);
    EXPECT_EQ(stick.stick.ReadCache(), "R:1:2:1:2:1:1:\n");
    EXPECT_EQ(stick.registry.GetUpdateState(id), EStateAvailable) << "offered again all the same";
}

// In these states the job must stop while preparing: it reports an error, logs the reason and
// leaves both the registry and the cache as they were.
TEST(DeleteFetchedJob, StatesItLeavesAlone)
{
    struct Case
    {
        const char* name;
        TUpdateState state;
        TError error;
        const char* text;
    };
    // The digits in the texts are the numeric values of the states, such as 4 for
    // EStateRemovingFetched, so renumbering TUpdateState breaks them. The 1 in "update 1" is the
    // id that a fresh registry gives its first update.
    const Case cases[] = {
        {"being fetched", EStateFetching, EErrorRequestInProgress,
         "Cannot prepare update 1 because it is being fetched"},
        {"being removed by another job", EStateRemovingFetched, EErrorUpdateNotFound,
         "Invalid update state 4"},
        {"installed", EStateInstalled, EErrorUpdateNotFound, "Invalid update state 7"},
        {"unknown", EStateDoesNotExist, EErrorUpdateNotFound, "Invalid update state 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        TestSupport::TempDir folder;
        ChartfixTest::EngineStick stick(folder.file("map"), folder.file("fetch"));
        CUpdateRegistry registry;
        // An id that was never registered. The registry answers EStateDoesNotExist for it, and the
        // same check after the run shows that the job did not add an entry.
        int32_t id = 12;
        if (c.state != EStateDoesNotExist) {
            id = registry.AddUpdate(ChartfixTest::RegionUpdate(1, 1, 1, 2));
            registry.SetUpdateState(id, c.state);
        }
        // A cache line for a fetched update 1 -> 2, there to show that a refused job does not
        // touch the file.
        stick.WriteCache("R:1:2:1:2:3:1:\n");
        const auto job =
            boost::make_shared<CDeleteFetchedJob>(CDeleteFetchedJobInput{id, stick.Config(), registry});
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        EXPECT_EQ(job->GetError(), c.error);
        EXPECT_TRUE(logger->Contains(c.text)) << logger->Dump();
        EXPECT_EQ(registry.GetUpdateState(id), c.state);
        EXPECT_EQ(stick.ReadCache(), "R:1:2:1:2:3:1:\n");
    }
}

namespace {

// The NdsFixture stick with region 1's update to version 3 registered as fetched.
struct TInstallStick
{
    // Without the prefetch the update is still registered as fetched, but its files are missing.
    // That gives a job that gets past the state check and then fails, or one that must stop before
    // it needs the files.
    explicit TInstallStick(bool aPrefetched = true) : stick(fixture.deviceDir(), fixture.fetchDir())
    {
        if (aPrefetched)
            fixture.prefetch();
        // With these sizes the registry enters the update as fetched straight away, which
        // InstallsAFetchedUpdate asserts before it runs the job.
        id = registry.AddUpdate(
            ChartfixTest::RegionUpdate(1, 1, 1, 3, ChartfixTest::TSizes{1000, 1000, true}));
    }

    boost::shared_ptr<CInstallJob> Run()
    {
        auto job = boost::make_shared<CInstallJob>(CInstallJobInput{id, stick.Config(), registry});
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        return job;
    }

    // Asks a newly created client instead of the registry, so the answer comes from what is
    // installed on the stick. A region that is not listed gives -1, which matches no expected
    // version.
    int32_t InstalledVersion(int aRegion)
    {
        std::list<Veltor::Nds::Update::UpdateRegionInfo> regions;
        CUpdateClient::Create(stick.Config())
            ->getInstalledUpdateRegions(TestSupport::NdsFixture::product(), regions);
        for (const auto& region : regions) {
            if (region.getUpdateRegion().getId() == aRegion)
                return region.getVersion().getId();
        }
        return -1;
    }

    // Has to stay above stick: members are initialised in the order they are declared, and stick
    // takes both of its folders from the fixture.
    TestSupport::NdsFixture fixture;
    ChartfixTest::EngineStick stick;
    CUpdateRegistry registry;
    int32_t id = 0;
};

} // namespace

TEST(InstallJob, InstallsAFetchedUpdate)
{
    ScopedRecordingLogger logger;
    TInstallStick install;
    ASSERT_EQ(install.registry.GetUpdateState(install.id), EStateFetched);
    const auto job = install.Run();
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_EQ(install.registry.GetUpdateState(install.id), EStateInstalled);
    EXPECT_EQ(job->GetProgress(), 100);
    EXPECT_EQ(install.InstalledVersion(1), 3);
    // Region 2 was at version 1 before and must stay there, since the update covers region 1.
    EXPECT_EQ(install.InstalledVersion(2), 1);
    EXPECT_EQ(job->GetJobInfo().jobType, EJobTypeInstall);
    EXPECT_TRUE(
        logger->Contains("I CInstallJob::Prepare [" + std::to_string(job->GetJobHandle()) + "] success"));
}

TEST(InstallJob, PreparingDependsOnTheUpdatesState)
{
    struct Case
    {
        const char* name;
        TUpdateState state;
        TError error;
        const char* line;
    };
    // The %d is filled with the job's handle when the line is checked. An update that is already
    // installed counts as success, and the 2 in "invalid state: 2" is the numeric value of
    // EStateAvailable.
    const Case cases[] = {
        {"installed", EStateInstalled, EErrorNone, "I CInstallJob::Prepare [%d] Already installed."},
        {"being installed", EStateInstalling, EErrorRequestInProgress,
         "I CInstallJob::Prepare [%d] error: In Progress"},
        {"not fetched", EStateAvailable, EErrorUpdateNotFound,
         "I CInstallJob::Prepare [%d] error: No update found, invalid state: 2."},
        {"unknown", EStateDoesNotExist, EErrorUpdateNotFound,
         "E CInstallJob::Prepare [%d] error: No update found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        // No files are prefetched, so a job that wrongly went on would have nothing to install.
        TInstallStick install(false);
        if (c.state == EStateDoesNotExist)
            install.id = 12;
        else
            install.registry.SetUpdateState(install.id, c.state);
        const auto job = install.Run();
        EXPECT_EQ(job->GetError(), c.error);
        EXPECT_TRUE(logger->Contains(ChartfixLog::CreateLogMsg(c.line, job->GetJobHandle())))
            << logger->Dump();
        EXPECT_EQ(install.registry.GetUpdateState(install.id), c.state);
        EXPECT_EQ(install.InstalledVersion(1), 1);
    }
}

TEST(InstallJob, AFailedInstallationLeavesTheUpdateFetched)
{
    TInstallStick install(false);
    const auto job = install.Run();
    EXPECT_NE(job->GetError(), EErrorNone) << "the update's files are not on the stick";
    // Fetched is the state an installation starts from, so the same update can be tried again.
    EXPECT_EQ(install.registry.GetUpdateState(install.id), EStateFetched);
    EXPECT_EQ(install.InstalledVersion(1), 1);
}

TEST(InstallJob, ACancelledInstallationLeavesTheUpdateFetched)
{
    TInstallStick install;
    // This job is never executed. Calling onUpdateProgress directly shows how a cancel reaches the
    // update client: Cancel itself returns normally, and the next progress report throws
    // UpdateCancel.
    CInstallJob job(CInstallJobInput{install.id, install.stick.Config(), install.registry});
    job.onUpdateProgress(40);
    EXPECT_EQ(job.GetProgress(), 40);
    job.Cancel();
    try {
        job.onUpdateProgress(50);
        ADD_FAILURE() << "a cancelled installation goes on";
    } catch (const Veltor::Nds::Update::Exception::UpdateCancel& exception) {
        EXPECT_EQ(std::string(exception.what()),
                  "Update job " + std::to_string(job.GetJobHandle()) + " cancelled");
    }

    // The second half sends a whole job through an executor, to see the error and the state that a
    // cancel leaves behind.
    const auto cancelled = boost::make_shared<CInstallJob>(
        CInstallJobInput{install.id, install.stick.Config(), install.registry});
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    executor.AddNewJob(cancelled);
    executor.ExecutePendingJobs();
    // The first round has marked the update as being installed and the job is not finished yet, so
    // the cancel below hits a running installation.
    EXPECT_EQ(install.registry.GetUpdateState(install.id), EStateInstalling);
    cancelled->Cancel();
    ASSERT_TRUE(ChartfixTest::PumpUntilIdle(executor));
    EXPECT_EQ(cancelled->GetError(), EErrorJobCancelled);
    EXPECT_EQ(install.registry.GetUpdateState(install.id), EStateFetched);
    EXPECT_EQ(install.InstalledVersion(1), 1);
}

TEST(InstallJob, AClientThatCannotBeMadeFailsTheJob)
{
    ScopedRecordingLogger logger;
    TestSupport::TempDir folder;
    // The folders come from a bare temp folder instead of an NdsFixture, and no client can be made
    // over them. The exception must end as EErrorUnexpected in the job and not leave Prepare.
    ChartfixTest::EngineStick stick(folder.file("map"), folder.file("pulled/fetch"));
    CUpdateRegistry registry;
    const int32_t id =
        registry.AddUpdate(ChartfixTest::RegionUpdate(1, 1, 1, 3, ChartfixTest::TSizes{1000, 1000, true}));
    const auto job = boost::make_shared<CInstallJob>(CInstallJobInput{id, stick.Config(), registry});
    EXPECT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorUnexpected);
    EXPECT_TRUE(logger->Contains("ZELKO exception: CInstallJob::Prepare threw an unknown exception: "));
    // The success line of Prepare must be absent, because the exception came before it.
    EXPECT_FALSE(logger->Contains("] success"));
    EXPECT_EQ(registry.GetUpdateState(id), EStateFetched);
}
