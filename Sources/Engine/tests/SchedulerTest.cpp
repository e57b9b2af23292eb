// The scheduler of user requests with its requests and tasks, over an engine that only records
// what it is asked; the tests complete the jobs themselves.
#include "FakeChartfix.h"
#include "RecordingChartfixObserver.h"
#include "RecordingLogger.h"

#include "execution/CChartfixQueue.h"
#include "execution/CChartfixRequest.h"
#include "execution/CChartfixTask.h"

#include <Chartfix/CChartfixScheduler.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <future>

using namespace NChartfix;
using namespace NChartfixScheduler;
using ChartfixTest::FakeChartfix;
using ChartfixTest::FakeJob;
using ChartfixTest::RecordingChartfixObserver;
using ChartfixTest::ScopedRecordingLogger;
using Calls = std::vector<std::string>;

namespace {

// Region r of product 3, installed at version 1; its update package (to version 2) has the id
// 10r+1, its removal package (to 0) 10r+2.
TInstalledPackage Package(int aRegion, bool aUpdate = true, bool aRemoval = false)
{
    // With both flags false the list stays empty. With both true the update comes first, so
    // Package(1, true, true) carries ids 11 and 12 in that order.
    std::vector<TUpdatePackage> candidates;
    if (aUpdate)
        candidates.emplace_back(10 * aRegion + 1, 7, 2, 1, 3, aRegion, 1, "2016-04", 2, "2016.Q2", 1000,
                                false, false, 0);
    if (aRemoval)
        candidates.emplace_back(10 * aRegion + 2, 7, 2, 1, 3, aRegion, 1, "", 0, "", 0, false, false, 0);
    return TInstalledPackage("Region " + std::to_string(aRegion), 7, 3, aRegion, 2, 1, 1, "2016.Q1",
                             "2016-01", 0, candidates, 5000, TUpdateAction());
}

// The text FakeChartfix records for the fetch of the region's update package, "Fetch 21" for
// region 2. The same text serves as the key for HandleOf, so expectations and completions name a
// job alike.
std::string Update(int aRegion)
{
    return "Fetch " + std::to_string(10 * aRegion + 1);
}

// The fetch of the removal package differs from Update only in the last digit of the id: "Fetch
// 12" for region 1.
std::string Removal(int aRegion)
{
    return "Fetch " + std::to_string(10 * aRegion + 2);
}

// The record of the engine being asked to delete the files of a fetched update package,
// "DeleteFetched 11" for region 1.
std::string DeleteUpdate(int aRegion)
{
    return "DeleteFetched " + std::to_string(10 * aRegion + 1);
}

std::string DeleteRemoval(int aRegion)
{
    return "DeleteFetched " + std::to_string(10 * aRegion + 2);
}

// Holds a scheduler wired to a recording client and a recording engine. The order of the members
// matters: the scheduler is constructed with the client, so the client must be declared before it,
// and as destruction runs backwards the scheduler is also released first.
struct TScheduler
{
    // The engine is handed over after construction. Without this call the scheduler would ignore
    // the wishes, as WishesWithoutAnEngineAreIgnored shows.
    TScheduler() { scheduler->SetChartfixEngine(engine); }
    // Shutdown makes the scheduler drop its requests and its hold on the engine. The pointer is
    // tested because ShutdownDropsEverythingAndLetsGoOfTheEngine resets it before the fixture
    // ends.
    ~TScheduler()
    {
        if (scheduler)
            scheduler->Shutdown();
    }

    // Completes the last job the engine made with that record.
    void Complete(const std::string& aCall, TError aError = EErrorNone)
    {
        // HandleOf gives -1 if there is no such job, and it still finds jobs whose records
        // TakeCalls has removed. As the last match counts, "Trim" means the trim job started most
        // recently.
        const int32_t handle = engine->HandleOf(aCall);
        // A failed ASSERT leaves only this helper, so the test itself goes on after it.
        ASSERT_NE(handle, -1) << aCall;
        // The completion is delivered on the test's own thread, so the reports and the start of
        // the next request can be checked as soon as this returns.
        scheduler->OnCompleted(FakeJob(handle, aError));
    }
    // Taking the reports empties the record, so each check sees just what was reported since the
    // one before.
    Calls Reports() { return client.TakeCalls(); }

    RecordingChartfixObserver client;
    boost::shared_ptr<FakeChartfix> engine = boost::make_shared<FakeChartfix>();
    boost::shared_ptr<CChartfixScheduler> scheduler = boost::make_shared<CChartfixScheduler>(client);
};

} // namespace

// A request stays in the queue until its fetch and its trim have both ended, and only then is it
// reported. The report holds the region, the task type (0 for an update) and the package id, here
// 1, 0 and 11.
TEST(Scheduler, UpdateOnAnEmptyQueueStartsAtOnce)
{
    TScheduler s;
    EXPECT_TRUE(s.scheduler->IsEmpty());
    s.scheduler->UpdateMap(Package(1));
    EXPECT_EQ(s.engine->Calls(), (Calls{Update(1), "Trim"})) << "the fetch, then the trim, before it returns";
    EXPECT_FALSE(s.scheduler->IsEmpty());
    s.Complete(Update(1));
    EXPECT_FALSE(s.scheduler->IsEmpty()) << "the trim job still runs";
    EXPECT_TRUE(s.Reports().empty());
    s.Complete("Trim");
    EXPECT_TRUE(s.scheduler->IsEmpty());
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 1 0 11"}));
}

// Three regions are wished for while the first one runs. Each waiting request starts inside the
// completion that ends the one before it, so no further call from outside is needed.
TEST(Scheduler, OneRequestRunsAtATime)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    s.scheduler->UpdateMap(Package(3));
    // This package equals the waiting one in every field, so it takes that one's place, and region
    // 3 is fetched and reported once.
    s.scheduler->UpdateMap(Package(3));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(1), "Trim"})) << "the others wait";
    s.Complete(Update(1));
    // This ends the trim job of region 1. The same line further down ends those of regions 2 and
    // 3, because each new request has by then started a trim of its own.
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 1 0 11"}));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(2), "Trim"})) << "added in the same completion";
    s.Complete(Update(2));
    s.Complete("Trim");
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(3), "Trim"}));
    s.Complete(Update(3));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 2 0 21", "OnScheduledTaskFinished 3 0 31"}))
        << "the second wish for region 3 replaced the first";
    EXPECT_TRUE(s.engine->TakeCalls().empty());
    EXPECT_TRUE(s.scheduler->IsEmpty());
}

// Unlike a waiting request, a running one is not taken out by an equal wish. It runs to its end
// without a report, then the newer one fetches the same package again and makes the only report.
TEST(Scheduler, ANewWishForTheRunningPackageWaitsAndReplacesItsReport)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(1));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(1), "Trim"}));
    s.Complete(Update(1));
    s.Complete("Trim");
    EXPECT_TRUE(s.Reports().empty()) << "the running request leaves without a report";
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(1), "Trim"}));
    s.Complete(Update(1));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 1 0 11"}));
}

TEST(Scheduler, RequestKinds)
{
    // One row for each shape of a delete or restore wish: the calls the wish must cause at once,
    // the jobs whose completion ends the request, and the single report that follows.
    struct Case
    {
        const char* name;
        std::function<void(CChartfixScheduler&)> wish;
        Calls jobs;
        // The jobs completed, in order, with no error.
        Calls completions;
        const char* report;
    };
    // The type in the reports is 2 for a delete and 3 for a restore. Only a fetched removal
    // package adds an id, 12 here; deletions of fetched files add none. In the fourth row the
    // completions leave out DeleteUpdate(1), since the request ends without waiting for it.
    const Case cases[] = {
        {"delete with a fetched update and a removal package",
         [](CChartfixScheduler& aScheduler) { aScheduler.DeleteMap(Package(1, true, true), true); },
         {DeleteUpdate(1), Removal(1), "Trim"},
         {DeleteUpdate(1), Removal(1), "Trim"},
         "OnScheduledTaskFinished 1 2 12"},
        {"delete keeping the fetched update",
         [](CChartfixScheduler& aScheduler) { aScheduler.DeleteMap(Package(1, true, true), false); },
         {Removal(1), "Trim"},
         {Removal(1), "Trim"},
         "OnScheduledTaskFinished 1 2 12"},
        {"delete of a package without a removal package",
         [](CChartfixScheduler& aScheduler) { aScheduler.DeleteMap(Package(1, true, false), true); },
         {DeleteUpdate(1), "Trim"},
         {DeleteUpdate(1), "Trim"},
         "OnScheduledTaskFinished 1 2"},
        {"restore with both candidates: the second deletion is the one recorded",
         [](CChartfixScheduler& aScheduler) { aScheduler.RestoreMap(Package(1, true, true)); },
         {DeleteUpdate(1), DeleteRemoval(1), "Trim"},
         {DeleteRemoval(1), "Trim"},
         "OnScheduledTaskFinished 1 3"},
        {"restore without candidates",
         [](CChartfixScheduler& aScheduler) { aScheduler.RestoreMap(Package(1, false, false)); },
         {"Trim"},
         {"Trim"},
         "OnScheduledTaskFinished 1 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger for each row keeps the messages of one row from satisfying the log check of
        // the next.
        ScopedRecordingLogger logger;
        TScheduler s;
        c.wish(*s.scheduler);
        EXPECT_EQ(s.engine->Calls(), c.jobs);
        // The queue must be occupied before each listed completion and empty after the last one,
        // which shows that the request waits for exactly these jobs.
        for (const auto& completion : c.completions) {
            EXPECT_FALSE(s.scheduler->IsEmpty());
            s.Complete(completion);
        }
        EXPECT_TRUE(s.scheduler->IsEmpty());
        EXPECT_EQ(s.Reports(), (Calls{c.report}));
        // Only the row that deletes but keeps the fetched update has Removal(1) as its first job,
        // so the message is expected there and must be absent in the other four.
        EXPECT_EQ(logger->Contains("I Not deleting fetched update packages"), c.jobs.front() == Removal(1));
    }
}

// The error of the fetch decides the result. The trim fails as well, with EErrorUnexpected, yet
// the report carries EErrorNoNetworkConnection.
TEST(Scheduler, FailuresOfTheFetchFailTheRequest)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.Complete(Update(1), EErrorNoNetworkConnection);
    s.Complete("Trim", EErrorUnexpected);
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorNoNetworkConnection 0"}));

    // The same scheduler is used again, which also shows that a failed request leaves the queue
    // free for the next.
    s.scheduler->RestoreMap(Package(2, true, false));
    s.Complete(DeleteUpdate(2), EErrorMapAccess);
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 2 3"})) << "a failed deletion does not count";
}

// Three progress calls arrive: 40 for the fetch, 50 for the trim and 60 for a handle that belongs
// to no job of the request. Just the 40 reaches the client.
TEST(Scheduler, OnlyTheUpdateFetchReportsProgress)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->OnProgress(FakeJob(s.engine->HandleOf(Update(1)), EErrorNone, 40));
    s.scheduler->OnProgress(FakeJob(s.engine->HandleOf("Trim"), EErrorNone, 50));
    s.scheduler->OnProgress(FakeJob(4711, EErrorNone, 60));
    EXPECT_EQ(s.Reports(), (Calls{"OnTaskProgress 1 40"}));
}

TEST(Scheduler, CompletionsNoRequestKnowsChangeNothing)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    // The handle belongs to neither job of the running request, so the completion must not end it,
    // report it or start anything.
    s.scheduler->OnCompleted(FakeJob(4711));
    EXPECT_EQ(s.engine->Calls(), (Calls{Update(1), "Trim"}));
    EXPECT_TRUE(s.Reports().empty());
    EXPECT_FALSE(s.scheduler->IsEmpty());
}

// CancelUpdate returns true for a package that is not queued as well as for one it removes. A
// waiting request has no jobs yet, so dropping it asks nothing of the engine.
TEST(Scheduler, CancelOfAWaitingRequestDropsIt)
{
    TScheduler s;
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(2))) << "nothing to cancel";
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(2)));
    s.Complete(Update(1));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 1 0 11"}));
    EXPECT_TRUE(s.scheduler->IsEmpty()) << "region 2's request is gone without a report";
    EXPECT_EQ(s.engine->Calls(), (Calls{Update(1), "Trim"}));
}

// Cancelling a running fetch takes two steps. The engine is first asked to cancel the job, and
// only when that job completes are its files deleted. The request stays in the queue until the
// deletion and the trim have ended.
TEST(Scheduler, CancelOfARunningFetch)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.engine->TakeCalls();
    // The record of a cancel holds the job's handle rather than the package id, so the handle is
    // looked up for the expected text.
    const int32_t fetch = s.engine->HandleOf(Update(1));
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1)));
    // Each cancel also starts a new trim, whose record replaces the one before. That is why
    // completing only the last trim is enough at the end, though three were started.
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{"Cancel " + std::to_string(fetch), "Trim"}));
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1))) << "asked again before the fetch completed";
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{"Cancel " + std::to_string(fetch), "Trim"}));

    s.Complete(Update(1), EErrorJobCancelled);
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{DeleteUpdate(1)})) << "what it fetched goes";
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1))) << "marked for cancellation: nothing more";
    EXPECT_TRUE(s.engine->TakeCalls().empty());
    // The deletion and the trim both succeed, but the request keeps the error its fetch ended
    // with.
    s.Complete(DeleteUpdate(1));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorJobCancelled 0"}));
    EXPECT_TRUE(s.scheduler->IsEmpty());
}

// The download was complete when the user cancelled: it is deleted, so the request did not finish.
TEST(Scheduler, CancelOfACompletedFetchIsReportedCancelled)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.Complete(Update(1));
    s.engine->TakeCalls();
    // No fetch is left to stop, so no "Cancel" is expected: the deletion starts at once, together
    // with a new trim.
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1)));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{DeleteUpdate(1), "Trim"}));
    // The trim ends before the deletion here, the reverse of the test above. The order makes no
    // difference, as the request waits for both.
    s.Complete("Trim");
    s.Complete(DeleteUpdate(1));
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorJobCancelled 0"}));
}

// The cancel reached the engine as the fetch was completing: the fetch succeeded all the same.
TEST(Scheduler, AFetchThatCompletesAfterTheCancelIsDeleted)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1)));
    s.engine->TakeCalls();
    // The fetch ends without an error, but the request remembers the cancel and deletes the files.
    // The trim was already restarted by CancelUpdate, so the deletion is the only new call.
    s.Complete(Update(1));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{DeleteUpdate(1)}));
    s.Complete(DeleteUpdate(1));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorJobCancelled 0"}));
}

// The flags must match those given to DeleteMap, because packages are compared in every field; a
// different package would count as nothing to cancel and return true.
TEST(Scheduler, DeleteAndRestoreAreNotCancelled)
{
    TScheduler s;
    s.scheduler->DeleteMap(Package(1, true, true), true);
    s.engine->TakeCalls();
    EXPECT_FALSE(s.scheduler->CancelUpdate(Package(1, true, true)));
    EXPECT_TRUE(s.engine->TakeCalls().empty());
}

// A delete request's fetch is of the removal package: when it ends cancelled, the removal
// package's files go, not the update package's.
TEST(Scheduler, ACancelledRemovalFetchDeletesTheRemovalPackage)
{
    TScheduler s;
    // With false the fetched update is kept, so the removal fetch and the trim are the only jobs.
    s.scheduler->DeleteMap(Package(1, true, true), false);
    s.engine->TakeCalls();
    s.Complete(Removal(1), EErrorJobCancelled);
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{DeleteRemoval(1)}));

    // Shutdown drops the unfinished request for region 1 without a report, so the last check sees
    // region 2 alone. It also lets go of the engine, which must be set again before the next wish.
    s.scheduler->Shutdown();
    s.scheduler->SetChartfixEngine(s.engine);
    s.scheduler->DeleteMap(Package(2, false, true), true);
    s.engine->TakeCalls();
    s.Complete(Removal(2), EErrorJobCancelled);
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{DeleteRemoval(2)})) << "a package without an update package";
    s.Complete(DeleteRemoval(2));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 2 EErrorJobCancelled 2"}));
}

// The missing update package is noticed when the wish is made, so the failure is reported at once
// and no job starts, not even a trim.
TEST(Scheduler, AnUpdateWithoutAnUpdatePackageIsReportedAndDropped)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1, false, true));
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorUpdateNotFound 0"}));
    EXPECT_TRUE(s.engine->Calls().empty());
    EXPECT_TRUE(s.scheduler->IsEmpty());

    s.scheduler->UpdateMap(Package(2));
    // This wish arrives while region 2 runs. Its failure does not wait for its turn, and the
    // running request goes on undisturbed.
    s.scheduler->UpdateMap(Package(3, false, false));
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 3 EErrorUpdateNotFound 0"}));
    s.Complete(Update(2));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFinished 2 0 21"}));
    EXPECT_TRUE(s.scheduler->IsEmpty());
}

// The engine refuses a job while a completion is handled or the next request starts: the request
// leaves the queue, its jobs are cancelled, it is reported failed, and the next one starts.
TEST(Scheduler, FailuresInsideTheBookkeepingStillEmptyTheQueue)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    s.scheduler->UpdateMap(Package(3));
    s.engine->TakeCalls();
    // The handle is read now because region 2 will start its own trim during the completion below,
    // and "Trim" would then name that job.
    const int32_t trim = s.engine->HandleOf("Trim");
    s.engine->FailOn("DeleteFetched");
    // A cancelled fetch makes the scheduler ask for the deletion, which the engine refuses. The
    // report therefore carries EErrorUnexpected in place of the cancellation, and the trim of
    // region 1 is cancelled before region 2 starts.
    s.Complete(Update(1), EErrorJobCancelled);
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorUnexpected 0"}));
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{"Cancel " + std::to_string(trim), Update(2), "Trim"}));

    // This refusal strikes while region 3 is being started, inside the completion that ends region
    // 2. Both reports come out of that one completion, the finished request first.
    s.engine->FailOn(Update(3));
    s.Complete(Update(2));
    s.Complete("Trim");
    EXPECT_EQ(s.Reports(),
              (Calls{"OnScheduledTaskFinished 2 0 21", "OnScheduledTaskFailed 3 EErrorUnexpected 0"}));
    EXPECT_TRUE(s.scheduler->IsEmpty());
    EXPECT_TRUE(s.engine->TakeCalls().empty());

    // The fetch is started before the trim, so when the trim is refused there is already a fetch
    // job to cancel.
    s.engine->FailOn("Trim");
    s.scheduler->UpdateMap(Package(4));
    EXPECT_EQ(s.engine->TakeCalls(),
              (Calls{Update(4), "Cancel " + std::to_string(s.engine->HandleOf(Update(4)))}))
        << "a request that could not start has its jobs cancelled";
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 4 EErrorUnexpected 0"}));
    EXPECT_TRUE(s.scheduler->IsEmpty());
}

// The caller still gets true although the engine refused: the request leaves the queue as failed
// and the next one starts within the same call.
TEST(Scheduler, ACancelTheEngineRefusesDropsTheRequest)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    s.engine->TakeCalls();
    s.engine->FailOn("Cancel");
    EXPECT_TRUE(s.scheduler->CancelUpdate(Package(1)));
    EXPECT_EQ(s.Reports(), (Calls{"OnScheduledTaskFailed 1 EErrorUnexpected 0"}));
    EXPECT_EQ(s.engine->TakeCalls()[0].substr(0, 6), "Cancel");
    EXPECT_EQ(s.engine->HandleOf(Update(2)) != -1, true) << "the next request started";
}

// The question is asked from a second thread, since a lock that its owner may take again would let
// the reporting thread through and hide that it is held.
TEST(Scheduler, ReportsAreMadeOutsideTheLock)
{
    // A client that asks the scheduler something from another thread while it handles a report.
    class CAskingClient : public RecordingChartfixObserver
    {
    public:
        void OnScheduledTaskFinished(const TInstalledPackage& aPackage, std::vector<int32_t> aIds,
                                     TaskType aType) override
        {
            // The future returned by std::async waits for its thread when it is destroyed. If the
            // report were made under the lock, the handler could not return and the test would
            // hang instead of failing.
            auto answer = std::async(std::launch::async, [this] { return scheduler->IsEmpty(); });
            answered = answer.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
            RecordingChartfixObserver::OnScheduledTaskFinished(aPackage, aIds, aType);
        }
        CChartfixScheduler* scheduler = nullptr;
        bool answered = false;
    };
    // The client is declared before the scheduler, so it outlives the scheduler that reports to
    // it. It learns the scheduler's address afterwards, as each needs the other.
    CAskingClient client;
    auto engine = boost::make_shared<FakeChartfix>();
    auto scheduler = boost::make_shared<CChartfixScheduler>(client);
    client.scheduler = scheduler.get();
    scheduler->SetChartfixEngine(engine);
    scheduler->UpdateMap(Package(1));
    scheduler->OnCompleted(FakeJob(engine->HandleOf(Update(1))));
    scheduler->OnCompleted(FakeJob(engine->HandleOf("Trim")));
    EXPECT_TRUE(client.answered);
    scheduler->Shutdown();
}

// The second completion ends the request and so triggers the report that throws. The exception
// must not reach the caller, its text must be logged, and region 2 must start all the same.
TEST(Scheduler, AClientThatThrowsDoesNotStopTheScheduler)
{
    class CThrowingClient : public RecordingChartfixObserver
    {
    public:
        void OnScheduledTaskFinished(const TInstalledPackage&, std::vector<int32_t>, TaskType) override
        {
            throw std::runtime_error("client failure");
        }
    };
    ScopedRecordingLogger logger;
    CThrowingClient client;
    auto engine = boost::make_shared<FakeChartfix>();
    auto scheduler = boost::make_shared<CChartfixScheduler>(client);
    scheduler->SetChartfixEngine(engine);
    scheduler->UpdateMap(Package(1));
    scheduler->UpdateMap(Package(2));
    EXPECT_NO_THROW(scheduler->OnCompleted(FakeJob(engine->HandleOf(Update(1)))));
    EXPECT_NO_THROW(scheduler->OnCompleted(FakeJob(engine->HandleOf("Trim"))));
    EXPECT_NE(engine->HandleOf(Update(2)), -1);
    EXPECT_TRUE(logger->Contains("client failure"));
    scheduler->Shutdown();
}

TEST(Scheduler, ShutdownDropsEverythingAndLetsGoOfTheEngine)
{
    TScheduler s;
    // The four wishes fill each place a request can be in: regions 1 and 2 move from the queue to
    // the stash together with region 3, and region 4 then runs. Shutdown has to clear all of them.
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    s.scheduler->CreateQueueStash(Package(3), ETaskUpdate);
    s.scheduler->UpdateMap(Package(4));
    const auto calls = s.engine->TakeCalls();
    ASSERT_EQ(calls.back(), "Trim");
    // Weak pointers observe the objects without keeping them alive, so expired() tells whether
    // anything other than the fixture still holds them.
    const boost::weak_ptr<FakeChartfix> engine = s.engine;
    const boost::weak_ptr<CChartfixScheduler> scheduler = s.scheduler;

    s.scheduler->Shutdown();
    EXPECT_TRUE(s.scheduler->IsEmpty());
    s.Complete(Update(4));
    s.Complete("Trim");
    s.scheduler->UpdateMap(Package(5));
    s.scheduler->RetryAllStashedMapRequests();
    EXPECT_TRUE(s.Reports().empty()) << "later completions and wishes are ignored";
    // The record was emptied before Shutdown, so this also shows that Shutdown itself asks nothing
    // of the engine, not even to cancel the running jobs.
    EXPECT_TRUE(s.engine->Calls().empty());
    s.engine.reset();
    EXPECT_TRUE(engine.expired()) << "neither the scheduler nor a request holds the engine";
    s.scheduler.reset();
    EXPECT_TRUE(scheduler.expired()) << "no request holds the scheduler";
}

// CreateQueueStash puts the given package first, followed by the queued ones from newest to
// oldest, and empties the queue. A retry queues the requests in that order, so region 2 now runs
// before region 1.
TEST(Scheduler, Stash)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    s.scheduler->UpdateMap(Package(2));
    const auto stashed = s.scheduler->CreateQueueStash(Package(9), ETaskCancel);
    ASSERT_EQ(stashed.size(), 3u);
    EXPECT_EQ(stashed[0].regionId, 9);
    EXPECT_EQ(stashed[1].regionId, 2);
    EXPECT_EQ(stashed[2].regionId, 1);
    EXPECT_TRUE(s.scheduler->IsEmpty());
    s.engine->TakeCalls();
    s.Complete(Update(1));
    s.Complete("Trim");
    EXPECT_TRUE(s.Reports().empty()) << "the stashed request's jobs no longer count";

    s.scheduler->RetryAllStashedMapRequests();
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(2), "Trim"})) << "region 2 first, region 1 waits";
    s.Complete(Update(2));
    s.Complete("Trim");
    EXPECT_EQ(s.engine->TakeCalls(), (Calls{Update(1), "Trim"}));
    s.scheduler->RetryAllStashedMapRequests();
    EXPECT_TRUE(s.engine->TakeCalls().empty()) << "the stash was emptied";

    // The stash now holds region 9 and the running request of region 1, and the queue is empty. A
    // retry would start one of them at once, so the empty record shows that the stash was cleared.
    s.scheduler->CreateQueueStash(Package(9), ETaskUpdate);
    s.scheduler->CancelAllStashedMapRequests();
    s.scheduler->RetryAllStashedMapRequests();
    EXPECT_TRUE(s.engine->TakeCalls().empty());
}

// The copy is made while region 1 runs, and the completions go to the original. The copy becomes
// empty with it, so it refers to the same queue and not to a snapshot.
TEST(Scheduler, CopiesShareTheQueue)
{
    TScheduler s;
    s.scheduler->UpdateMap(Package(1));
    const CChartfixScheduler copy(*s.scheduler);
    EXPECT_FALSE(copy.IsEmpty());
    s.Complete(Update(1));
    s.Complete("Trim");
    EXPECT_TRUE(copy.IsEmpty());
}

// The wish is not kept for a later engine and not reported to the client; the log entry is its
// only trace.
TEST(Scheduler, WishesWithoutAnEngineAreIgnored)
{
    ScopedRecordingLogger logger;
    RecordingChartfixObserver client;
    auto scheduler = boost::make_shared<CChartfixScheduler>(client);
    scheduler->UpdateMap(Package(1));
    EXPECT_TRUE(scheduler->IsEmpty());
    EXPECT_TRUE(client.Calls().empty());
    EXPECT_TRUE(logger->Contains("E CChartfixScheduler: there is no engine; the request is ignored"));
}

TEST(SchedulerQueue, SamePackageMeansEveryField)
{
    CChartfixQueue queue;
    auto engine = boost::make_shared<FakeChartfix>();
    // The requests are only built and queued here, never started, so the engine takes no part.
    const auto request = [&](const TInstalledPackage& aPackage) {
        return boost::make_shared<CChartfixRequest>(engine, ETaskUpdate, aPackage, nullptr);
    };
    TInstalledPackage other = Package(1);
    other.updatePackages[0].sizeInBytes = 999;
    TInstalledPackage otherAction = Package(1);
    otherAction.updateAction.operation = EOperationUpdate;
    queue.Add(request(Package(1)));
    queue.Add(request(other));
    queue.Add(request(otherAction));
    EXPECT_EQ(queue.Size(), 3u) << "a record that changed in any field is another package";
    // The oldest entry equals this one and is removed, and the new one goes to the end. The order
    // is then other, otherAction, Package(1), so index 2 must show the undefined operation and no
    // longer EOperationUpdate.
    queue.Add(request(Package(1)));
    EXPECT_EQ(queue.Size(), 3u) << "the older waiting wish for the same package went";
    EXPECT_EQ(queue.At(2)->Package().updateAction.operation, EOperationUndefined);
    EXPECT_THROW(queue.At(3), std::out_of_range);
}

// A task keeps the handles of its jobs and the results that arrive for them. A new task has none
// and counts as finished.
TEST(SchedulerTask, Records)
{
    auto engine = boost::make_shared<FakeChartfix>();
    CChartfixTask task(Package(1, true, true), engine, nullptr);
    EXPECT_TRUE(task.IsFinished());
    EXPECT_TRUE(task.HasNoJobs());
    EXPECT_FALSE(task.IsInProgress());
    // Handle 5 stands for the fetch of package 11. The trim belongs to no package, so its record
    // has the package id -1.
    task.SetUpdateJob(5, 11);
    task.SetTrimJob(6);
    EXPECT_TRUE(task.IsInProgress());
    EXPECT_TRUE(task.HasJob(6));
    EXPECT_TRUE(task.IsUpdateJob(5));
    EXPECT_FALSE(task.IsUpdateJob(6));
    EXPECT_EQ(task.TrimJob()->packageId, -1);
    task.OnJobFinished(5, EErrorNone);
    // Handle 7 takes the place of 6 in the trim record. The completion of 6 then matches nothing,
    // and 7 remains as the only unfinished job.
    task.SetTrimJob(7);
    task.OnJobFinished(6, EErrorNone);
    EXPECT_FALSE(task.IsFinished()) << "the replaced trim record no longer matches";
    EXPECT_EQ(task.GetUnfinishedJobs(), (std::vector<int32_t>{7}));
    task.OnJobFinished(7, EErrorMapAccess);
    EXPECT_TRUE(task.IsFinished());
    EXPECT_EQ(task.GetErrorCode(), EErrorNone) << "errors of trim jobs do not count";
    EXPECT_FALSE(task.IsMarkedForCancellation());
    EXPECT_EQ(engine->Calls(), Calls{}) << "records alone ask nothing of the engine";
}
