// The database updater's per-region questions as the engine's update catalog job asks them, over
// generated sticks of one product with 10, 100 and 1000 regions (3 versions by default), once with
// only the catalog on the stick and once with every update fetched. Per region: the available
// versions, the incremental update to the highest version, the same update forced partial on a
// Client of its own (the engine makes a fresh one for it), and the removal (to version 0).
//
// Prints the wall time, the processor time, the bytes read (rchar of /proc/self/io) and the read
// system calls, each per region, with the growth against the smallest shape: flat per-region
// figures (x1) mean the questions cost the same however large the product grows. The first run
// after the files have settled pays for the indexed images of the catalog and the summaries; the
// best of the runs after it shows the steady cost. No standard tool does this work, so there is
// no ratio against one.
//
// Usage: region_query_bench [versions, default 3] [runs after the first, default 3] [largest, 1000]
#include "GeneratedStick.h"
#include "TestKeyProvider.h"

#include "BenchTiming.h"

#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace Veltor::Nds::Update;
using BenchTiming::check;
using BenchTiming::IoCounters;
using BenchTiming::ioCounters;

namespace {

// Processor time of this process so far (user and system), in seconds.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Measure
{
    double seconds = 0;
    double cpu = 0;
    IoCounters io;
};

// Every region's questions on one Client, the partial ones on a fresh Client each.
Measure askEveryRegion(const TestSupport::GeneratedStick& stick)
{
    TestSupport::TestKeyProvider keys;
    ClientConfig config(stick.fetchDir(), stick.deviceDir(), "eng", "GBR");
    config.setKeyProvider(keys);
    ClientConfig partialConfig = config;
    partialConfig.setForcePartialUpdates(true);
    const int highest = stick.versions();
    const Client client(config);
    const IoCounters before = ioCounters();
    const double cpuBefore = cpuSeconds();
    const double seconds = BenchTiming::bestSeconds(1, [&] {
        for (int regionId = 1; regionId <= stick.regions(); ++regionId) {
            const UpdateRegion region = TestSupport::GeneratedStick::region(1, regionId);
            std::list<VersionInfo> versions;
            client.getAvailableVersions(region, versions);
            check(versions.size() > static_cast<std::size_t>(highest), "every version listed");
            UpdateInfo incremental;
            client.getUpdateInfo(region, 1, highest, incremental);
            UpdateInfo partial;
            Client(partialConfig).getUpdateInfo(region, 1, highest, partial);
            UpdateInfo removal;
            client.getUpdateInfo(region, 1, 0, removal);
            check(incremental.getNumOperations() > 0, "the update is measured");
        }
    });
    const double cpu = cpuSeconds() - cpuBefore;
    const IoCounters after = ioCounters();
    return Measure{seconds, cpu, after - before};
}

// Files fetched a while ago, as on a stick in use: waits out the time stamps' granularity
// (within it, the updater reads a file anew for every question).
void letSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const int versions = argc > 1 ? std::atoi(argv[1]) : 3;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
        const int largest = argc > 3 ? std::atoi(argv[3]) : 1000;
        Log::setLevel(Log::LevelError);
        {
            // The first questions of the process pay for loading and warming up: not measured.
            TestSupport::GeneratedStick warmUp(1, 10, versions);
            warmUp.prefetch();
            askEveryRegion(warmUp);
        }
        std::printf(
            "region questions, 1 product, %d versions, 4 questions per region: the first run (making the "
            "images), then the best of %d more\n",
            versions, runs);
        std::printf("%8s %9s %13s %13s %12s %12s %14s %12s\n", "regions", "fetched", "first us/reg",
                    "first B/reg", "us/region", "cpu us/reg", "read/region", "reads/region");
        std::map<bool, Measure> smallest;
        for (int regions = 10; regions <= largest; regions *= 10) {
            TestSupport::GeneratedStick stick(1, regions, versions);
            for (const bool everything : {false, true}) {
                if (everything)
                    stick.prefetch();
                else
                    stick.prefetchCatalogs();
                letSettle();
                const Measure first = askEveryRegion(stick);
                Measure best = askEveryRegion(stick);
                for (int run = 1; run < runs; ++run) {
                    const Measure m = askEveryRegion(stick);
                    if (m.seconds < best.seconds)
                        best = m;
                }
                const double perRegion = 1.0 / regions;
                const Measure& base = smallest.emplace(everything, best).first->second;
                const double baseRegion = 1.0 / 10;
                std::printf(
                    "%8d %9s %13.1f %13.0f %12.1f %12.1f %14.0f %12.1f   per region x%.2f time, x%.2f cpu, "
                    "x%.2f bytes\n",
                    regions, everything ? "all" : "catalog", first.seconds * 1e6 * perRegion,
                    first.io.bytes * perRegion, best.seconds * 1e6 * perRegion, best.cpu * 1e6 * perRegion,
                    best.io.bytes * perRegion, best.io.calls * perRegion,
                    (best.seconds * perRegion) / (base.seconds * baseRegion),
                    (best.cpu * perRegion) / (base.cpu * baseRegion),
                    (best.io.bytes * perRegion) / std::max(1.0, base.io.bytes * baseRegion));
            }
        }
    });
}
