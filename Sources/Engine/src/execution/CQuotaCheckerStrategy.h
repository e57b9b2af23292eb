#pragma once

#include <Chartfix/IJobExecutionStrategy.h>

#include <cstdint>
#include <string>

namespace NChartfix {

// Refuses a job, as it is added, whose required bytes plus a fixed margin of 1,000,000 exceed the
// free space of the directory (the stick); a refused job is cancelled with
// EErrorOutOfDiskSpaceQuota and completes at its first step. Everything else is the wrapped
// strategy's answer.
// Each job is compared with the free space alone, as it stands when the job is added. Stateless
// besides its settings; OnJobAdded may come from any thread.
class CQuotaCheckerStrategy : public IJobExecutionStrategy
{
public:
    static constexpr int64_t kMarginBytes = 1000000;

    // The wrapped strategy, when given, must outlive this one.
    CQuotaCheckerStrategy(const std::string& aDirectory, IJobExecutionStrategy* aWrapped);
    ~CQuotaCheckerStrategy() override;

    bool CanExecuteJob(const TJob& aJob) const override;
    void OnJobAdded(const TJob& aJob) override;
    void OnExecutionStarted(const TJob& aJob) override;
    void OnJobStateChanged(const TJob& aJob, IExecutableJob::TExecutionState aOldState,
                           IExecutableJob::TExecutionState aNewState) override;
    void OnJobCompleted(const TJob& aJob) override;

private:
    // Bytes available to this process in the directory; false (and the reason) when unknown.
    bool ReadFreeSpace(int64_t& aBytes, std::string& aError) const;

    const std::string iDirectory;
    IJobExecutionStrategy* const iWrapped;
};

} // namespace NChartfix
