// The engine as its client drives it, over the local update service.
//
// 1. Requests: a small region update (a catalog, a summary and two small files) from UpdateMap to
//    OnScheduledTaskFinished, with the module's Run called in a tight loop on this thread: wall
//    time per request, passes per request and CPU time per pass (this thread's). Each update is
//    restored (untimed) before the next.
// 2. Throughput: one region update whose file is large (500 MiB unless told), fetched by the fetch
//    job (catalog, summary, the file with its signature checked as it arrives, synced and renamed)
//    against curl on the same file: `curl -s -o /dev/null` (the network and HTTP alone, the
//    strongest peer), `curl -s -o FILE` (curl writes in pieces of a few KiB), and that followed by
//    `sync` of the file (the engine syncs what it fetched). The files are compared with `cmp`.
// Usage: engine_request_bench [requests, default 20] [MiB, default 500] [runs, default 3]
#include "ClientPackages.h"
#include "ModuleStick.h"
#include "RecordingChartfixObserver.h"

#include "Files.h"
#include "GeneratedStick.h"
#include "MirrorBuilder.h"
#include "ServedMirror.h"
#include "TempDir.h"

#include "BenchTiming.h"

#include <Chartfix/CChartfixModule.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CJobObserver.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

using BenchTiming::check;
using ChartfixTest::ClientPackage;
using ChartfixTest::RecordingChartfixObserver;
using TestSupport::shellQuote;
using namespace NChartfix;

namespace {

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the finished requests, so that waiting for one costs the pumping loop next to nothing.
class CountingClient : public RecordingChartfixObserver
{
public:
    void OnScheduledTaskFinished(const TInstalledPackage& package, std::vector<int32_t> ids,
                                 NChartfixScheduler::TaskType type) override
    {
        RecordingChartfixObserver::OnScheduledTaskFinished(package, ids, type);
        ++finished;
    }
    std::atomic<int> finished{0};
};

// Pumps in a tight loop until one more request has finished; the passes made.
long runUntilFinished(CChartfixModule& module, CountingClient& client)
{
    const int target = client.finished + 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    long passes = 0;
    while (client.finished < target) {
        module.Run();
        if ((++passes & 0xffff) == 0)
            check(std::chrono::steady_clock::now() < deadline, "a request finishes");
    }
    return passes;
}

// Pumps gently (the adapter's timer runs far slower still) until the engine is idle.
void runUntilIdle(CChartfixModule& module)
{
    while (!module.GetChartfixRunner()->IsIdle()) {
        module.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void readTheStick(CChartfixModule& module, RecordingChartfixObserver& client)
{
    module.GetChartfix()->GetInstalledProductsRegions(
        boost::make_shared<CGetInstalledProductsRegionsObserver>(client));
    module.GetChartfix()->GetUpdateCatalog(
        ECatalogRefresh3, EIncludeZeroAndHighestVersion,
        boost::make_shared<CGetUpdateCatalogObserver>(client, ECatalogRefresh3),
        EPreferredUpdateTypeIncremental);
    runUntilIdle(module);
}

void requests(int count)
{
    ChartfixTest::ModuleStick stick(1, 2, 2);
    TestSupport::ServedMirror served(stick.MirrorDir());
    CountingClient client;
    CChartfixModule module(client);
    stick.CreateEngine(module, client, served.sourceUri());
    const auto scheduler = module.GetChartfixScheduler();
    scheduler->SetChartfixEngine(module.GetChartfix());
    readTheStick(module, client);
    const TInstalledPackage package = ClientPackage(client, 1, 1);
    const std::string finished =
        "OnScheduledTaskFinished 1 0 " + std::to_string(package.GetUpdatePackage().updateId);
    const std::string restored = "OnScheduledTaskFinished 1 3";

    double wall = 0;
    double cpu = 0;
    long passes = 0;
    for (int i = 0; i < count; ++i) {
        client.TakeCalls();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadSeconds();
        scheduler->UpdateMap(package);
        passes += runUntilFinished(module, client);
        cpu += threadSeconds() - startCpu;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        check(client.Calls().back() == finished, "the update finished");
        scheduler->RestoreMap(package);
        runUntilFinished(module, client);
        check(client.Calls().back() == restored, "the restore finished");
    }
    std::printf(
        "small region update, UpdateMap to OnScheduledTaskFinished, Run in a tight loop (%d requests)\n",
        count);
    std::printf("  per request       %8.2f ms wall, %8.0f passes\n", 1e3 * wall / count,
                static_cast<double>(passes) / count);
    std::printf("  per pass          %8.2f us CPU of the pumping thread\n",
                1e6 * cpu / static_cast<double>(passes));
}

// A stick of one product with one region, and a mirror whose 1 -> 2 update of the region is one
// large file of pseudo-random bytes.
struct LargeUpdate
{
    explicit LargeUpdate(std::size_t mebibytes) : stick(1, 1, 2)
    {
        const std::string content = TestSupport::pseudoRandomBytes(mebibytes << 20);
        TestSupport::MirrorBuilder mirror(folder.file("mirror"), TestSupport::GeneratedStick::product(1));
        mirror.addVersion(0, "", "");
        mirror.addVersion(1, "2016.Q1", "2016-01-15 00:00:00");
        mirror.addVersion(2, "2016.Q2", "2016-01-15 00:00:00");
        mirror.addTransaction(TestSupport::makeTransaction(0, 1, 1, 1, "FULL_BB1.NDS", "full block database",
                                                           "P1/R1/BB1.NDS", 0));
        mirror.addTransaction(
            TestSupport::makeTransaction(1, 2, 1, 1, "LARGE_BB1.NDS", content, "P1/R1/BB1.NDS", 0));
        mirror.addTransaction(TestSupport::makeTransaction(
            1, 2, -1, -1, "PL_META.SQL",
            "INSERT OR IGNORE INTO versionTable VALUES (2, '2016.Q2', '2016-01-15 00:00:00');\n",
            "P1/PRODUCT.NDS", 2));
        mirror.build();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.file("mirror"))) {
            if (entry.path().filename() == "LARGE_BB1.NDS")
                relativePath = std::filesystem::relative(entry.path(), folder.file("mirror")).string();
        }
        check(!relativePath.empty(), "building the mirror");
    }

    TestSupport::TempDir folder;
    ChartfixTest::ModuleStick stick;
    std::string relativePath;
};

void throughput(std::size_t mebibytes, int runs)
{
    LargeUpdate update(mebibytes);
    TestSupport::ServedMirror served(update.folder.file("mirror"));
    RecordingChartfixObserver client;
    CChartfixModule module(client);
    update.stick.CreateEngine(module, client, served.sourceUri());
    readTheStick(module, client);
    int32_t id = -1;
    for (const auto& package : client.UpdatePackages())
        if (package.regionId == 1 && package.versionId == 2)
            id = package.updateId;
    check(id != -1, "the large update is offered");
    const std::string fetched = update.stick.FetchDir() + "/" + update.relativePath;

    const double ours = BenchTiming::bestSeconds(
        runs,
        [&] {
            module.GetChartfix()->AddDeleteFetchedJob(id, boost::make_shared<CJobObserver>(client));
            runUntilIdle(module);
            check(!TestSupport::exists(fetched), "the previous fetch deleted");
        },
        [&] {
            const int32_t handle =
                module.GetChartfix()->AddFetchJob(id, boost::make_shared<CJobObserver>(client));
            runUntilIdle(module);
            check(module.GetChartfix()->GetJobInfo(handle).jobState == EJobStateSucceeded, "the fetch job");
        });
    const std::string theirs = update.folder.file("curl.bin");
    const std::string url = shellQuote(served.sourceUri() + "&uri=" + update.relativePath);
    const auto curl = [&](const std::string& command) {
        return BenchTiming::bestSeconds(runs,
                                        [&] { check(TestSupport::run(command) == 0, command.c_str()); });
    };
    const double curlToNothing = curl("curl -s --noproxy '*' -o /dev/null " + url);
    const std::string toFile = "curl -s --noproxy '*' -o " + shellQuote(theirs) + " " + url;
    const double curlOnly = curl(toFile);
    const double curlSynced = curl(toFile + " && sync " + shellQuote(theirs));
    check(TestSupport::run("cmp -s " + shellQuote(fetched) + " " + shellQuote(theirs)) == 0, "equal files");

    const double size = static_cast<double>(mebibytes);
    const auto line = [&](const char* what, double seconds) {
        std::printf("  %-22s %8.3f s  %8.1f MiB/s  ratio %5.2f\n", what, seconds, size / seconds,
                    ours / seconds);
    };
    std::printf("region update of one %zu MiB file over HTTP (best of %d); ratio: the fetch job / the peer\n",
                mebibytes, runs);
    std::printf("  fetch job              %8.3f s  %8.1f MiB/s\n", ours, size / ours);
    line("curl -s -o /dev/null", curlToNothing);
    line("curl -s -o FILE", curlOnly);
    line("curl -s -o FILE && sync", curlSynced);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const int count = argc > 1 ? std::atoi(argv[1]) : 20;
        const std::size_t mebibytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
        const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
        requests(count);
        throughput(mebibytes, runs);
    });
}
