/*
 * Answers yes whenever it is asked whether a job may execute and ignores every notice about jobs,
 * so it keeps no state and one job cannot hold back another.
 */
#pragma once

#include <Chartfix/IJobExecutionStrategy.h>

namespace ChartfixTest {

// Lets every job step at every pass.
class AllowAllStrategy : public NChartfix::IJobExecutionStrategy
{
public:
    bool CanExecuteJob(const TJob&) const override { return true; }
    void OnJobAdded(const TJob&) override {}
    void OnExecutionStarted(const TJob&) override {}
    void OnJobStateChanged(const TJob&, NChartfix::IExecutableJob::TExecutionState,
                           NChartfix::IExecutableJob::TExecutionState) override
    {}
    void OnJobCompleted(const TJob&) override {}
};

} // namespace ChartfixTest
