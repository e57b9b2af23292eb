// A client's own job run through the exported executor, reporting through the exported observers.
#include "AllowAllStrategy.h"
#include "RecordingChartfixObserver.h"

#include <Chartfix/CGenericJob.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CJobExecutor.h>
#include <Chartfix/CJobObserver.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace NChartfix;

namespace {

struct TInput
{
    int32_t regionId;
};

// The second template argument fixes the result type. Observers that expect a list of update
// packages can be attached to this job; others fail when they ask for the result.
class CPackageJob : public CGenericJob<TInput, std::vector<TUpdatePackage>>
{
public:
    explicit CPackageJob(const TInput& aInput) : CGenericJob(aInput) {}

protected:
    void DoExecute() override { SetProgress(50); }
    void Finalize() override
    {
        // The region id is carried from the input to the result, so the 42 given to the job below
        // can be recognised both in the client's packages and in the job itself.
        TUpdatePackage package;
        package.regionId = Input().regionId;
        SetResult({package});
    }
};

} // namespace

TEST(ExportedJobs, ClientJobThroughTheExecutor)
{
    ChartfixTest::RecordingChartfixObserver client;
    ChartfixTest::AllowAllStrategy strategy;
    CJobExecutor executor(strategy, 1);
    auto job = boost::make_shared<CPackageJob>(TInput{42});
    job->AttachObserver(boost::make_shared<CJobObserver>(client));
    // Both observers report to the same client. With ECatalogRefresh3 and one package the expected
    // record reads "3 1"; the next test, with ECatalogNoRefresh and a job that has not run,
    // expects "1 0".
    job->AttachObserver(boost::make_shared<CGetUpdateCatalogObserver>(client, ECatalogRefresh3));
    executor.AddNewJob(job);
    // The deadline keeps a stuck job from hanging the test run: after one second the loop ends and
    // the idle check below fails. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!executor.IsIdle() && std::chrono::steady_clock::now() < deadline) {
        executor.ExecutePendingJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(executor.IsIdle());
    const std::string h = std::to_string(job->GetJobHandle());
    const auto calls = client.Calls();
    // Two of the calls are looked up by position, so too short a list has to stop the test here.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "JobAdded " + h + " EErrorNone");
    EXPECT_EQ(calls[1], "JobStarted " + h);
    // The two completion calls come in the observers' order, which is not fixed.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UpdateCatalog " + h + " 3 1 EErrorNone"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "JobFinished " + h + " 2 EErrorNone"), calls.end());
    ASSERT_EQ(client.UpdatePackages().size(), 1u);
    EXPECT_EQ(client.UpdatePackages().front().regionId, 42);
    // Reads the result from the job through its result interface, without going through an
    // observer.
    EXPECT_EQ(IJobWithResult<std::vector<TUpdatePackage>>::GetResult(*job).front().regionId, 42);
}

TEST(ExportedJobs, ObserverClassesMakeOneCallEach)
{
    ChartfixTest::RecordingChartfixObserver client;
    CGetInstalledProductsRegionsObserver installed(client);
    CGetUpdateCatalogObserver catalog(client, ECatalogNoRefresh);
    // The copy is not called; making it shows that a client can copy the observer.
    const CGetUpdateCatalogObserver copy(catalog);
    CPackageJob job(TInput{1});
    // The casts give both list elements one pointer type, without which the list's type could not
    // be deduced. Added, started and progress notices must leave the client without a call.
    for (IJobObserver* observer :
         {static_cast<IJobObserver*>(&installed), static_cast<IJobObserver*>(&catalog)}) {
        observer->OnAdded(job);
        observer->OnStarted(job);
        observer->OnProgress(job);
    }
    EXPECT_TRUE(client.Calls().empty());
    // The job has not run, so it has no packages and no error, and completion still makes exactly
    // one call.
    catalog.OnCompleted(job);
    EXPECT_EQ(client.Calls(), std::vector<std::string>{"UpdateCatalog " + std::to_string(job.GetJobHandle()) +
                                                       " 1 0 EErrorNone"});
    // The job's result is a list of update packages, not the type this observer needs, so
    // completion throws instead of reporting a wrong result.
    EXPECT_THROW(installed.OnCompleted(job), std::bad_cast) << "attached only to jobs of its result type";
}
