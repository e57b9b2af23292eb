// The engine factory and the engine over a stick laid out as the application lays it out, with
// its updates from a "file://" mirror or the local update service; the job history.
#include "DescribePackages.h"
#include "EnginePump.h"
#include "FolderListing.h"
#include "ModuleStick.h"
#include "Pump.h"
#include "RecordingChartfixObserver.h"
#include "RecordingJobObserver.h"
#include "RecordingLogger.h"
#include "ScriptedJob.h"

#include "engine/CJobHistory.h"
#include "execution/CQuotaCheckerStrategy.h"

#include "Files.h"
#include "ServedMirror.h"

#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CChartfixEngine.h>
#include <Chartfix/CChartfixEngineFactory.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CJobExecutor.h>
#include <Chartfix/CJobObserver.h>
#include <Chartfix/IEngineActivityObserver.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>

using namespace NChartfix;
using ChartfixTest::FilesBelow;
using ChartfixTest::ModuleStick;
using ChartfixTest::RecordingChartfixObserver;
using ChartfixTest::RecordingJobObserver;
using ChartfixTest::RunUntil;
using ChartfixTest::ScopedRecordingLogger;

namespace {

// Counts the engine's wake-up calls; the counter is atomic, so a call from another thread would
// not race with the test reading it.
class CCountingActivity : public IEngineActivityObserver
{
public:
    void OnWakeUp() override { ++wakeUps; }
    std::atomic<int> wakeUps{0};
};

// A configuration whose update packages folder a test can point elsewhere once the engine exists.
class CMovableConfiguration : public CChartfixConfigurationProvider
{
public:
    std::string GetDownloadLocationUpdatePackagesRootPath() const override
    {
        // An optional tells "not moved" from "moved to an empty path": with moved set to "" the
        // answer is "", after moved.reset() it is the derived path again.
        return moved ? *moved : CChartfixConfigurationProvider::GetDownloadLocationUpdatePackagesRootPath();
    }
    boost::optional<std::string> moved;
};

// An engine on a module stick, made by the engine factory.
struct TEngine
{
    // An empty source URI stands for the stick's own file mirror. The configuration has to be
    // filled before the factory runs, because the engine takes its paths and its update source
    // from it.
    explicit TEngine(const std::string& aSourceUri = "", const TestSupport::GeneralJsonBuilder& aGeneral = {})
        : stick(1, 3, 2, aGeneral)
    {
        configuration.Initialise(stick.MetaDataRoot(), stick.PackagesRoot(), stick.Stick(),
                                 stick.CacheFolder(), aSourceUri.empty() ? stick.FileMirrorUri() : aSourceUri,
                                 "", "eng", "USA");
        engine = CChartfixEngineFactory().Create(configuration, activity, client, false);
    }

    template <typename Condition> bool RunUntil(Condition aCondition)
    {
        return ChartfixTest::RunUntil(*engine, aCondition);
    }
    bool RunUntilIdle()
    {
        return RunUntil([this] { return engine->IsIdle(); });
    }

    // The update catalog (refreshed, incremental preferred): "P1R2 1->2" -> its update id.
    int32_t UpdateId(const std::string& aDescription)
    {
        // The catalog is refreshed for the first lookup; later lookups search the packages the
        // client already holds, so several ids can be taken without another catalog job in
        // between.
        if (client.UpdatePackages().empty()) {
            engine->GetUpdateCatalog(ECatalogRefresh0, EIncludeZeroAndHighestVersion,
                                     boost::make_shared<CGetUpdateCatalogObserver>(client, ECatalogRefresh0),
                                     EPreferredUpdateTypeIncremental);
            EXPECT_TRUE(RunUntilIdle());
        }
        for (const auto& package : client.UpdatePackages()) {
            if (ChartfixTest::Describe(package) == aDescription)
                return package.updateId;
        }
        // ADD_FAILURE marks the test as failed but does not leave it, so a value still has to be
        // returned; -1 stands for "no such update".
        ADD_FAILURE() << aDescription << " not offered";
        return -1;
    }

    ModuleStick stick;
    RecordingChartfixObserver client;
    CMovableConfiguration configuration;
    CCountingActivity activity;
    // Declared last and so destroyed first: the engine completes its jobs while it is being
    // destroyed and still needs the client, the configuration and the stick then.
    std::unique_ptr<CChartfixEngine> engine;
};

// CPU time of the calling thread alone. Time spent asleep does not count, which lets a caller tell
// waiting from spinning.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

} // namespace

TEST(EngineFactory, BuildsTheEngineForTheStick)
{
    ScopedRecordingLogger logger;
    TEngine engine;
    EXPECT_EQ(engine.engine->GetVersion(), "3.3");
    EXPECT_EQ(engine.engine->GetUniqueId(), "HU-0001");
    // Above the 32-bit range, so the sizes have to pass through the engine as 64-bit values.
    EXPECT_EQ(engine.engine->GetFreeMapSpace(), 8000000000);
    EXPECT_EQ(engine.engine->GetUsedMapSpace(), 2000000000);
    EXPECT_EQ(engine.engine->GetTempMapSpace(), 500000000);
    EXPECT_TRUE(engine.engine->ParseGeneralJson());
    EXPECT_TRUE(std::filesystem::is_directory(engine.stick.FetchDir())) << "made by the client configuration";
    EXPECT_TRUE(engine.engine->IsIdle());
    EXPECT_EQ(engine.engine->GetRunnerInfo().first, 0);
    EXPECT_EQ(engine.engine->GetRunnerInfo().second, 0);
    // The source was configured as a URI but is listed as the plain folder path.
    EXPECT_EQ(engine.engine->GetUpdateSources(), (std::vector<std::string>{engine.stick.MirrorDir()}))
        << "the configured source";
    EXPECT_TRUE(logger->Contains(
        "I CChartfixEngine::CChartfixEngine(...): MapRootPath: " + engine.stick.MetaDataRoot() +
        "/nds_meta_data, DownloadDirectory: " + engine.stick.PackagesRoot()));
    EXPECT_TRUE(logger->Contains("I GIT-Version: Chartfix Library Version: 0840cae-master"));
    EXPECT_FALSE(logger->Contains("General.json parser error"));
}

// Temporaries of writes killed in an earlier run on this stick go when an engine starts on it.
TEST(EngineFactory, LeftoversOfKilledWritesGoWhenTheEngineStarts)
{
    // Built by hand instead of with TEngine, whose constructor already creates the engine: the
    // leftovers must lie on the stick before that happens.
    ModuleStick stick;
    const std::vector<std::string> leftovers = {stick.PackagesRoot() + "/ACTIONS.JSON.tmp4711_0",
                                                stick.CacheFolder() + "fetched_cache.txt.tmp4711_3"};
    for (const std::string& leftover : leftovers)
        TestSupport::writeFile(leftover, "half written");
    // The real files share their names with the temporaries up to the ".tmp" part, so a clean-up
    // that matched too broadly would take them as well.
    TestSupport::writeFile(stick.PackagesRoot() + "/ACTIONS.JSON", "kept");
    TestSupport::writeFile(stick.CacheFile(), "kept");

    RecordingChartfixObserver client;
    CCountingActivity activity;
    CChartfixConfigurationProvider configuration;
    configuration.Initialise(stick.MetaDataRoot(), stick.PackagesRoot(), stick.Stick(), stick.CacheFolder(),
                             stick.FileMirrorUri(), "", "eng", "USA");
    const auto engine = CChartfixEngineFactory().Create(configuration, activity, client, false);
    for (const std::string& leftover : leftovers)
        EXPECT_FALSE(TestSupport::exists(leftover)) << leftover;
    EXPECT_EQ(TestSupport::readFile(stick.PackagesRoot() + "/ACTIONS.JSON"), "kept");
    EXPECT_EQ(TestSupport::readFile(stick.CacheFile()), "kept");
}

TEST(EngineFactory, ABrokenGeneralFileOnlyWarns)
{
    ScopedRecordingLogger logger;
    // The value makes the general file fail to parse; the constructor logs a warning and carries
    // on instead of throwing.
    TEngine engine("", TestSupport::GeneralJsonBuilder().set("version", "{"));
    EXPECT_TRUE(logger->Contains("W General.json parser error in CChartfixEngine constructor"));
    EXPECT_FALSE(engine.engine->ParseGeneralJson());
    engine.engine->GetInstalledProductsRegions(
        boost::make_shared<CGetInstalledProductsRegionsObserver>(engine.client));
    EXPECT_TRUE(engine.RunUntilIdle()) << "the engine works all the same";
}

TEST(Engine, FetchJobsAreAddedAnnouncedAndRecorded)
{
    TEngine engine;
    const int32_t id = engine.UpdateId("P1R1 1->2");
    // Drops the notices of the catalog refresh, so that the exact comparison below sees those of
    // the fetch job alone.
    engine.client.TakeCalls();
    // The counter also holds the wake-ups of the catalog job, so the check is on the difference:
    // adding one job wakes the client once.
    const int wakeUps = engine.activity.wakeUps;
    const int32_t handle = engine.engine->AddFetchJob(id, boost::make_shared<CJobObserver>(engine.client));
    EXPECT_EQ(engine.client.Calls(),
              (std::vector<std::string>{"JobAdded " + std::to_string(handle) + " EErrorNone"}))
        << "announced before the call returns";
    EXPECT_EQ(engine.activity.wakeUps, wakeUps + 1);
    // Nothing has driven the engine since the job was added, so it cannot have started yet.
    const TJobInfo pending = engine.engine->GetJobInfo(handle);
    EXPECT_TRUE(pending.valid);
    EXPECT_EQ(pending.jobState, EJobStatePending);
    EXPECT_TRUE(engine.RunUntilIdle());

    const TJobInfo done = engine.engine->GetJobInfo(handle);
    EXPECT_TRUE(done.valid);
    EXPECT_EQ(done.jobType, EJobTypeFetch);
    EXPECT_EQ(done.updateId, id);
    EXPECT_EQ(done.jobState, EJobStateSucceeded);
    EXPECT_EQ(done.error, EErrorNone);
    EXPECT_EQ(engine.engine->GetJobList(MaskOf(EJobStateSucceeded)), (std::vector<int32_t>{handle}));
    EXPECT_TRUE(engine.engine->GetJobList(MaskOf(EJobStateFailed)).empty());
    EXPECT_EQ(engine.client.Calls().back(), "JobFinished " + std::to_string(handle) + " 2 EErrorNone");
    EXPECT_TRUE(TestSupport::exists(engine.stick.CacheFile()));

    // The removal needs the update to be fetched, which the job above saw to. The install job gets
    // an id that no catalog offered: it fails, but is recorded with its type like the others.
    const int32_t removal =
        engine.engine->AddDeleteFetchedJob(id, boost::make_shared<CJobObserver>(engine.client));
    const int32_t install =
        engine.engine->AddInstallJob(4711, boost::make_shared<CJobObserver>(engine.client));
    EXPECT_TRUE(engine.RunUntilIdle());
    EXPECT_EQ(engine.engine->GetJobInfo(removal).jobType, EJobTypeDeleteFetched);
    EXPECT_EQ(engine.engine->GetJobInfo(install).jobType, EJobTypeInstall);
    EXPECT_EQ(engine.engine->GetJobInfo(install).error, EErrorUpdateNotFound);
    // 31 has the five lowest bits of the state mask set, so succeeded and failed jobs are listed
    // together, in the order they were added; 0 selects no state and gives an empty list.
    EXPECT_EQ(engine.engine->GetJobList(31), (std::vector<int32_t>{handle, removal, install}));
    EXPECT_TRUE(engine.engine->GetJobList(0).empty());
}

TEST(Engine, OnlyFetchDeleteAndInstallJobsAreRecorded)
{
    ScopedRecordingLogger logger;
    TEngine engine;
    // One observer serves all three jobs, so three completions mean that each of them ended,
    // including the query for an id nobody registered.
    const auto observer = boost::make_shared<RecordingJobObserver>();
    const int32_t trim = engine.engine->TrimCatalogs(observer);
    engine.engine->GetInstalledProductsRegions(observer);
    engine.engine->GetUpdatePackageInfo(4711, observer);
    EXPECT_TRUE(engine.RunUntilIdle());
    EXPECT_EQ(observer->Count("Completed"), 3);
    EXPECT_FALSE(engine.engine->GetJobInfo(trim).valid);
    EXPECT_TRUE(engine.engine->GetJobList(31).empty());
    // The history is not even told of these jobs. Had it been attached to them, it would have
    // logged this line, as RecordsTheJobsWithAType shows.
    EXPECT_FALSE(logger->Contains("JobHistory received unexpected job type"));
    EXPECT_TRUE(logger->Contains("I CChartfixEngine::TrimCatalogs() iCopyCatalogs=0"));
}

TEST(Engine, CancelJob)
{
    TEngine engine;
    const int32_t id = engine.UpdateId("P1R1 1->2");
    const int32_t handle = engine.engine->AddFetchJob(id, boost::make_shared<CJobObserver>(engine.client));
    // The job is still pending, as the engine has not been driven since it was added. Cancelling
    // is accepted at once, but the cancelled state is read after the engine has run to idle.
    EXPECT_TRUE(engine.engine->CancelJob(handle));
    EXPECT_TRUE(engine.RunUntilIdle());
    EXPECT_EQ(engine.engine->GetJobInfo(handle).jobState, EJobStateCancelled);
    EXPECT_FALSE(engine.engine->CancelJob(handle)) << "no longer pending";
    EXPECT_FALSE(engine.engine->CancelJob(4711));
}

TEST(Engine, UpdateSources)
{
    TEngine engine;
    // Taken while the configured source is in use. By the end of the test the id no longer
    // resolves, although that source is back, because changing the sources discards the registered
    // updates.
    const int32_t id = engine.UpdateId("P1R1 1->2");
    engine.engine->AddUpdateSource("file:///elsewhere");
    engine.engine->AddUpdateSource("file:///elsewhere");
    // An added source takes the place of the configured one, and adding it twice lists it once.
    // Clearing the added sources brings the configured one back.
    EXPECT_EQ(engine.engine->GetUpdateSources(), (std::vector<std::string>{"/elsewhere"}));
    engine.engine->ClearUpdateSources();
    EXPECT_EQ(engine.engine->GetUpdateSources(), (std::vector<std::string>{engine.stick.MirrorDir()}));
    const int32_t handle = engine.engine->AddFetchJob(id, boost::make_shared<CJobObserver>(engine.client));
    EXPECT_TRUE(engine.RunUntilIdle());
    EXPECT_EQ(engine.engine->GetJobInfo(handle).error, EErrorUpdateNotFound) << "the registry was emptied";
}

TEST(Engine, CleanUpDownloadLocation)
{
    ScopedRecordingLogger logger;
    TEngine engine;
    const int32_t id = engine.UpdateId("P1R1 1->2");
    // The catalog refresh leaves files in the fetch folder. Without them the later check that a
    // refusal removed nothing would pass on an empty folder and prove nothing.
    ASSERT_FALSE(FilesBelow(engine.stick.FetchDir()).empty());

    engine.engine->AddFetchJob(id, boost::make_shared<CJobObserver>(engine.client));
    EXPECT_FALSE(engine.engine->CleanUpDownloadLocation()) << "a job is pending";
    EXPECT_TRUE(logger->Contains("E Could not remove fetch directory at " + engine.stick.FetchDir() +
                                 ". Executor is working."));
    EXPECT_TRUE(engine.RunUntilIdle());

    TestSupport::TempDir elsewhere;
    TestSupport::writeFile(elsewhere.file("keep"), "not the stick's");
    // Roots that must not be deleted recursively: an empty path, the path that an empty download
    // root yields ("" plus "/nds_update_packages"), a folder off the stick, the stick itself, its
    // parent written with "..", and a relative path, which would depend on the working directory.
    for (const std::string& root :
         {std::string(), std::string("/nds_update_packages"), elsewhere.path(), engine.stick.Stick(),
          engine.stick.Stick() + "/..", std::string("relative")}) {
        // The engine asks the configuration anew for each clean-up, so moving the folder takes
        // effect although the engine already exists.
        engine.configuration.moved = root;
        EXPECT_FALSE(engine.engine->CleanUpDownloadLocation()) << "'" << root << "'";
    }
    EXPECT_TRUE(TestSupport::exists(elsewhere.file("keep")));
    EXPECT_FALSE(FilesBelow(engine.stick.FetchDir()).empty()) << "refused: nothing removed";

    engine.configuration.moved.reset();
    // With the override gone the path is the derived one below the stick again, and the same call
    // now deletes the folder. The registered updates go with it, so the old id is not found
    // afterwards.
    EXPECT_TRUE(engine.engine->CleanUpDownloadLocation());
    EXPECT_FALSE(TestSupport::exists(engine.stick.FetchDir()));
    const int32_t handle = engine.engine->AddFetchJob(id, boost::make_shared<CJobObserver>(engine.client));
    EXPECT_TRUE(engine.RunUntilIdle());
    EXPECT_EQ(engine.engine->GetJobInfo(handle).error, EErrorUpdateNotFound) << "the registry was emptied";
}

// Destroying the engine cancels its jobs and completes them, observers told, before it is gone;
// a job an observer adds meanwhile is cancelled too, and the drain does not spin.
TEST(Engine, DestructionCancelsAndCompletesEveryJob)
{
    TEngine engine;
    TestSupport::ServedMirror served(engine.stick.MirrorDir());
    // Added before the ids are looked up, so that the catalog registers the updates with the
    // served source and their fetches go through the server.
    engine.engine->AddUpdateSource(served.sourceUri());
    const int32_t first = engine.UpdateId("P1R1 1->2");
    const int32_t second = engine.UpdateId("P1R2 1->2");
    const int32_t third = engine.UpdateId("P1R3 1->2");
    // Baseline taken after the catalog refresh, whose own requests would otherwise count as
    // fetches.
    const std::size_t requests = served.server().requestLines().size();
    // Stalling starts after the catalog is complete; from here on the first fetch hangs in
    // mid-transfer, which keeps it running until the engine is destroyed.
    served.server().control(R"({"stall": 20, "stall_after": 1})");

    const auto observer = boost::make_shared<RecordingJobObserver>();
    const auto added = boost::make_shared<RecordingJobObserver>();
    // The hook runs inside reset(), and unique_ptr clears its stored pointer before it deletes the
    // object. Going through engine.engine there would dereference null, so the address is kept
    // separately.
    CChartfixEngine* raw = engine.engine.get();
    observer->SetHook([&](const std::string& aLine, const IJob&) {
        // Two jobs complete during the drain, but one extra job is enough: adding it notifies its
        // observer at once, so Notices() is no longer empty when the second completion arrives.
        if (aLine.compare(0, 9, "Completed") == 0 && added->Notices().empty())
            raw->AddFetchJob(third, added);
    });
    const int32_t running = engine.engine->AddFetchJob(first, observer);
    const int32_t waiting = engine.engine->AddFetchJob(second, observer);
    // A new request line shows that the first fetch is in flight, so destruction meets one running
    // and one waiting job.
    ASSERT_TRUE(engine.RunUntil([&] { return served.server().requestLines().size() > requests; }));

    const auto wall = std::chrono::steady_clock::now();
    // Measured on this thread because the destructor, and with it the drain, runs here.
    const double cpu = ThreadSeconds();
    engine.engine.reset();
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double cpuSeconds = ThreadSeconds() - cpu;
    EXPECT_LT(wallSeconds, 4.0);
    // A drain that takes one second may use 0.55 seconds of CPU, while a busy loop would use
    // nearly the whole second. The constant 0.05 keeps very short drains from failing on their
    // ordinary work.
    EXPECT_LT(cpuSeconds, 0.5 * wallSeconds + 0.05) << "the drain sleeps between passes";

    const auto lines = observer->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Completed " + std::to_string(running) + " 4 EErrorJobCancelled"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Completed " + std::to_string(waiting) + " 4 EErrorJobCancelled"),
              lines.end());
    // The job added from the hook gets the same treatment as the others: completed exactly once,
    // and as cancelled.
    ASSERT_EQ(added->Count("Completed"), 1);
    EXPECT_NE(added->Lines().back().find("EErrorJobCancelled"), std::string::npos);
    // The one request is that of the running job; neither the waiting job nor the one added late
    // reached the server.
    EXPECT_EQ(served.server().requestLines().size(), requests + 1) << "nothing more was fetched";
}

TEST(JobHistory, RecordsTheJobsWithAType)
{
    ScopedRecordingLogger logger;
    const auto history = boost::make_shared<CJobHistory>();
    ChartfixTest::TJobScript fetch;
    fetch.jobType = EJobTypeFetch;
    // More than a disk can offer, so the quota check refuses the job; half the maximum still
    // leaves room for adding to it in 64 bits.
    fetch.requiredBytes = INT64_MAX / 2;
    const auto refused = boost::make_shared<ChartfixTest::ScriptedJob>(fetch);
    const auto other = boost::make_shared<ChartfixTest::ScriptedJob>();
    // Attached before the jobs are added, because OnAdded is the notice that creates an entry;
    // later notices update an existing one.
    refused->AttachObserver(history);
    other->AttachObserver(history);
    TestSupport::TempDir folder;
    CQuotaCheckerStrategy quota(folder.path(), nullptr);
    CJobExecutor executor(quota, 1);
    executor.AddNewJob(refused);
    executor.AddNewJob(other);
    TJobInfo info = history->GetJobInfo(refused->GetJobHandle());
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.jobState, EJobStatePending);
    // The refusal sets the error at once, but the job stays pending until the executor is driven;
    // then it completes as failed.
    EXPECT_EQ(info.error, EErrorOutOfDiskSpaceQuota) << "refused by the quota check as it was added";
    EXPECT_TRUE(logger->Contains("E JobHistory received unexpected job type. Ignoring"));
    ASSERT_TRUE(ChartfixTest::PumpUntilIdle(executor));
    // The info is a copy of the entry, so it has to be fetched again to see the new state.
    info = history->GetJobInfo(refused->GetJobHandle());
    EXPECT_EQ(info.jobState, EJobStateFailed);
    EXPECT_FALSE(history->GetJobInfo(other->GetJobHandle()).valid);
    // Follows from the refusal above: the job got no entry when it was added, so its start and its
    // completion find none either.
    EXPECT_TRUE(logger->Contains("E JobHistory received OnStarted notification for unknown job. Ignoring"));
    EXPECT_TRUE(logger->Contains("E JobHistory received OnCompleted notification for unknown job. Ignoring"));
    EXPECT_TRUE(logger->Contains("I Setting job in jobHistory with handle " +
                                 std::to_string(refused->GetJobHandle()) +
                                 " to 3, error EErrorOutOfDiskSpaceQuota"));

    // Calls the notice by hand for a handle the history already holds; the entry is overwritten
    // with a log line, and no second one is made.
    history->OnAdded(*refused);
    EXPECT_TRUE(logger->Contains("Adding job with handle " + std::to_string(refused->GetJobHandle()) +
                                 " that already exists. Overwriting"));
    const CJobHistory copy(*history);
    EXPECT_TRUE(copy.GetJobInfo(refused->GetJobHandle()).valid);
    const TJobInfo unknown = history->GetJobInfo(4711);
    EXPECT_FALSE(unknown.valid);
    // An unknown handle yields zeroed fields, so callers have to look at the valid flag before
    // using the rest.
    EXPECT_EQ(unknown.jobType, 0);
    EXPECT_EQ(unknown.updateId, 0);
}
