#pragma once

#include <Chartfix/CJobWithResult.h>

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ChartfixTest {

// What a step of a ScriptedJob does.
enum class EJobAct
{
    ENothing,
    ESetError,
    EThrow,
    // DoExecute only: holds until Release or a cancel; a cancel ends it with EErrorJobCancelled.
    EHold,
};

struct TJobScript
{
    EJobAct prepare = EJobAct::ENothing;
    EJobAct doExecute = EJobAct::ENothing;
    EJobAct finalize = EJobAct::ENothing;
    NChartfix::TError error = NChartfix::EErrorMapAccess;
    // Set one after the other by DoExecute.
    std::vector<int32_t> progress;
    boost::optional<NChartfix::TJobType> jobType;
    int64_t requiredBytes = 0;
    // The execution thread holds before the execution step until ReleaseThread.
    bool holdThread = false;
    // DoExecute takes this long (polling for a cancel).
    std::chrono::microseconds duration{0};
};

// A job whose steps do what a test scripts: record that they ran and on which thread, report
// progress, set an error, throw, or (DoExecute) hold until released or cancelled.
class ScriptedJob : public NChartfix::CJobWithResult<int>
{
public:
    using EAct = EJobAct;
    using TScript = TJobScript;

    explicit ScriptedJob(TScript aScript = TScript()) : iScript(std::move(aScript)) {}
    ~ScriptedJob() override { Release(); }

    // How often each step ran.
    int Count(const std::string& aStep) const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        const auto found = iCounts.find(aStep);
        return found == iCounts.end() ? 0 : found->second;
    }
    // The thread of the step's last run.
    std::thread::id ThreadOf(const std::string& aStep) const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        const auto found = iThreads.find(aStep);
        return found == iThreads.end() ? std::thread::id() : found->second;
    }

    // Whether DoExecute, respectively the execution thread, holds now.
    bool IsHolding() const { return Flag(iHolding); }
    bool IsThreadHolding() const { return Flag(iThreadHolding); }
    // Waits (up to a second) until DoExecute, respectively the execution thread, holds.
    bool WaitUntilHolding()
    {
        return WaitFor([this] { return iHolding; });
    }
    bool WaitUntilThreadHolds()
    {
        return WaitFor([this] { return iThreadHolding; });
    }
    void Release() { Set(iReleased); }
    void ReleaseThread() { Set(iThreadReleased); }

    // The protected operations a test drives from outside.
    using CJob::GetInternalState;
    using CJob::IsCancelled;
    void Progress(int32_t aPercent) { SetProgress(aPercent); }
    void Error(NChartfix::TError aError, const std::string& aText) { SetError(aError, aText); }

    NChartfix::CJobInfo GetJobInfo() const override
    {
        NChartfix::CJobInfo info = CJob::GetJobInfo();
        info.jobType = iScript.jobType;
        return info;
    }
    int64_t GetRequiredDiskSpaceInBytes() const override { return iScript.requiredBytes; }

    void ExecuteOnExecutionThread() override
    {
        if (iScript.holdThread) {
            std::unique_lock<std::mutex> lock(iMutex);
            iThreadHolding = true;
            iChanged.notify_all();
            iChanged.wait(lock, [this] { return iThreadReleased; });
        }
        CJob::ExecuteOnExecutionThread();
    }

protected:
    void Prepare() override { Act("Prepare", iScript.prepare); }

    void DoExecute() override
    {
        Record("DoExecute");
        for (int32_t percent : iScript.progress)
            SetProgress(percent);
        const auto end = std::chrono::steady_clock::now() + iScript.duration;
        while (std::chrono::steady_clock::now() < end && !IsCancelled())
            std::this_thread::yield();
        if (iScript.doExecute == EAct::EHold)
            Hold();
        else
            Act(nullptr, iScript.doExecute);
    }

    void Finalize() override
    {
        Act("Finalize", iScript.finalize);
        SetResult(GetJobHandle());
    }

private:
    void Record(const char* aStep)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        ++iCounts[aStep];
        iThreads[aStep] = std::this_thread::get_id();
    }

    void Act(const char* aStep, EAct aAct)
    {
        if (aStep)
            Record(aStep);
        if (aAct == EAct::ESetError)
            SetError(iScript.error, "scripted error");
        else if (aAct == EAct::EThrow)
            throw std::runtime_error("scripted failure");
    }

    void Hold()
    {
        std::unique_lock<std::mutex> lock(iMutex);
        iHolding = true;
        iChanged.notify_all();
        while (!iReleased) {
            if (IsCancelled()) {
                lock.unlock();
                SetError(NChartfix::EErrorJobCancelled, "scripted job cancelled");
                return;
            }
            iChanged.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

    template <typename Predicate> bool WaitFor(Predicate aPredicate)
    {
        std::unique_lock<std::mutex> lock(iMutex);
        return iChanged.wait_for(lock, std::chrono::seconds(1), aPredicate);
    }

    bool Flag(const bool& aFlag) const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return aFlag;
    }

    void Set(bool& aFlag)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        aFlag = true;
        iChanged.notify_all();
    }

    const TScript iScript;
    mutable std::mutex iMutex;
    std::condition_variable iChanged;
    std::map<std::string, int> iCounts;
    std::map<std::string, std::thread::id> iThreads;
    bool iHolding = false;
    bool iReleased = false;
    bool iThreadHolding = false;
    bool iThreadReleased = false;
};

} // namespace ChartfixTest
