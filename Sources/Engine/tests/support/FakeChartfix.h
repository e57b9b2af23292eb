/*
 * Replaces the engine and its jobs for tests of code that drives them. Calls that make a job go
 * through Job, which keeps the observer and draws a handle, and then through Record, which either
 * throws or notes the call; the other noted calls go straight to Record with -1. Notes go into two
 * lists: one a test can empty between steps, and one that keeps everything so handles can still be
 * looked up. No job runs or completes by itself: a test fetches the last observer and passes it a
 * FakeJob.
 */
#pragma once

#include <Chartfix/IChartfix.h>
#include <Chartfix/IJob.h>
#include <Chartfix/IJobObserver.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ChartfixTest {

// An engine that only records what it is asked: "Fetch <update id>", "DeleteFetched <update id>",
// "Trim", "Cancel <handle>", each job-making call answering the next handle (from 100). A call
// whose record begins with a text given to FailOn throws std::runtime_error instead (once).
// Keeps the observer of the last job it made. Any thread.
class FakeChartfix : public NChartfix::IChartfix
{
public:
    struct TCall
    {
        std::string what;
        // The handle answered to the caller, or -1 for a call that makes no job.
        int32_t handle;
    };

    std::vector<std::string> Calls() const
    {
        // The texts are copied under the lock, so the caller's list does not change when another
        // thread makes a call.
        std::lock_guard<std::mutex> lock(iMutex);
        std::vector<std::string> calls;
        for (const TCall& call : iCalls)
            calls.push_back(call.what);
        return calls;
    }
    // The calls so far, forgotten.
    std::vector<std::string> TakeCalls()
    {
        const auto calls = Calls();
        std::lock_guard<std::mutex> lock(iMutex);
        // Only this list is emptied; iHistory stays, and HandleOf searches that one.
        iCalls.clear();
        return calls;
    }
    // The handle the last call with this record answered (TakeCalls does not forget it); -1 when
    // there was none.
    int32_t HandleOf(const std::string& aWhat) const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        // Searches from the newest call back: if "Fetch 1" was recorded with 100 and again with
        // 102, the answer is 102. The text has to match in full, unlike in FailOn.
        for (auto call = iHistory.rbegin(); call != iHistory.rend(); ++call) {
            if (call->what == aWhat)
                return call->handle;
        }
        return -1;
    }
    // Arms one failure. A second text given before the first has struck replaces it, and an empty
    // text disarms it. The text is matched as a beginning, so "Fetch 1" also strikes "Fetch 12".
    void FailOn(const std::string& aPrefix)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iFailOn = aPrefix;
    }
    // Null until a job-making call is made. The fake shares ownership, so the observer lives at
    // least until the next such call replaces it.
    boost::shared_ptr<NChartfix::IJobObserver> LastObserver() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iLastObserver;
    }

    int32_t AddFetchJob(int32_t aUpdateId,
                        const boost::shared_ptr<NChartfix::IJobObserver>& aObserver) override
    {
        return Job("Fetch " + std::to_string(aUpdateId), aObserver);
    }
    int32_t AddDeleteFetchedJob(int32_t aUpdateId,
                                const boost::shared_ptr<NChartfix::IJobObserver>& aObserver) override
    {
        return Job("DeleteFetched " + std::to_string(aUpdateId), aObserver);
    }
    int32_t AddInstallJob(int32_t aUpdateId,
                          const boost::shared_ptr<NChartfix::IJobObserver>& aObserver) override
    {
        return Job("Install " + std::to_string(aUpdateId), aObserver);
    }
    int32_t TrimCatalogs(const boost::shared_ptr<NChartfix::IJobObserver>& aObserver) override
    {
        return Job("Trim", aObserver);
    }
    // Agrees to cancel whatever the handle is and tells no observer; a test that needs the
    // cancelled job to complete has to report that itself.
    bool CancelJob(int32_t aJobHandle) override
    {
        Record("Cancel " + std::to_string(aJobHandle), -1);
        return true;
    }

    void GetUpdateCatalog(const NChartfix::CProductRegions&, NChartfix::TUpdateCatalogType,
                          NChartfix::TVersionsToInclude, const boost::shared_ptr<NChartfix::IJobObserver>&,
                          NChartfix::TPreferredUpdateType) override
    {
        // Both forms leave the same record, so a test cannot tell them apart here. The observer is
        // not kept, and LastObserver still answers that of the last job.
        Record("GetUpdateCatalog", -1);
    }
    void GetUpdateCatalog(NChartfix::TUpdateCatalogType, NChartfix::TVersionsToInclude,
                          const boost::shared_ptr<NChartfix::IJobObserver>&,
                          NChartfix::TPreferredUpdateType) override
    {
        Record("GetUpdateCatalog", -1);
    }
    void GetInstalledProductsRegions(const boost::shared_ptr<NChartfix::IJobObserver>&) override
    {
        Record("GetInstalledProductsRegions", -1);
    }
    // From here on the answers are fixed and the calls leave no record, so FailOn has no effect on
    // them.
    NChartfix::TJobInfo GetJobInfo(int32_t) override { return NChartfix::TJobInfo(); }
    std::vector<int32_t> GetJobList(NChartfix::TMaskJobState) override { return {}; }
    void GetUpdatePackageInfo(int32_t, const boost::shared_ptr<NChartfix::IJobObserver>&) override {}
    bool CleanUpDownloadLocation() override { return false; }
    std::string GetVersion() override { return ""; }
    std::string GetUniqueId() override { return ""; }
    int64_t GetFreeMapSpace() override { return 0; }
    int64_t GetUsedMapSpace() override { return 0; }
    int64_t GetTempMapSpace() override { return 0; }
    bool ParseGeneralJson() override { return false; }

private:
    int32_t Job(const std::string& aWhat, const boost::shared_ptr<NChartfix::IJobObserver>& aObserver)
    {
        {
            // The inner block releases the mutex before Record locks it again; the mutex is not
            // recursive, and holding it across that call would deadlock.
            std::lock_guard<std::mutex> lock(iMutex);
            iLastObserver = aObserver;
        }
        // The handle is drawn before Record can throw, so a refused call uses up its number: if
        // the first call is refused, the next one answers 101. The refused call's observer has
        // been kept by then as well.
        return Record(aWhat, iNextHandle++);
    }

    int32_t Record(const std::string& aWhat, int32_t aHandle)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        // An empty text would match every record, so it has to mean that no failure is armed.
        if (!iFailOn.empty() && aWhat.compare(0, iFailOn.size(), iFailOn) == 0) {
            // Cleared before the throw so that a repeat of the same call succeeds. A refused call
            // appears in neither list.
            iFailOn.clear();
            throw std::runtime_error("the engine refuses " + aWhat);
        }
        iCalls.push_back({aWhat, aHandle});
        iHistory.push_back({aWhat, aHandle});
        return aHandle;
    }

    // Mutable because the const readers lock it too.
    mutable std::mutex iMutex;
    std::vector<TCall> iCalls;
    // Every call, also those TakeCalls forgot.
    std::vector<TCall> iHistory;
    std::string iFailOn;
    int32_t iNextHandle = 100;
    boost::shared_ptr<NChartfix::IJobObserver> iLastObserver;
};

// A completed (or progressing) job as its observers see it: a handle, an error and a progress.
class FakeJob : public NChartfix::IJob
{
public:
    // Just the handle is required; by default the job has no error and a progress of -1.
    FakeJob(int32_t aHandle, NChartfix::TError aError = NChartfix::EErrorNone, int32_t aProgress = -1)
        : iHandle(aHandle), iError(aError), iProgress(aProgress)
    {}

    int32_t GetJobHandle() const override { return iHandle; }
    NChartfix::TJobState GetJobState() const override
    {
        // The state follows from the error alone: a job with progress 50 and no error already
        // counts as succeeded.
        return iError == NChartfix::EErrorNone ? NChartfix::EJobStateSucceeded : NChartfix::EJobStateFailed;
    }
    int32_t GetProgress() const override { return iProgress; }
    NChartfix::TError GetError() const override { return iError; }
    NChartfix::CJobInfo GetJobInfo() const override { return NChartfix::CJobInfo(); }
    // Observers are not kept, so the test calls the observer's methods itself and passes this job
    // to them.
    void AttachObserver(const boost::shared_ptr<NChartfix::IJobObserver>&) override {}
    void DetachObserver(const boost::shared_ptr<NChartfix::IJobObserver>&) override {}

private:
    int32_t iHandle;
    NChartfix::TError iError;
    int32_t iProgress;
};

} // namespace ChartfixTest
