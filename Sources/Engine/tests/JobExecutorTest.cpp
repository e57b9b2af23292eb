// The executor: passes, the execution thread, announcements, cancellation, the quota check, the
// isolation of installations, stopping, and a random-cancel stress run.
#include "AllowAllStrategy.h"
#include "Pump.h"
#include "RecordingChartfixObserver.h"
#include "RecordingJobObserver.h"
#include "RecordingLogger.h"
#include "ScriptedJob.h"

#include "execution/CIsolatedExecutionStrategy.h"
#include "execution/CQuotaCheckerStrategy.h"

#include "TempDir.h"

#include <Chartfix/CJobExecutor.h>
#include <Chartfix/CJobObserver.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <limits>
#include <random>
#include <thread>

using namespace NChartfix;
using ChartfixTest::PumpUntil;
using ChartfixTest::PumpUntilIdle;
using ChartfixTest::RecordingJobObserver;
using ChartfixTest::ScopedRecordingLogger;
using ChartfixTest::ScriptedJob;
using EAct = ScriptedJob::EAct;

namespace {

// Both pointers are shared, so a test can still read the job's state and the recorded notices
// after the executor has dropped the finished job.
struct TJobWithObserver
{
    boost::shared_ptr<ScriptedJob> job;
    boost::shared_ptr<RecordingJobObserver> observer;
};

// The observer is attached before the job is handed over, because AddNewJob delivers the "Added"
// notice before it returns; attached afterwards, it would miss that line.
TJobWithObserver Add(CJobExecutor& aExecutor, ScriptedJob::TScript aScript = ScriptedJob::TScript())
{
    TJobWithObserver added{boost::make_shared<ScriptedJob>(std::move(aScript)),
                           boost::make_shared<RecordingJobObserver>()};
    added.job->AttachObserver(added.observer);
    aExecutor.AddNewJob(added.job);
    return added;
}

ScriptedJob::TScript OfType(TJobType aType)
{
    ScriptedJob::TScript script;
    script.jobType = aType;
    return script;
}

// The job stays inside DoExecute until the test calls Release or cancels it, so a test can look at
// the executor while its thread is busy. Without one of the two, pumping until idle cannot
// succeed.
ScriptedJob::TScript Holding(boost::optional<TJobType> aType = boost::none)
{
    ScriptedJob::TScript script;
    script.jobType = aType;
    script.doExecute = EAct::EHold;
    return script;
}

} // namespace

TEST(JobExecutor, OneStepPerPassWithTheExecutionStepOnItsThread)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    // Waits for the execution thread to come up before any job exists, so that the passes counted
    // below are not affected by its start. A running executor without jobs still counts as idle.
    EXPECT_TRUE(PumpUntil(executor, [&executor] { return executor.AreRunning(); }));
    EXPECT_TRUE(executor.IsIdle());
    ScriptedJob::TScript script;
    script.progress = {40};
    script.doExecute = EAct::EHold;
    const TJobWithObserver added = Add(executor, script);
    ScriptedJob& job = *added.job;
    const std::string h = std::to_string(job.GetJobHandle());
    ASSERT_EQ(added.observer->Lines(), std::vector<std::string>{"Added " + h + " EErrorNone"})
        << "announced on the adding thread before AddNewJob returns";
    EXPECT_EQ(executor.GetNumberOfPendingJobs(), 1);

    // The first pass only prepares the job, on the calling thread.
    executor.ExecutePendingJobs();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStatePrepared);
    // The second pass hands the job to the execution thread and returns without waiting for
    // DoExecute. The test can therefore block in the wait below without pumping.
    executor.ExecutePendingJobs();
    EXPECT_TRUE(job.IsMultithreadedExecutionTriggered());
    ASSERT_TRUE(job.WaitUntilHolding());
    // Progress reaches the observer through a pass. The second pass has nothing new to tell, so
    // the value 40 must appear once and not twice.
    executor.ExecutePendingJobs();
    executor.ExecutePendingJobs();
    EXPECT_EQ(added.observer->Count("Progress " + h + " 40"), 1);
    job.Release();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(job.GetJobState(), EJobStateSucceeded);

    const auto self = std::this_thread::get_id();
    EXPECT_EQ(job.ThreadOf("Prepare"), self);
    EXPECT_EQ(job.ThreadOf("Finalize"), self);
    EXPECT_NE(job.ThreadOf("DoExecute"), self);
    // A default thread id belongs to no thread and would also differ from the pumping thread, so
    // this second check is what shows that a real thread ran the step.
    EXPECT_NE(job.ThreadOf("DoExecute"), std::thread::id());
    for (const auto& notice : added.observer->Notices())
        EXPECT_EQ(notice.thread, self) << notice.line;
    EXPECT_EQ(added.observer->Count("Completed " + h + " 2 EErrorNone"), 1);
    EXPECT_EQ(executor.GetNumberOfPendingJobs(), 0);
    EXPECT_FALSE(executor.CancelJob(job.GetJobHandle(), EErrorNone)) << "a removed job is not pending";
}

// A job is announced (strategy and observers) before any pass can see it: a pass made from inside
// the added notice does not step it.
TEST(JobExecutor, AddedJobIsInvisibleUntilAnnounced)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    auto job = boost::make_shared<ScriptedJob>();
    auto observer = boost::make_shared<RecordingJobObserver>();
    // Starts at -1 so that a hook that never ran cannot be mistaken for one that saw zero pending
    // jobs.
    int pendingWhenAnnounced = -1;
    // The hook runs inside AddNewJob, on this thread, so the pass it makes is nested in the call
    // that is still adding the job.
    observer->SetHook([&](const std::string& aLine, const IJob&) {
        if (aLine.rfind("Added", 0) == 0) {
            executor.ExecutePendingJobs();
            pendingWhenAnnounced = executor.GetNumberOfPendingJobs();
        }
    });
    job->AttachObserver(observer);
    executor.AddNewJob(job);
    EXPECT_EQ(pendingWhenAnnounced, 0);
    EXPECT_EQ(job->GetExecutionState(), IExecutableJob::EExecutionStateInitial);
    EXPECT_EQ(job->Count("Prepare"), 0);
    // Once AddNewJob has returned the job counts as pending, and ordinary passes take it to
    // completion.
    EXPECT_EQ(executor.GetNumberOfPendingJobs(), 1);
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(observer->Lines().front().rfind("Added", 0), 0u);
}

// A pass must notice jobs appended while it is under way and not work from a list fixed at its
// start. Here one call moves both jobs from initial to prepared, although the second did not exist
// when the call began.
TEST(JobExecutor, JobsAddedDuringAPassAreVisitedInIt)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    boost::shared_ptr<ScriptedJob> second;
    const TJobWithObserver first = Add(executor);
    first.observer->SetHook([&](const std::string& aLine, const IJob&) {
        // The check on second keeps the hook from creating more than one job. The new job has no
        // observer, so adding it does not call back into this hook.
        if (aLine.rfind("Started", 0) == 0 && !second) {
            second = boost::make_shared<ScriptedJob>();
            executor.AddNewJob(second);
        }
    });
    executor.ExecutePendingJobs();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetExecutionState(), IExecutableJob::EExecutionStatePrepared);
    ASSERT_TRUE(PumpUntilIdle(executor));
}

TEST(JobExecutor, CancelBeforePrepare)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver added = Add(executor);
    // CancelJob accepts the handle because the job is still pending, but it does not complete the
    // job itself; the next pass does. After that the same handle is refused.
    EXPECT_TRUE(executor.CancelJob(added.job->GetJobHandle(), EErrorNone));
    executor.ExecutePendingJobs();
    EXPECT_TRUE(executor.IsIdle()) << "completed and dropped in its first pass";
    EXPECT_EQ(added.job->GetJobState(), EJobStateCancelled);
    // The sum is zero only if none of the three steps ran: a job cancelled before its first step
    // has nothing to undo, so Finalize is skipped too.
    EXPECT_EQ(added.job->Count("Prepare") + added.job->Count("DoExecute") + added.job->Count("Finalize"), 0);
    EXPECT_FALSE(executor.CancelJob(added.job->GetJobHandle(), EErrorNone));
}

TEST(JobExecutor, CancelDuringDoExecute)
{
    ScopedRecordingLogger logger;
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver added = Add(executor, Holding());
    const int h = added.job->GetJobHandle();
    // Passes are needed to get this far, one to prepare the job and another to hand it over, so
    // the test pumps instead of just waiting.
    ASSERT_TRUE(PumpUntil(executor, [&] { return added.job->IsHolding(); }));
    // Nothing calls Release in this test: the cancel itself has to reach the running step and end
    // the hold. EErrorNone asks for a plain cancellation, which the job then reports as
    // EErrorJobCancelled.
    EXPECT_TRUE(executor.CancelJob(h, EErrorNone));
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(added.job->GetJobState(), EJobStateCancelled);
    // Finalize runs here, unlike for a job cancelled before Prepare, because the execution step
    // had already begun.
    EXPECT_EQ(added.job->Count("Finalize"), 1);
    EXPECT_EQ(added.observer->Count("Completed " + std::to_string(h) + " 4 EErrorJobCancelled"), 1);
    EXPECT_TRUE(logger->Contains("I Cancelling job with handle: " + std::to_string(h) + ", state 2, error 0"))
        << logger->Dump();
}

// The error given to CancelJob decides the outcome: a real error is kept and makes the job failed,
// while EErrorNone makes it cancelled.
TEST(JobExecutor, CancelWithAnError)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver added = Add(executor);
    // One pass leaves the job prepared but not yet handed over, so the cancel lands between the
    // two steps and DoExecute must never be entered.
    executor.ExecutePendingJobs();
    EXPECT_TRUE(executor.CancelJob(added.job->GetJobHandle(), EErrorNoStorageSpace));
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(added.job->GetError(), EErrorNoStorageSpace);
    EXPECT_EQ(added.job->GetJobState(), EJobStateFailed);
    EXPECT_EQ(added.job->Count("DoExecute"), 0);
}

TEST(JobExecutor, CancelAllJobs)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    // With no jobs this does nothing lasting: the job added next still runs up to its hold. In
    // this it differs from Shutdown, which also cancels jobs added later.
    executor.CancelAllJobs();
    const TJobWithObserver running = Add(executor, Holding());
    ASSERT_TRUE(PumpUntil(executor, [&] { return running.job->IsHolding(); }));
    // No pass is made between this line and the cancel, so one call has to cover both a job inside
    // DoExecute and one that has not taken its first step.
    const TJobWithObserver waiting = Add(executor);
    executor.CancelAllJobs();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(running.job->GetJobState(), EJobStateCancelled);
    EXPECT_EQ(waiting.job->GetJobState(), EJobStateCancelled);
}

// Shutting down cancels what is pending and whatever is added afterwards: a completing job's
// observer that asks for more work gets it cancelled.
TEST(JobExecutor, ShutdownCancelsLaterJobsToo)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver running = Add(executor, Holding());
    ASSERT_TRUE(PumpUntil(executor, [&] { return running.job->IsHolding(); }));
    // Declared before the hook that fills it and empty until then, so the later check on its job
    // also shows that the hook ran.
    TJobWithObserver later;
    // The hook fires from a pass made after Shutdown, when the cancelled job completes, so the new
    // job enters an executor that is already shutting down.
    running.observer->SetHook([&](const std::string& aLine, const IJob&) {
        if (aLine.compare(0, 9, "Completed") == 0)
            later = Add(executor);
    });
    executor.Shutdown();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(running.job->GetJobState(), EJobStateCancelled);
    ASSERT_TRUE(later.job);
    EXPECT_EQ(later.job->GetJobState(), EJobStateCancelled);
    EXPECT_EQ(later.job->Count("Prepare"), 0);
    EXPECT_EQ(later.observer->Count("Added"), 1) << "still announced";
}

TEST(JobExecutor, ErrorsInEachStepCompleteTheJobOnce)
{
    // Each script is built by a lambda called on the spot. The first three throw in Prepare,
    // DoExecute and Finalize in turn; the last sets an error in DoExecute without throwing, which
    // must fail the job just the same.
    for (const auto& script : {[] {
                                   ScriptedJob::TScript s;
                                   s.prepare = EAct::EThrow;
                                   return s;
                               }(),
                               [] {
                                   ScriptedJob::TScript s;
                                   s.doExecute = EAct::EThrow;
                                   return s;
                               }(),
                               [] {
                                   ScriptedJob::TScript s;
                                   s.finalize = EAct::EThrow;
                                   return s;
                               }(),
                               [] {
                                   ScriptedJob::TScript s;
                                   s.doExecute = EAct::ESetError;
                                   return s;
                               }()}) {
        ChartfixTest::AllowAllStrategy strategy;
        CJobExecutor executor(strategy, 1);
        const TJobWithObserver added = Add(executor, script);
        ASSERT_TRUE(PumpUntilIdle(executor)) << "the job completes; the executor does not hang";
        EXPECT_EQ(added.job->GetJobState(), EJobStateFailed);
        // An upper limit and not an exact count, since a job that fails early may skip Finalize.
        // It also means that a Finalize that throws is not tried again.
        EXPECT_LE(added.job->Count("Finalize"), 1);
        EXPECT_EQ(added.observer->Count("Completed "), 1);
    }
}

// The execution thread has accepted a job but not yet run it when an error arrives: no pass
// finalizes the job meanwhile; the thread skips DoExecute and a later pass finalizes it once.
TEST(JobExecutor, HandedOverJobIsNotFinalizedByAPass)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    ScriptedJob::TScript script;
    // Stops the execution thread after it has taken the job but before DoExecute, which holds open
    // a gap that would otherwise be too short to test.
    script.holdThread = true;
    const TJobWithObserver added = Add(executor, script);
    ScriptedJob& job = *added.job;
    ASSERT_TRUE(PumpUntil(executor, [&] { return job.IsThreadHolding(); }));
    // The error is set on the job directly and not through the executor, so the passes find it on
    // the job itself.
    job.Cancel(EErrorOutOfDiskSpaceQuota);
    // Each of these passes sees a prepared job with an error, which would normally be finalized.
    // The handover has to hold them back, or Finalize could run while the other thread still owns
    // the job.
    for (int i = 0; i < 5; ++i)
        executor.ExecutePendingJobs();
    EXPECT_EQ(job.Count("Finalize"), 0);
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStatePrepared);
    job.ReleaseThread();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(job.Count("DoExecute"), 0);
    EXPECT_EQ(job.Count("Finalize"), 1);
    EXPECT_EQ(job.ThreadOf("Finalize"), std::this_thread::get_id());
    EXPECT_EQ(job.GetError(), EErrorOutOfDiskSpaceQuota);
    EXPECT_EQ(added.observer->Count("Completed "), 1);
}

TEST(JobExecutor, OneExecutionStepAtATime)
{
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver first = Add(executor, Holding(EJobTypeFetch));
    const TJobWithObserver second = Add(executor, OfType(EJobTypeFetch));
    ASSERT_TRUE(PumpUntil(executor, [&] { return first.job->IsHolding(); }));
    // One pass is enough to prepare the second job. The others show that it goes no further:
    // preparing happens on the pumping thread and needs no free execution thread, but the handover
    // does.
    for (int i = 0; i < 5; ++i)
        executor.ExecutePendingJobs();
    EXPECT_EQ(second.job->GetExecutionState(), IExecutableJob::EExecutionStatePrepared)
        << "waits for the thread";
    EXPECT_FALSE(second.job->IsMultithreadedExecutionTriggered());
    first.job->Release();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(second.job->GetJobState(), EJobStateSucceeded);
}

// Passes come from one thread at a time: a pass asked for while another runs returns at once.
TEST(JobExecutor, SecondPumpingThreadIsTurnedAway)
{
    ScopedRecordingLogger logger;
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver added = Add(executor);
    // Both flags are atomic because two threads use them: inPass tells this thread that the other
    // is inside its pass, and leave lets that pass go on.
    std::atomic<bool> inPass{false};
    std::atomic<bool> leave{false};
    added.observer->SetHook([&](const std::string& aLine, const IJob&) {
        if (aLine.rfind("Started", 0) != 0)
            return;
        inPass = true;
        // Spinning inside the notice keeps the first pass open for as long as the test needs.
        while (!leave)
            std::this_thread::yield();
    });
    std::thread first([&executor] { executor.ExecutePendingJobs(); });
    while (!inPass)
        std::this_thread::yield();
    // Adding a job must work while another thread is in a pass. If it waited for that pass, the
    // test would hang, as leave is only set further down.
    const TJobWithObserver other = Add(executor);
    executor.ExecutePendingJobs();
    // Neither pass has stepped the new job: this thread's pass was turned away, and the other is
    // still stuck in the notice for the first job.
    EXPECT_EQ(other.job->GetExecutionState(), IExecutableJob::EExecutionStateInitial);
    EXPECT_TRUE(logger->Contains("W CJobExecutor::ExecutePendingJobs: another pass is running"));
    leave = true;
    first.join();
    ASSERT_TRUE(PumpUntilIdle(executor));
}

// Destroying the executor waits for a running execution step to return (after the job saw its
// cancel) instead of leaving the thread behind.
TEST(JobExecutor, StopJoinsTheExecutionThread)
{
    ChartfixTest::AllowAllStrategy strategy;
    // Held by pointer so that the test chooses the moment of destruction and can check the job
    // afterwards.
    auto executor = std::make_unique<CJobExecutor>(strategy, 1);
    const TJobWithObserver added = Add(*executor, Holding());
    ASSERT_TRUE(PumpUntil(*executor, [&] { return added.job->IsHolding(); }));
    std::atomic<bool> released{false};
    // The release has to come from another thread, because this one will be blocked in the
    // destructor.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The flag is set before the release, so if the destructor waited for the step to end by
        // this release, the flag is already true when it returns.
        released = true;
        added.job->Release();
    });
    executor.reset();
    EXPECT_TRUE(released) << "the destructor returned before the step had ended";
    // Executed and not finished: the step has returned, but no pass follows to finalize the job.
    EXPECT_EQ(added.job->GetExecutionState(), IExecutableJob::EExecutionStateExecuted);
    releaser.join();
}

// --- the quota check ------------------------------------------------------------------------------

TEST(QuotaChecker, RefusesJobsThatDoNotFit)
{
    TestSupport::TempDir folder;
    ChartfixTest::RecordingChartfixObserver client;
    // The second argument is a further strategy to consult; the stress test below passes one,
    // while here the quota check stands alone.
    CQuotaCheckerStrategy strategy(folder.path(), nullptr);
    CJobExecutor executor(strategy, 1);

    ScriptedJob::TScript huge = OfType(EJobTypeFetch);
    // The largest 64-bit value, so no real volume has room for it.
    huge.requiredBytes = std::numeric_limits<int64_t>::max();
    auto refused = boost::make_shared<ScriptedJob>(huge);
    // Passes the job's notices on to the client observer, so the test checks what a client sees.
    refused->AttachObserver(boost::make_shared<CJobObserver>(client));
    executor.AddNewJob(refused);
    const std::string h = std::to_string(refused->GetJobHandle());
    // The refusal is decided before the announcement, so the "JobAdded" call already carries the
    // quota error.
    EXPECT_EQ(client.Calls(), std::vector<std::string>{"JobAdded " + h + " EErrorOutOfDiskSpaceQuota"});
    executor.ExecutePendingJobs();
    EXPECT_TRUE(executor.IsIdle()) << "completed at its first step";
    EXPECT_EQ(refused->Count("Prepare") + refused->Count("DoExecute"), 0);
    EXPECT_EQ(client.Calls().back(), "JobFinished " + h + " 3 EErrorOutOfDiskSpaceQuota");

    // The small job is admitted after the huge one was refused, so a refused request no longer
    // counts against later jobs.
    ScriptedJob::TScript small = OfType(EJobTypeFetch);
    small.requiredBytes = 4096;
    const TJobWithObserver admitted = Add(executor, small);
    EXPECT_EQ(admitted.job->GetError(), EErrorNone);
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(admitted.job->GetJobState(), EJobStateSucceeded);
}

TEST(QuotaChecker, UnreadableFreeSpaceRefusesTheJob)
{
    ScopedRecordingLogger logger;
    TestSupport::TempDir folder;
    // The test does not create this path, so reading its free space fails. An unknown amount is
    // treated as too little, even for a job whose script names no size.
    CQuotaCheckerStrategy strategy(folder.file("pulled-stick"), nullptr);
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver added = Add(executor);
    EXPECT_EQ(added.job->GetError(), EErrorOutOfDiskSpaceQuota);
    EXPECT_TRUE(logger->Contains("I Error reading free space: ")) << logger->Dump();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(added.job->GetJobState(), EJobStateFailed);
}

// --- keeping installations apart ------------------------------------------------------------------

TEST(IsolatedStrategy, JobTypesFollowWhatTheJobReports)
{
    using S = CIsolatedExecutionStrategy;
    // A job that reports no type is classed as "other". The tests below call such jobs
    // catalog-type, and they are the ones kept apart from installations.
    const struct
    {
        boost::optional<TJobType> reported;
        S::TExecutableJobType expected;
    } cases[] = {{EJobTypeFetch, S::EExecutableJobTypeFetch},
                 {EJobTypeInstall, S::EExecutableJobTypeInstall},
                 {EJobTypeDeleteFetched, S::EExecutableJobTypeDeleteFetched},
                 {boost::none, S::EExecutableJobTypeOther}};
    for (const auto& c : cases) {
        ScriptedJob::TScript script;
        script.jobType = c.reported;
        EXPECT_EQ(S::GetExecutableJobType(boost::make_shared<ScriptedJob>(script)), c.expected);
    }
}

TEST(IsolatedStrategy, InstallationsRunOneAfterTheOtherInOrder)
{
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    // The first installation is held in DoExecute while the second waits behind it in the order of
    // adding.
    const TJobWithObserver first = Add(executor, Holding(EJobTypeInstall));
    const TJobWithObserver second = Add(executor, OfType(EJobTypeInstall));
    ASSERT_TRUE(PumpUntil(executor, [&] { return first.job->IsHolding(); }));
    // Both jobs are added while an installation is running. The fetch may be prepared at once,
    // while the untyped job may not even take its first step.
    const TJobWithObserver fetch = Add(executor, OfType(EJobTypeFetch));
    const TJobWithObserver catalog = Add(executor);
    for (int i = 0; i < 5; ++i)
        executor.ExecutePendingJobs();
    EXPECT_EQ(second.job->GetExecutionState(), IExecutableJob::EExecutionStateInitial);
    EXPECT_EQ(catalog.job->GetExecutionState(), IExecutableJob::EExecutionStateInitial)
        << "no catalog-type job while an installation runs";
    EXPECT_EQ(fetch.job->GetExecutionState(), IExecutableJob::EExecutionStatePrepared)
        << "a fetch is never held back, only by the busy thread";
    first.job->Release();
    // Waits until the second installation has left its initial state. The untyped job must not
    // slip into the gap between the two, though nothing is installing at that moment.
    ASSERT_TRUE(PumpUntil(executor, [&] { return second.job->GetExecutionState() > 0; }));
    EXPECT_EQ(catalog.job->GetExecutionState(), IExecutableJob::EExecutionStateInitial)
        << "after an installation, catalog-type jobs wait until no installation is queued";
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(catalog.job->GetJobState(), EJobStateSucceeded);
}

TEST(IsolatedStrategy, InstallationWaitsForRunningCatalogTypeJobs)
{
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    const TJobWithObserver catalog = Add(executor, Holding());
    ASSERT_TRUE(PumpUntil(executor, [&] { return catalog.job->IsHolding(); }));
    const TJobWithObserver install = Add(executor, OfType(EJobTypeInstall));
    // Added after the installation was queued and still allowed to start: a waiting installation
    // does not hold such jobs back, only one that has begun does.
    const TJobWithObserver other = Add(executor);
    for (int i = 0; i < 5; ++i)
        executor.ExecutePendingJobs();
    EXPECT_EQ(install.job->GetExecutionState(), IExecutableJob::EExecutionStateInitial);
    EXPECT_EQ(other.job->GetExecutionState(), IExecutableJob::EExecutionStatePrepared)
        << "catalog-type jobs run side by side while no installation has begun";
    // With the held job released, the remaining untyped job can finish too. Only when none of them
    // is running may the installation begin.
    catalog.job->Release();
    ASSERT_TRUE(PumpUntilIdle(executor));
    EXPECT_EQ(install.job->GetJobState(), EJobStateSucceeded);
}

// Calls the strategy without an executor, in the order added, asked, started, completed. The
// answers depend only on which installations are queued and what has been started but not
// completed.
TEST(IsolatedStrategy, DecisionsStepByStep)
{
    CIsolatedExecutionStrategy strategy;
    auto install1 = boost::make_shared<ScriptedJob>(OfType(EJobTypeInstall));
    auto install2 = boost::make_shared<ScriptedJob>(OfType(EJobTypeInstall));
    auto other = boost::make_shared<ScriptedJob>();
    auto fetch = boost::make_shared<ScriptedJob>(OfType(EJobTypeFetch));
    auto deletion = boost::make_shared<ScriptedJob>(OfType(EJobTypeDeleteFetched));
    strategy.OnJobAdded(install1);
    strategy.OnJobAdded(install2);
    strategy.OnJobAdded(other);
    // Asking changes nothing, so install1 and the untyped job may both be allowed here; the start
    // reported below is what decides between them.
    EXPECT_TRUE(strategy.CanExecuteJob(install1));
    EXPECT_FALSE(strategy.CanExecuteJob(install2)) << "only the head of the queue";
    EXPECT_TRUE(strategy.CanExecuteJob(other));
    strategy.OnExecutionStarted(install1);
    EXPECT_FALSE(strategy.CanExecuteJob(other));
    // Neither this fetch nor the deletion was announced to the strategy, and both are still
    // allowed during an installation.
    EXPECT_TRUE(strategy.CanExecuteJob(fetch));
    EXPECT_TRUE(strategy.CanExecuteJob(deletion));
    // Completion takes install1 off the queue and makes install2 its head. Untyped jobs stay
    // blocked until install2 has completed as well and the queue is empty.
    strategy.OnJobCompleted(install1);
    EXPECT_FALSE(strategy.CanExecuteJob(other)) << "an installation is still queued";
    EXPECT_TRUE(strategy.CanExecuteJob(install2));
    strategy.OnExecutionStarted(install2);
    strategy.OnJobCompleted(install2);
    EXPECT_TRUE(strategy.CanExecuteJob(other));
    strategy.OnExecutionStarted(other);
    auto install3 = boost::make_shared<ScriptedJob>(OfType(EJobTypeInstall));
    strategy.OnJobAdded(install3);
    EXPECT_FALSE(strategy.CanExecuteJob(install3)) << "a catalog-type job is running";
    strategy.OnJobCompleted(other);
    EXPECT_TRUE(strategy.CanExecuteJob(install3));
}

// --- many jobs, cancelled at random from other threads ----------------------------------------------

TEST(JobExecutorStress, RandomCancels)
{
    // Declared before the quota strategy that points to it, and both before the executor that uses
    // them. Locals are destroyed in reverse order, so each outlives its user.
    CIsolatedExecutionStrategy isolated;
    TestSupport::TempDir folder;
    CQuotaCheckerStrategy strategy(folder.path(), &isolated);
    CJobExecutor executor(strategy, 1);
    constexpr int kJobs = 300;
    // Sized in full beforehand, so the adding thread fills existing elements and the vector never
    // reallocates while the cancelling thread reads from it.
    std::vector<TJobWithObserver> jobs(kJobs);
    // The fixed seed gives the same scripts in each run; only the interleaving of the threads
    // varies.
    std::mt19937 random(20240501);
    const boost::optional<TJobType> types[] = {boost::none, EJobTypeFetch, EJobTypeInstall,
                                               EJobTypeDeleteFetched};
    std::vector<ScriptedJob::TScript> scripts;
    for (int i = 0; i < kJobs; ++i) {
        ScriptedJob::TScript script;
        script.jobType = types[random() % 4];
        script.duration = std::chrono::microseconds(random() % 300);
        script.progress = {static_cast<int32_t>(random() % 100)};
        // Values 0 to 2 put a fault into one of the three steps and 3 to 7 leave the script alone,
        // so about three jobs in eight fail by themselves.
        const int act = static_cast<int>(random() % 8);
        if (act == 0)
            script.doExecute = EAct::EThrow;
        else if (act == 1)
            script.finalize = EAct::EThrow;
        else if (act == 2)
            script.prepare = EAct::ESetError;
        scripts.push_back(script);
    }

    std::atomic<int> added{0};
    std::thread adder([&] {
        for (int i = 0; i < kJobs; ++i) {
            jobs[i] = {boost::make_shared<ScriptedJob>(scripts[i]),
                       boost::make_shared<RecordingJobObserver>()};
            jobs[i].job->AttachObserver(jobs[i].observer);
            executor.AddNewJob(jobs[i].job);
            // Published only after the entry is complete and added. A reader that sees 5 may use
            // indices 0 to 4 and finds finished entries there.
            added = i + 1;
            // A short pause after jobs 0, 16, 32 and so on spreads the adding out, so that it
            // overlaps with passes and cancels.
            if (i % 16 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::atomic<bool> stop{false};
    std::thread canceller([&] {
        std::mt19937 pick(7);
        while (!stop) {
            // Read once, so the value tested against zero is also the divisor below, even if more
            // jobs are added in between.
            const int count = added;
            if (count > 0) {
                const int index = static_cast<int>(pick() % count);
                // A job may already be gone; either answer is fine.
                executor.CancelJob(jobs[index].job->GetJobHandle(),
                                   pick() % 3 == 0 ? EErrorOutOfDiskSpaceQuota : EErrorNone);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    // A job that gets stuck then ends as a failed check instead of a test that never returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Idle alone is not enough, since the executor can run dry between two additions. The counter
    // is read first: once it shows 300, no further job can arrive, and idle then means that all
    // are done.
    while ((added < kJobs || !executor.IsIdle()) && std::chrono::steady_clock::now() < deadline)
        executor.ExecutePendingJobs();
    // Both threads are joined before the first assertion, because a failing ASSERT leaves the
    // function and destroying a joinable thread ends the program.
    stop = true;
    canceller.join();
    adder.join();
    ASSERT_TRUE(executor.IsIdle());

    const auto self = std::this_thread::get_id();
    for (const TJobWithObserver& entry : jobs) {
        const ScriptedJob& job = *entry.job;
        SCOPED_TRACE(job.GetJobHandle());
        EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateFinished);
        EXPECT_LE(job.Count("Finalize"), 1);
        EXPECT_LE(job.Count("DoExecute"), 1);
        // These three counts are exact even for a job cancelled before its first step: every job
        // is announced, started and completed once, whichever steps were skipped.
        EXPECT_EQ(entry.observer->Count("Added "), 1);
        EXPECT_EQ(entry.observer->Count("Started "), 1);
        EXPECT_EQ(entry.observer->Count("Completed "), 1);
        EXPECT_EQ(entry.observer->Lines().front().rfind("Added ", 0), 0u);
        EXPECT_EQ(entry.observer->Lines().back().rfind("Completed ", 0), 0u);
        const TJobState state = job.GetJobState();
        const TError error = job.GetError();
        // Comparing the two truth values checks both directions. A job with the quota error, for
        // example, must be neither succeeded nor cancelled.
        EXPECT_EQ(state == EJobStateSucceeded, error == EErrorNone);
        EXPECT_EQ(state == EJobStateCancelled, error == EErrorJobCancelled);
        if (job.Count("Finalize") == 1) {
            EXPECT_EQ(job.ThreadOf("Finalize"), self);
        }
        if (job.Count("DoExecute") == 1) {
            EXPECT_NE(job.ThreadOf("DoExecute"), self);
        }
        for (const auto& notice : entry.observer->Notices()) {
            // "Added" notices are left out because they arrive on the adding thread; the others
            // must come from the thread that makes the passes.
            if (notice.line.rfind("Added ", 0) != 0) {
                EXPECT_EQ(notice.thread, self) << notice.line;
            }
        }
    }
}
