#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IJobObserver.h>
#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TaskType.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace NChartfix {
class IChartfix;
class IChartfixObserver;
} // namespace NChartfix

namespace NChartfixScheduler {

class CChartfixQueue;
class CChartfixRequest;

// Turns the user's wishes for installed packages (update, delete, restore, cancel) into engine
// jobs, one package at a time: requests wait in arrival order and only the head has jobs in the
// engine; a newer wish for a package replaces an older one that has not started. The scheduler
// observes every job it adds and reports each finished request to the client: OnTaskProgress for
// the download of an update, then OnScheduledTaskFinished or OnScheduledTaskFailed.
//
// Must be owned by a boost::shared_ptr (its jobs hold it as their observer). Nothing it is asked
// throws: a wish it cannot carry out is reported failed and dropped (an update for a package
// without an update package reports EErrorUpdateNotFound), and a request whose bookkeeping fails
// is dropped, its jobs cancelled, reported failed (EErrorUnexpected) and the next one started.
//
// Threads: the wishes, CancelUpdate and IsEmpty come from the GUI thread, the job notices from the
// library thread. One recursive mutex, kept in the queue (copies share it), guards the queue, the
// stash, every request and the engine calls made for them. Reports are collected under it and
// made after it is released, in the order they arose, on the thread of the call that produced
// them.
class CHARTFIX_API CChartfixScheduler : public NChartfix::IJobObserver,
                                        public boost::enable_shared_from_this<CChartfixScheduler>
{
public:
    // The observer must outlive the scheduler.
    explicit CChartfixScheduler(NChartfix::IChartfixObserver& aObserver);
    // Shares the engine and the queue (with its lock), copies the stash.
    CChartfixScheduler(const CChartfixScheduler& aOther);
    CChartfixScheduler& operator=(const CChartfixScheduler&) = delete;
    ~CChartfixScheduler() override;

    // Before the first wish. Wishes made without an engine are ignored.
    void SetChartfixEngine(const boost::shared_ptr<NChartfix::IChartfix>& aEngine);
    // Drops every queued and stashed request (nothing is reported for them) and lets go of the
    // engine: completions of jobs still running are ignored, and wishes too until an engine is
    // set again. Breaks the references between the engine's jobs, the scheduler and its requests,
    // so the engine can be destroyed.
    void Shutdown();

    void UpdateMap(const NChartfix::TInstalledPackage& aPackage);
    void DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched);
    void RestoreMap(const NChartfix::TInstalledPackage& aPackage);
    // Drops waiting wishes for the package and cancels its running update; false for a running
    // delete or restore, which goes on.
    bool CancelUpdate(const NChartfix::TInstalledPackage& aPackage);
    // No request is queued.
    bool IsEmpty() const;

    // Puts every wish aside (a new one for the package first, then the queued ones from the last
    // to the head); the queue is empty afterwards. The stashed packages in stash order.
    std::vector<NChartfix::TInstalledPackage> CreateQueueStash(const NChartfix::TInstalledPackage& aPackage,
                                                               TaskType aTaskType);
    void RetryAllStashedMapRequests();
    void CancelAllStashedMapRequests();

    void OnAdded(const NChartfix::IJob& aJob) override;
    void OnStarted(const NChartfix::IJob& aJob) override;
    void OnProgress(const NChartfix::IJob& aJob) override;
    void OnCompleted(const NChartfix::IJob& aJob) override;

private:
    struct TReport;
    using TReports = std::vector<TReport>;
    using TRequest = boost::shared_ptr<CChartfixRequest>;

    // Runs the work under the lock, catching whatever it throws, then delivers its reports.
    template <typename Work> void Locked(const char* aOperation, Work aWork);
    void Deliver(const TReports& aReports) const;

    void Enqueue(TaskType aTaskType, const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched,
                 TReports& aReports);
    bool Cancel(const NChartfix::TInstalledPackage& aPackage, TReports& aReports);
    TRequest MakeRequest(TaskType aTaskType, const NChartfix::TInstalledPackage& aPackage);
    bool IsAnyJobScheduledAndNotStartedYet(const NChartfix::TInstalledPackage& aPackage) const;
    void ScheduleNext(TReports& aReports);
    void JobFinished(int32_t aJobHandle, NChartfix::TError aError, TReports& aReports);
    void NotifyTaskFinished(const TRequest& aRequest, TReports& aReports) const;
    // Drops a request whose bookkeeping failed: its unfinished jobs are cancelled, and it is
    // reported failed unless another wish for its package waits.
    void Drop(const TRequest& aRequest, TReports& aReports);
    // Drop, then the next request starts.
    void FailRequest(const TRequest& aRequest, TReports& aReports);

    boost::shared_ptr<NChartfix::IChartfix> iEngine;
    boost::shared_ptr<CChartfixQueue> iQueue;
    NChartfix::IChartfixObserver& iObserver;
    std::vector<TRequest> iStash;
};

} // namespace NChartfixScheduler
