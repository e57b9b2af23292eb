#pragma once

#include <Chartfix/IJob.h>
#include <Chartfix/IJobObserver.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ChartfixTest {

// Records every notice of the jobs it observes as one line ("Completed 7 3 EErrorMapAccess") with
// the thread it came on; any thread. A hook, when set, runs inside a notice.
class RecordingJobObserver : public NChartfix::IJobObserver
{
public:
    struct TNotice
    {
        std::string line;
        std::thread::id thread;
    };

    void OnAdded(const NChartfix::IJob& aJob) override
    {
        Add("Added " + std::to_string(aJob.GetJobHandle()) + " " + NChartfix::ToString(aJob.GetError()),
            aJob);
    }
    void OnStarted(const NChartfix::IJob& aJob) override
    {
        Add("Started " + std::to_string(aJob.GetJobHandle()), aJob);
    }
    void OnProgress(const NChartfix::IJob& aJob) override
    {
        Add("Progress " + std::to_string(aJob.GetJobHandle()) + " " + std::to_string(aJob.GetProgress()),
            aJob);
    }
    void OnCompleted(const NChartfix::IJob& aJob) override
    {
        Add("Completed " + std::to_string(aJob.GetJobHandle()) + " " + std::to_string(aJob.GetJobState()) +
                " " + NChartfix::ToString(aJob.GetError()),
            aJob);
    }

    // Runs with the notice's line before it is recorded; may throw.
    void SetHook(std::function<void(const std::string&, const NChartfix::IJob&)> aHook)
    {
        iHook = std::move(aHook);
    }

    std::vector<TNotice> Notices() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iNotices;
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const auto& notice : Notices())
            lines.push_back(notice.line);
        return lines;
    }
    // Lines that begin with the text.
    int Count(const std::string& aPrefix) const
    {
        int count = 0;
        for (const auto& notice : Notices())
            count += notice.line.compare(0, aPrefix.size(), aPrefix) == 0 ? 1 : 0;
        return count;
    }

private:
    void Add(const std::string& aLine, const NChartfix::IJob& aJob)
    {
        if (iHook)
            iHook(aLine, aJob);
        std::lock_guard<std::mutex> lock(iMutex);
        iNotices.push_back({aLine, std::this_thread::get_id()});
    }

    mutable std::mutex iMutex;
    std::vector<TNotice> iNotices;
    std::function<void(const std::string&, const NChartfix::IJob&)> iHook;
};

} // namespace ChartfixTest
