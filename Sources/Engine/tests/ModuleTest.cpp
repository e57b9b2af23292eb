// The engine module: its engine and scheduler, and what its destruction does to a request in
// flight.
#include "ClientPackages.h"
#include "EnginePump.h"
#include "ModuleStick.h"
#include "RecordingChartfixObserver.h"
#include "RecordingLogger.h"

#include "ServedMirror.h"

#include <Chartfix/CChartfixEngineFactory.h>
#include <Chartfix/CChartfixModule.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CJobObserver.h>

#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <thread>

using namespace NChartfix;
using ChartfixTest::ModuleStick;
using ChartfixTest::RecordingChartfixObserver;
using ChartfixTest::ScopedRecordingLogger;

namespace {

// Lists the installed packages and the update catalog through the module, as the adapter does.
void ReadTheStick(CChartfixModule& aModule, RecordingChartfixObserver& aClient)
{
    // Both calls only queue work, which is carried out while the module is pumped below. Tests
    // look up packages by region after this has run, since the client learns of them through these
    // two observers.
    aModule.GetChartfix()->GetInstalledProductsRegions(
        boost::make_shared<CGetInstalledProductsRegionsObserver>(aClient));
    aModule.GetChartfix()->GetUpdateCatalog(
        ECatalogRefresh3, EIncludeZeroAndHighestVersion,
        boost::make_shared<CGetUpdateCatalogObserver>(aClient, ECatalogRefresh3),
        EPreferredUpdateTypeIncremental);
    EXPECT_TRUE(ChartfixTest::RunUntil(aModule, [&] { return aModule.GetChartfixRunner()->IsIdle(); }));
}

} // namespace

TEST(Module, WithoutAnEngine)
{
    ScopedRecordingLogger logger;
    RecordingChartfixObserver client;
    // Lives outside the block and holds no reference, so it can tell whether the scheduler died
    // with the module.
    boost::weak_ptr<NChartfixScheduler::CChartfixScheduler> scheduler;
    {
        CChartfixModule module(client);
        EXPECT_TRUE(logger->Contains("I CChartfixModule::CChartfixModule(...)"));
        EXPECT_FALSE(module.GetChartfix());
        EXPECT_FALSE(module.GetChartfixRunner());
        EXPECT_FALSE(module.GetChartfixSources());
        // The scheduler exists from construction on, while the engine, its runner and its sources
        // stay null until CreateEngine.
        ASSERT_TRUE(module.GetChartfixScheduler());
        // Without an engine, running the module and destroying the engine are both allowed and
        // tell the client nothing.
        module.Run();
        module.DestroyEngine();
        scheduler = module.GetChartfixScheduler();
    }
    EXPECT_TRUE(scheduler.expired());
    EXPECT_TRUE(logger->Contains("I CChartfixModule::~CChartfixModule(): Destroying ChartfixModule"));
    EXPECT_TRUE(logger->Contains("I CChartfixModule::DestroyEngine"));
    EXPECT_TRUE(client.Calls().empty());
}

TEST(Module, CreateEngine)
{
    ScopedRecordingLogger logger;
    ModuleStick stick;
    RecordingChartfixObserver client;
    // Passed in from here so that the test can read back which disk location and country code
    // CreateEngine stored in it.
    auto provider = boost::make_shared<CChartfixConfigurationProvider>();
    CChartfixModule module(boost::make_shared<CChartfixEngineFactory>(), provider, client);
    const auto scheduler = module.GetChartfixScheduler();
    stick.CreateEngine(module, client, stick.FileMirrorUri());
    EXPECT_TRUE(logger->Contains("I CChartfixModule::CreateEngine(" + stick.MetaDataRoot() + ", " +
                                 stick.PackagesRoot() + ")"));
    EXPECT_EQ(provider->GetDiskLocation(), stick.Stick());
    EXPECT_EQ(provider->GetCountryCode(), "USA");
    ASSERT_TRUE(module.GetChartfix());
    // A dynamic_cast to void* gives the address of the complete object. Pointers to different
    // interfaces can so be compared, and the checks prove that one object serves as engine, runner
    // and sources.
    EXPECT_EQ(dynamic_cast<void*>(module.GetChartfix().get()),
              dynamic_cast<void*>(module.GetChartfixRunner().get()));
    EXPECT_EQ(dynamic_cast<void*>(module.GetChartfix().get()),
              dynamic_cast<void*>(module.GetChartfixSources().get()));
    // Creating an engine keeps the scheduler, so a pointer taken before the call stays good.
    EXPECT_EQ(module.GetChartfixScheduler(), scheduler);
    const auto calls = client.Calls();
    // The module has not been run yet, so this notice came during CreateEngine itself.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "VersionChanged 3.3"), calls.end())
        << "GENERAL.JSON was read";

    // A copy of the module shares the engine and the scheduler and does not create its own.
    const CChartfixModule copy(module);
    EXPECT_EQ(copy.GetChartfix(), module.GetChartfix());
    EXPECT_EQ(copy.GetChartfixScheduler(), scheduler);
}

// The scheduler's request holds the engine and the engine's job holds the scheduler: the module
// breaks that, so destroying it destroys the engine, and the download stops at once.
TEST(Module, DestructionStopsARequestInFlight)
{
    ModuleStick stick;
    TestSupport::ServedMirror served(stick.MirrorDir());
    RecordingChartfixObserver client;
    auto module = std::make_unique<CChartfixModule>(client);
    stick.CreateEngine(*module, client, served.sourceUri());
    module->GetChartfixScheduler()->SetChartfixEngine(module->GetChartfix());
    ReadTheStick(*module, client);
    // Counts what the listings have asked for, so that the first request of the fetch can be told
    // apart from them.
    const std::size_t requests = served.server().requestLines().size();
    // Set only after the listings are through, which would stall otherwise. The fetch then hangs
    // after the first byte and is certain to be unfinished when the module goes.
    served.server().control(R"({"stall": 20, "stall_after": 1})");

    module->GetChartfixScheduler()->UpdateMap(ChartfixTest::ClientPackage(client, 1, 1));
    // A second job, added to the engine directly and not through the scheduler. It waits behind
    // the stalled one and has an observer of its own, which is why its end is reported.
    const int32_t waiting = module->GetChartfix()->AddFetchJob(
        ChartfixTest::ClientPackage(client, 1, 2).GetUpdatePackage().updateId,
        boost::make_shared<CJobObserver>(client));
    ASSERT_TRUE(
        ChartfixTest::RunUntil(*module, [&] { return served.server().requestLines().size() > requests; }));
    // Weak pointers only: a shared pointer held here would keep the engine alive past the module
    // and defeat the check.
    const boost::weak_ptr<IChartfix> engine = module->GetChartfix();
    const boost::weak_ptr<NChartfixScheduler::CChartfixScheduler> scheduler = module->GetChartfixScheduler();
    // Drops everything reported so far, so the comparison below sees only what the destruction
    // itself causes.
    client.TakeCalls();

    const auto start = std::chrono::steady_clock::now();
    module.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(engine.expired());
    EXPECT_TRUE(scheduler.expired());
    EXPECT_EQ(client.Calls(),
              (std::vector<std::string>{"JobFinished " + std::to_string(waiting) + " 4 EErrorJobCancelled"}))
        << "the waiting job completed cancelled; the request is not reported";
    // One request more than the listings made: the stalled transfer. The waiting job was cancelled
    // before it asked for anything.
    EXPECT_EQ(served.server().requestLines().size(), requests + 1);
}

TEST(Module, ASecondEngineReplacesTheFirst)
{
    ModuleStick stick;
    RecordingChartfixObserver client;
    CChartfixModule module(client);
    stick.CreateEngine(module, client, stick.FileMirrorUri());
    module.GetChartfixScheduler()->SetChartfixEngine(module.GetChartfix());
    ReadTheStick(module, client);
    // Nothing pumps the module between this wish and the second CreateEngine, so the request is
    // still pending when its engine is replaced.
    module.GetChartfixScheduler()->UpdateMap(ChartfixTest::ClientPackage(client, 1, 1));
    EXPECT_FALSE(module.GetChartfixScheduler()->IsEmpty());
    const boost::weak_ptr<IChartfix> first = module.GetChartfix();

    stick.CreateEngine(module, client, stick.FileMirrorUri());
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(module.GetChartfixScheduler()->IsEmpty()) << "the old engine's request went with it";
    // The scheduler has to be given the new engine by the caller, as after the first CreateEngine.
    module.GetChartfixScheduler()->SetChartfixEngine(module.GetChartfix());
    ReadTheStick(module, client);
    module.GetChartfixScheduler()->UpdateMap(ChartfixTest::ClientPackage(client, 1, 1));
    // Cleared so that the last call checked below can only come from the request made to the
    // second engine.
    client.TakeCalls();
    EXPECT_TRUE(ChartfixTest::RunUntil(module, [&] { return module.GetChartfixScheduler()->IsEmpty(); }));
    EXPECT_EQ(client.Calls().back(),
              "OnScheduledTaskFinished 1 0 " +
                  std::to_string(ChartfixTest::ClientPackage(client, 1, 1).GetUpdatePackage().updateId));
}

// The GUI thread makes wishes while the library thread pumps: every wish is carried out or
// dropped, and the queue empties.
TEST(Module, WishesFromAnotherThreadWhileTheEnginePumps)
{
    ModuleStick stick;
    RecordingChartfixObserver client;
    CChartfixModule module(client);
    stick.CreateEngine(module, client, stick.FileMirrorUri());
    const auto scheduler = module.GetChartfixScheduler();
    scheduler->SetChartfixEngine(module.GetChartfix());
    ReadTheStick(module, client);
    // Copied out before the thread starts: the GUI thread then never reads the recording client,
    // which the pumping thread is writing to.
    const std::vector<TInstalledPackage> packages = {ChartfixTest::ClientPackage(client, 1, 1),
                                                     ChartfixTest::ClientPackage(client, 1, 2),
                                                     ChartfixTest::ClientPackage(client, 1, 3)};
    client.TakeCalls();
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 24; ++i) {
            // The 24 rounds go through the three packages in turn. Rounds 5, 11, 17 and 23
            // restore, which hits the third package each time; the other 20 update. Rounds 3, 7,
            // 11, 15, 19 and 23 also cancel, twice for each package, and in 11 and 23 right after
            // a restore.
            const TInstalledPackage& package = packages[i % 3];
            if (i % 6 == 5)
                scheduler->RestoreMap(package);
            else
                scheduler->UpdateMap(package);
            if (i % 4 == 3)
                scheduler->CancelUpdate(package);
            scheduler->IsEmpty();
            // Spreads the wishes over at least 72 ms, so they reach the scheduler at different
            // points of its work.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        done = true;
    });
    // The flag is tested first because an empty queue before that may be just a gap between two
    // wishes.
    const bool emptied = ChartfixTest::RunUntil(
        module, [&] { return done && scheduler->IsEmpty() && module.GetChartfixRunner()->IsIdle(); },
        std::chrono::seconds(60));
    // Joined before the result is checked, so the thread has ended before the locals it refers to
    // go, even if the queue did not empty in time.
    gui.join();
    EXPECT_TRUE(emptied);
    int reports = 0;
    // The 15 characters compared are the prefix shared by the finished and the failed reports, so
    // both count. How many there are depends on timing, hence only a lower bound.
    for (const auto& call : client.Calls())
        reports += call.compare(0, 15, "OnScheduledTask") == 0 ? 1 : 0;
    EXPECT_GT(reports, 0);
}
