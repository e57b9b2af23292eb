// The update catalog job over generated sticks of N products x M regions x K versions, for N*M of
// 10, 100 and 1000 (the regions of one product growing, and the products growing), once with only
// the catalogs on the stick and once with every update fetched. Prints the wall time of the job,
// the bytes it read (read system calls of the process) and the database updater's getUpdateInfo
// calls, each also per region, with the per-region growth against the smallest shape of the
// series: flat per-region figures (x1) mean the job grows linearly.
// No standard tool does this work, so there is no ratio against one.
// Usage: catalog_job_bench [versions, default 3] [runs, default 3]
#include "EngineStick.h"

#include "jobs/CGetUpdateCatalogJob.h"

#include "GeneratedStick.h"

#include "BenchTiming.h"

#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixLog.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using BenchTiming::check;
using namespace NChartfix;

namespace {

// Counts the log lines that follow each getUpdateInfo call of the strategy.
class CallCounter : public IChartfixLogger
{
public:
    void LogInformation(const std::string& aText) override
    {
        for (const char* prefix : {"GetUpdateInfo: productId", "GetUpdateInfoIncr:", "GetUpdateInfoPart:"})
            if (aText.rfind(prefix, 0) == 0)
                ++calls;
    }
    void LogError(const std::string&) override { ++errors; }
    void LogWarning(const std::string&) override {}
    void LogException(const std::string&) override {}
    void LogTrace(const std::string&) override {}

    std::atomic<long> calls{0};
    std::atomic<long> errors{0};
};

long long folderBytes(const std::string& folder)
{
    long long bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += static_cast<long long>(entry.file_size());
    return bytes;
}

struct Measure
{
    double seconds = 0;
    long long bytes = 0;
    long calls = 0;
    std::size_t packages = 0;
};

Measure runJob(ChartfixTest::EngineStick& stick, CallCounter& counter, int runs)
{
    Measure best;
    best.seconds = 1e300;
    for (int run = 0; run < runs; ++run) {
        CUpdateRegistry registry;
        auto job = boost::make_shared<CGetUpdateCatalogJob>(
            CGetCatalogJobInput{stick.Config(), registry, boost::none, ECatalogNoRefresh,
                                EIncludeZeroAndHighestVersion, TSourceList(), stick.General()});
        counter.calls = 0;
        const BenchTiming::IoCounters before = BenchTiming::ioCounters();
        const double seconds =
            BenchTiming::bestSeconds(1, [&job] { check(ChartfixTest::RunJob(job), "job done"); });
        const long long bytes = (BenchTiming::ioCounters() - before).bytes;
        check(job->GetError() == EErrorNoSourcesConfigured, "job without errors of its own");
        if (seconds < best.seconds)
            best = Measure{seconds, bytes, counter.calls, job->GetResult().size()};
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const int versions = argc > 1 ? std::atoi(argv[1]) : 3;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
        const auto counter = boost::make_shared<CallCounter>();
        ChartfixLog::RegisterLogger(counter);

        struct Shape
        {
            const char* series;
            int products;
            int regions;
        };
        // Two series to N*M = 1000: the regions of one product growing, and the products growing.
        const Shape shapes[] = {{"regions", 1, 10},  {"regions", 1, 100},  {"regions", 1, 1000},
                                {"products", 1, 10}, {"products", 10, 10}, {"products", 100, 10}};
        std::printf("catalog job, %d versions, best of %d runs, no refresh (catalogs on the stick)\n",
                    versions, runs);
        std::printf("%9s %8s %8s %9s %10s %12s %14s %14s %12s %9s %12s\n", "series", "products", "regions",
                    "fetched", "time s", "us/region", "bytes read", "read/region", "stick/region", "packages",
                    "calls/region");
        {
            // The first job of the process pays for loading and warming up: not measured.
            TestSupport::GeneratedStick warmUp(1, 10, versions);
            ChartfixTest::EngineStick stick(warmUp.deviceDir(), warmUp.fetchDir());
            warmUp.prefetchCatalogs();
            runJob(stick, *counter, runs);
        }
        // Per-region time and bytes of the first shape of each series and mode, to print the growth.
        std::map<std::string, std::pair<double, double>> first;
        for (const Shape& shape : shapes) {
            TestSupport::GeneratedStick generated(shape.products, shape.regions, versions);
            ChartfixTest::EngineStick stick(generated.deviceDir(), generated.fetchDir());
            const double regions = static_cast<double>(shape.products) * shape.regions;
            for (const bool everything : {false, true}) {
                if (everything)
                    generated.prefetch();
                else
                    generated.prefetchCatalogs();
                const Measure m = runJob(stick, *counter, runs);
                const double time = m.seconds * 1e6 / regions;
                const double bytes = m.bytes / regions;
                std::printf("%9s %8d %8d %9s %10.3f %12.1f %14lld %14.0f %12.0f %9zu %12.2f", shape.series,
                            shape.products, shape.regions, everything ? "all" : "catalogs", m.seconds, time,
                            m.bytes, bytes, folderBytes(generated.fetchDir()) / regions, m.packages,
                            m.calls / regions);
                const std::string key = std::string(shape.series) + (everything ? " all" : " catalogs");
                const auto base = first.emplace(key, std::make_pair(time, bytes)).first->second;
                std::printf("   per region x%.2f time, x%.2f bytes\n", time / base.first,
                            bytes / base.second);
            }
        }
        ChartfixLog::CleanLogger();
    });
}
