// The job framework: the state machine of one job driven step by step, its errors, cancellation,
// progress and observers.
#include "RecordingJobObserver.h"
#include "RecordingLogger.h"
#include "ScriptedJob.h"

#include <Chartfix/IJobWithResult.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>
#include <thread>

using namespace NChartfix;
using ChartfixTest::RecordingJobObserver;
using ChartfixTest::ScopedRecordingLogger;
using ChartfixTest::ScriptedJob;
using EAct = ScriptedJob::EAct;

namespace {

// A scripted job with one recording observer attached before any step, so the observer's lines
// cover the job's whole life. The fixture and the job each hold a reference to the observer.
struct TObservedJob
{
    explicit TObservedJob(ScriptedJob::TScript aScript = ScriptedJob::TScript())
        : job(boost::make_shared<ScriptedJob>(std::move(aScript))),
          observer(boost::make_shared<RecordingJobObserver>())
    {
        job->AttachObserver(observer);
    }

    // Each job gets a new handle, so expected observer and log lines have to be put together at
    // run time from this text.
    std::string Handle() const { return std::to_string(job->GetJobHandle()); }

    // Steps the job on this thread until it has completed; answers the number of steps.
    int RunToCompletion()
    {
        int steps = 0;
        // The cap of ten steps turns a job that never finishes into a wrong step count instead of
        // a hang. A full run from the initial state takes three steps, and a finished job answers
        // 0.
        while (job->GetExecutionState() != IExecutableJob::EExecutionStateFinished && steps < 10) {
            job->Execute();
            ++steps;
        }
        return steps;
    }

    boost::shared_ptr<ScriptedJob> job;
    boost::shared_ptr<RecordingJobObserver> observer;
};

} // namespace

TEST(Job, StepsThroughItsLife)
{
    TObservedJob observed;
    ScriptedJob& job = *observed.job;
    const std::string h = observed.Handle();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateInitial);
    EXPECT_EQ(job.GetJobState(), EJobStatePending);
    EXPECT_EQ(job.GetProgress(), -1);

    // Stepping a job does not send the Added notice. Tests that leave this call out see Started as
    // the first line.
    job.RaiseJobAdded();
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStatePrepared);
    EXPECT_EQ(job.Count("Prepare"), 1);
    EXPECT_EQ(job.GetJobState(), EJobStatePending);
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateExecuted);
    EXPECT_EQ(job.Count("DoExecute"), 1);
    // Job state and execution state move separately: the job counts as succeeded here although
    // Finalize has not run. An error in Finalize can still turn it to failed, so this state does
    // not prove that the job is over.
    EXPECT_EQ(job.GetJobState(), EJobStateSucceeded) << "finished as soon as the execution step has ended";
    EXPECT_EQ(job.Count("Finalize"), 0);
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateFinished);
    EXPECT_EQ(job.Count("Finalize"), 1);
    // Steps on a finished job do nothing. Finalize is not repeated, and the list below would show
    // a second Completed line.
    job.Execute();
    job.Execute();
    EXPECT_EQ(job.Count("Finalize"), 1);

    // The number in the Completed line goes with the job state: 2 with EJobStateSucceeded here, 3
    // in the test that ends failed and 4 in the one that ends cancelled.
    EXPECT_EQ(observed.observer->Lines(),
              (std::vector<std::string>{"Added " + h + " EErrorNone", "Started " + h,
                                        "Completed " + h + " 2 EErrorNone"}));
    // The scripted job answers its own handle as its result, which ties the value read through the
    // interface to this very job.
    EXPECT_EQ(IJobWithResult<int>::GetResult(job), job.GetJobHandle());
    const CJobInfo info = job.GetJobInfo();
    EXPECT_EQ(info.jobHandle, job.GetJobHandle());
    EXPECT_EQ(info.jobState, EJobStateSucceeded);
    EXPECT_FALSE(info.jobType);
    EXPECT_FALSE(info.updateId);
}

TEST(Job, CancelledBeforePrepare)
{
    ScopedRecordingLogger logger;
    TObservedJob observed;
    ScriptedJob& job = *observed.job;
    const std::string h = observed.Handle();
    job.Cancel();
    // One step takes the cancelled job from initial to finished. Finalize is left out because of
    // the plain cancellation; another error recorded at the same point does run it, as
    // ErrorFromOutsideGoesStraightToFinalize shows.
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateFinished);
    EXPECT_EQ(job.GetError(), EErrorJobCancelled);
    EXPECT_EQ(job.GetJobState(), EJobStateCancelled);
    // Counts cannot be negative, so a sum of zero proves that none of the three ran.
    EXPECT_EQ(job.Count("Prepare") + job.Count("DoExecute") + job.Count("Finalize"), 0);
    EXPECT_EQ(observed.observer->Lines(),
              (std::vector<std::string>{"Started " + h, "Completed " + h + " 4 EErrorJobCancelled"}));
    EXPECT_TRUE(logger->Contains("I Setting error 21=EErrorJobCancelled: Job " + h +
                                 " cancelled before Prepare() is invoked"))
        << logger->Dump();
}

TEST(Job, CancelledBetweenPrepareAndDoExecute)
{
    ScopedRecordingLogger logger;
    TObservedJob observed;
    ScriptedJob& job = *observed.job;
    // This step runs Prepare. From then on even a cancelled job owes a Finalize, unlike one
    // cancelled in its initial state.
    job.Execute();
    job.Cancel();
    // Only steps made inside the helper count: one passes over DoExecute, the next runs Finalize.
    // The Prepare step above is not included.
    EXPECT_EQ(observed.RunToCompletion(), 2);
    EXPECT_EQ(job.Count("DoExecute"), 0);
    EXPECT_EQ(job.Count("Finalize"), 1);
    EXPECT_EQ(job.GetJobState(), EJobStateCancelled);
    EXPECT_TRUE(logger->Contains("Job " + observed.Handle() + " cancelled before DoExecute() is invoked"));
}

// An error recorded from outside (the quota check) on a new job: one step runs the started notice,
// Finalize and the completed notice, and the job counts as failed, not cancelled.
TEST(Job, ErrorFromOutsideGoesStraightToFinalize)
{
    ScopedRecordingLogger logger;
    TObservedJob observed;
    ScriptedJob& job = *observed.job;
    const std::string h = observed.Handle();
    // The code passed to Cancel decides the outcome: with an error other than EErrorJobCancelled
    // the job ends as failed.
    job.Cancel(EErrorOutOfDiskSpaceQuota);
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateFinished);
    EXPECT_EQ(job.Count("Prepare") + job.Count("DoExecute"), 0);
    EXPECT_EQ(job.Count("Finalize"), 1);
    EXPECT_EQ(job.GetJobState(), EJobStateFailed);
    EXPECT_EQ(job.GetError(), EErrorOutOfDiskSpaceQuota);
    EXPECT_EQ(observed.observer->Lines(),
              (std::vector<std::string>{"Started " + h, "Completed " + h + " 3 EErrorOutOfDiskSpaceQuota"}));
    EXPECT_TRUE(logger->Contains("Setting error 17=EErrorOutOfDiskSpaceQuota: External error found"));
}

// Runs each failure through a whole job. An error in Prepare skips DoExecute, so two steps are
// enough (Prepare, Finalize); an error in DoExecute or Finalize takes all three. Finalize runs
// once in every row, even when Prepare was the step that failed.
TEST(Job, ErrorsInEachStep)
{
    struct Case
    {
        const char* name;
        ScriptedJob::TScript script;
        TError error;
        // Steps until completed; DoExecute and Finalize runs.
        int steps;
        int doExecutes;
        int finalizes;
    };
    ScriptedJob::TScript prepareSets;
    prepareSets.prepare = EAct::ESetError;
    ScriptedJob::TScript prepareThrows;
    prepareThrows.prepare = EAct::EThrow;
    ScriptedJob::TScript executeSets;
    executeSets.doExecute = EAct::ESetError;
    ScriptedJob::TScript executeThrows;
    executeThrows.doExecute = EAct::EThrow;
    ScriptedJob::TScript finalizeSets;
    finalizeSets.finalize = EAct::ESetError;
    ScriptedJob::TScript finalizeThrows;
    finalizeThrows.finalize = EAct::EThrow;
    // DoExecute records EErrorMapAccess, then Finalize throws, which alone would give
    // EErrorUnexpected. The row expects EErrorMapAccess, so a later exception must not overwrite
    // an earlier error.
    ScriptedJob::TScript both;
    both.doExecute = EAct::ESetError;
    both.finalize = EAct::EThrow;
    const Case cases[] = {
        {"Prepare sets an error", prepareSets, EErrorMapAccess, 2, 0, 1},
        {"Prepare throws", prepareThrows, EErrorUnexpected, 2, 0, 1},
        {"DoExecute sets an error", executeSets, EErrorMapAccess, 3, 1, 1},
        {"DoExecute throws", executeThrows, EErrorUnexpected, 3, 1, 1},
        {"Finalize sets an error", finalizeSets, EErrorMapAccess, 3, 1, 1},
        {"Finalize throws", finalizeThrows, EErrorUnexpected, 3, 1, 1},
        {"the first error stays", both, EErrorMapAccess, 3, 1, 1},
    };
    for (const Case& c : cases) {
        // All rows share the same expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        TObservedJob observed(c.script);
        ScriptedJob& job = *observed.job;
        EXPECT_EQ(observed.RunToCompletion(), c.steps);
        EXPECT_EQ(job.GetError(), c.error);
        EXPECT_EQ(job.GetJobState(), EJobStateFailed);
        EXPECT_EQ(job.Count("DoExecute"), c.doExecutes);
        EXPECT_EQ(job.Count("Finalize"), c.finalizes);
        // Later steps change nothing.
        job.Execute();
        job.Execute();
        EXPECT_EQ(job.Count("Finalize"), c.finalizes);
        // The completed notice goes out once, also when Finalize itself is the step that fails.
        EXPECT_EQ(observed.observer->Count("Completed "), 1);
    }
}

TEST(Job, ThrowingStepIsLoggedAsUnexpected)
{
    ScopedRecordingLogger logger;
    ScriptedJob::TScript script;
    script.finalize = EAct::EThrow;
    TObservedJob observed(script);
    observed.RunToCompletion();
    // The text names CJob::Execute and not the step that threw, so the log alone does not tell
    // that it was Finalize.
    EXPECT_TRUE(logger->Contains("I Setting error 1=EErrorUnexpected: CJob::Execute threw unknown exception"))
        << logger->Dump();
}

TEST(Job, ProgressIsToldOncePerPassWithTheLatestValue)
{
    ScriptedJob::TScript script;
    // Holds DoExecute open until Release, so the passes below meet a job that is still running.
    script.doExecute = EAct::EHold;
    TObservedJob observed(script);
    ScriptedJob& job = *observed.job;
    const std::string h = observed.Handle();
    // Prepare has to run first: the execution thread's step does nothing on a job that is not in
    // the prepared state.
    job.Execute();
    std::thread executionThread([&job] { job.ExecuteOnExecutionThread(); });
    // Waits until DoExecute has really been entered. Without this the passes below would race with
    // the start of the thread.
    ASSERT_TRUE(job.WaitUntilHolding());
    EXPECT_EQ(job.GetJobState(), EJobStateRunning);

    // No progress has been set yet, so this pass tells the observers nothing; the initial -1 is
    // not passed on.
    job.Execute();
    // Setting a value only stores it, and the next pass tells it. 10 and 10 give one notice of 10;
    // 20 and 30 before one pass give only 30; 30 once more gives none, as it was already told.
    job.Progress(10);
    job.Progress(10);
    job.Execute();
    job.Progress(20);
    job.Progress(30);
    job.Execute();
    job.Progress(30);
    job.Execute();
    job.Release();
    // Joining first makes sure the execution step has ended, so the next pass completes the job
    // instead of finding it still running.
    executionThread.join();
    job.Execute();
    EXPECT_EQ(observed.observer->Lines(),
              (std::vector<std::string>{"Started " + h, "Progress " + h + " 10", "Progress " + h + " 30",
                                        "Completed " + h + " 2 EErrorNone"}));
}

TEST(Job, ProgressSetAfterTheLastPassIsToldBeforeCompletion)
{
    // The execution step sets its final progress and ends between two passes: no pass ever sees
    // the job executing, yet its observers hear the last value before the completed notice.
    ScriptedJob::TScript script;
    // Both values are set within the one execution step, so 100 replaces 40 before a pass can tell
    // it.
    script.progress = {40, 100};
    TObservedJob observed(script);
    const std::string h = observed.Handle();
    observed.RunToCompletion();
    EXPECT_EQ(observed.observer->Lines(), (std::vector<std::string>{"Started " + h, "Progress " + h + " 100",
                                                                    "Completed " + h + " 2 EErrorNone"}));
}

TEST(Job, FailingObserversAreLoggedAndSkipped)
{
    struct Case
    {
        const char* notice;
        const char* line;
    };
    const Case cases[] = {
        {"Added", "E Failure during OnAdded event handler of a JobObserver."},
        {"Started", "E Failure during OnStarted event handler of a JobObserver."},
        {"Completed", "E Failure during OnCompleted event handler of a JobObserver."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // A new logger for each row, so a line logged for an earlier notice cannot satisfy the
        // check of a later one.
        ScopedRecordingLogger logger;
        TObservedJob observed;
        auto failing = boost::make_shared<RecordingJobObserver>();
        failing->SetHook([&c](const std::string& aLine, const IJob&) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            if (aLine.rfind(c.notice, 0) == 0)
                throw std::runtime_error("observer failure");
        });
        observed.job->AttachObserver(failing);
        observed.job->RaiseJobAdded();
        observed.RunToCompletion();
        EXPECT_EQ(observed.observer->Lines().size(), 3u) << "the other observer hears everything";
        // Three notices were sent. The hook throws before the line is recorded, so the notice
        // under test is missing, but the observer still gets the other two.
        EXPECT_EQ(failing->Lines().size(), 2u);
        EXPECT_TRUE(logger->Contains(c.line)) << logger->Dump();
        // An exception from an observer does not become an error of the job.
        EXPECT_EQ(observed.job->GetJobState(), EJobStateSucceeded);
    }
}

TEST(Job, ObserversAreKeptOnceAndReleasedOnCompletion)
{
    TObservedJob observed;
    // The fixture has attached this observer already. The second attachment must have no effect,
    // or Started would be heard twice.
    observed.job->AttachObserver(observed.observer);
    auto detached = boost::make_shared<RecordingJobObserver>();
    observed.job->AttachObserver(detached);
    observed.job->DetachObserver(detached);
    // One reference is the fixture's and one the job's; a duplicate entry in the job would make it
    // three.
    EXPECT_EQ(observed.observer.use_count(), 2);
    observed.RunToCompletion();
    EXPECT_EQ(observed.observer->Count("Started"), 1);
    EXPECT_TRUE(detached->Lines().empty());
    EXPECT_EQ(observed.observer.use_count(), 1) << "the job released its observer";
}

// The execution thread owns a job it has accepted: a step on the pumping thread leaves it alone,
// also when an error arrives meanwhile; the thread skips DoExecute then, and Finalize runs once, on
// the pumping thread.
TEST(Job, HandedOverJobBelongsToTheExecutionThread)
{
    TObservedJob observed;
    ScriptedJob& job = *observed.job;
    job.Execute();
    // Hands the job over although no thread works on it yet. That keeps it in the gap between
    // acceptance and execution, where the two steps below must leave it alone.
    job.TriggerMultithreadedExecution();
    job.Cancel(EErrorOutOfDiskSpaceQuota);
    job.Execute();
    job.Execute();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStatePrepared);
    EXPECT_EQ(job.Count("Finalize"), 0);

    // The thread is joined at once, so the checks that follow read the job without a race. The
    // state still moves to executed although DoExecute is skipped, which lets the next pass
    // finalize the job.
    std::thread([&job] { job.ExecuteOnExecutionThread(); }).join();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateExecuted);
    EXPECT_EQ(job.Count("DoExecute"), 0);
    EXPECT_EQ(job.Count("Finalize"), 0) << "never on the execution thread";
    job.Execute();
    EXPECT_EQ(job.Count("Finalize"), 1);
    EXPECT_EQ(job.ThreadOf("Finalize"), std::this_thread::get_id());
    EXPECT_EQ(job.GetJobState(), EJobStateFailed);
    EXPECT_EQ(observed.observer->Count("Completed "), 1);
}

TEST(Job, ExecutionThreadStepRunsOnlyFromThePreparedState)
{
    ScriptedJob::TScript throws;
    throws.doExecute = EAct::EThrow;
    TObservedJob observed(throws);
    ScriptedJob& job = *observed.job;
    job.ExecuteOnExecutionThread();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateInitial) << "not prepared yet";
    job.Execute();
    // The exception has to be caught inside the step: one that left the thread's function would
    // end the whole process.
    std::thread([&job] { job.ExecuteOnExecutionThread(); }).join();
    EXPECT_EQ(job.GetExecutionState(), IExecutableJob::EExecutionStateExecuted);
    EXPECT_EQ(job.GetError(), EErrorUnexpected);
    // The job is now in the executed state, so a repeated call is ignored and DoExecute is not run
    // again.
    job.ExecuteOnExecutionThread();
    EXPECT_EQ(job.Count("DoExecute"), 1);
}

TEST(Job, FirstErrorStays)
{
    ScopedRecordingLogger logger;
    ScriptedJob job;
    // EErrorNone does not count as an error. It leaves the slot free for the first real one, and
    // its text is not logged.
    job.Error(EErrorNone, "ignored");
    EXPECT_EQ(job.GetError(), EErrorNone);
    job.Error(EErrorNoWriteAccess, "");
    job.Error(EErrorMapAccess, "second");
    EXPECT_EQ(job.GetError(), EErrorNoWriteAccess);
    EXPECT_FALSE(logger->Contains("Setting error"))
        << "an empty text is not logged; a second error is ignored";
}

TEST(Job, HandlesAreUniqueAndIncreasingAcrossThreads)
{
    // The baseline. The range checks at the end hold only if nothing else in the process creates a
    // job while this test runs.
    const int first = ScriptedJob().GetJobHandle();
    std::vector<int> handles[4];
    std::vector<std::thread> threads;
    // Each thread appends to its own vector, so the lists need no lock. The handle counter is all
    // that the threads share.
    for (auto& list : handles)
        threads.emplace_back([&list] {
            for (int i = 0; i < 500; ++i)
                list.push_back(ScriptedJob().GetJobHandle());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<int> all;
    for (const auto& list : handles) {
        // Sorting alone would accept equal neighbours; the size of the set below rules out
        // duplicates.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    // Four threads with 500 jobs each make 2000 different handles. With the smallest at first + 1
    // and the largest at first + 2000, there can be no gap between them.
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(*all.begin(), first + 1);
    EXPECT_EQ(*all.rbegin(), first + 2000);
}
