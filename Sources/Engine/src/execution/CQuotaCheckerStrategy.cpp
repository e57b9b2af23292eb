/*
 * Checks a new job against the free disk space, in front of an optional wrapped strategy. A job
 * goes to the wrapped strategy first and is then measured against what ReadFreeSpace reports; one
 * that does not fit is cancelled. The other callbacks only forward, and without a wrapped strategy
 * every job may execute.
 */
#include "CQuotaCheckerStrategy.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/filesystem/operations.hpp>

#include <limits>

namespace NChartfix {

CQuotaCheckerStrategy::CQuotaCheckerStrategy(const std::string& aDirectory, IJobExecutionStrategy* aWrapped)
    : iDirectory(aDirectory), iWrapped(aWrapped)
{}

CQuotaCheckerStrategy::~CQuotaCheckerStrategy() = default;

bool CQuotaCheckerStrategy::CanExecuteJob(const TJob& aJob) const
{
    return iWrapped ? iWrapped->CanExecuteJob(aJob) : true;
}

void CQuotaCheckerStrategy::OnJobAdded(const TJob& aJob)
{
    if (iWrapped)
        iWrapped->OnJobAdded(aJob);
    const int64_t required = aJob->GetRequiredDiskSpaceInBytes();
    // Tested before adding, because a signed sum beyond the int64_t maximum is undefined. A job of
    // 5,000,000 bytes needs 6,000,000.
    const int64_t needed = required > std::numeric_limits<int64_t>::max() - kMarginBytes
                               ? std::numeric_limits<int64_t>::max()
                               : required + kMarginBytes;
    // A failed read leaves 0 here, so even a job that requires 0 bytes, and thus needs 1,000,000,
    // is cancelled.
    int64_t available = 0;
    std::string error;
    if (!ReadFreeSpace(available, error))
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Error reading free space: %s", error.c_str()));
    if (needed > available)
        aJob->Cancel(EErrorOutOfDiskSpaceQuota);
}

void CQuotaCheckerStrategy::OnExecutionStarted(const TJob& aJob)
{
    if (iWrapped)
        iWrapped->OnExecutionStarted(aJob);
}

void CQuotaCheckerStrategy::OnJobStateChanged(const TJob& aJob, IExecutableJob::TExecutionState aOldState,
                                              IExecutableJob::TExecutionState aNewState)
{
    if (iWrapped)
        iWrapped->OnJobStateChanged(aJob, aOldState, aNewState);
}

void CQuotaCheckerStrategy::OnJobCompleted(const TJob& aJob)
{
    if (iWrapped)
        iWrapped->OnJobCompleted(aJob);
}

bool CQuotaCheckerStrategy::ReadFreeSpace(int64_t& aBytes, std::string& aError) const
{
    boost::system::error_code error;
    const auto info = boost::filesystem::space(iDirectory, error);
    if (error) {
        aBytes = 0;
        aError = error.message();
        return false;
    }
    // The reported count is unsigned; capping it first keeps the cast from giving a negative
    // number.
    const auto limit = static_cast<boost::uintmax_t>(std::numeric_limits<int64_t>::max());
    aBytes = static_cast<int64_t>(info.available > limit ? limit : info.available);
    return true;
}

} // namespace NChartfix
