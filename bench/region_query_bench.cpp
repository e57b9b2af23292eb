// The database updater's per-region questions as the engine's update catalog job asks them, over
// generated sticks of one product with 10, 100 and 1000 regions (3 versions by default), once with
// only the catalog on the stick and once with every update fetched. Per region: the available
// versions, the incremental update to the highest version, the same update forced partial on a
// Client of its own (the engine makes a fresh one for it), and the removal (to version 0). Prints
// the wall time, the bytes read (rchar of /proc/self/io) and the read system calls, each per
// region, with the growth against the smallest shape: flat per-region figures (x1) mean the
// questions cost the same however large the product grows.
// No standard tool does this work, so there is no ratio against one.
// Usage: region_query_bench [versions, default 3] [runs, default 3] [largest shape, default 1000]
#include "GeneratedStick.h"
#include "TestKeyProvider.h"

#include "BenchTiming.h"

#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <string>

using namespace Veltor::Nds::Update;
using BenchTiming::check;

namespace {

struct IoCounters
{
    long long bytes = 0;
    long long calls = 0;
};

// Bytes and read calls of this process so far.
IoCounters ioCounters()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    IoCounters counters;
    while (io >> key >> value) {
        if (key == "rchar:")
            counters.bytes = value;
        else if (key == "syscr:")
            counters.calls = value;
    }
    return counters;
}

void copyCatalog(const TestSupport::GeneratedStick& stick)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stick.mirrorDir())) {
        if (entry.path().filename() != "PRODUCT.NUC")
            continue;
        const auto target = stick.fetchDir() / std::filesystem::relative(entry.path(), stick.mirrorDir());
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
    }
}

struct Measure
{
    double seconds = 0;
    IoCounters io;
};

// Every region's questions on one Client, the partial ones on a fresh Client each.
Measure askEveryRegion(const TestSupport::GeneratedStick& stick, int runs)
{
    TestSupport::TestKeyProvider keys;
    ClientConfig config(stick.fetchDir(), stick.deviceDir(), "eng", "GBR");
    config.setKeyProvider(keys);
    ClientConfig partialConfig = config;
    partialConfig.setForcePartialUpdates(true);
    const int highest = stick.versions();
    Measure best;
    best.seconds = 1e300;
    for (int run = 0; run < runs; ++run) {
        Client client(config);
        const IoCounters before = ioCounters();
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
        const IoCounters after = ioCounters();
        if (seconds < best.seconds)
            best = Measure{seconds, IoCounters{after.bytes - before.bytes, after.calls - before.calls}};
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int versions = argc > 1 ? std::atoi(argv[1]) : 3;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int largest = argc > 3 ? std::atoi(argv[3]) : 1000;
    Log::setLevel(Log::LevelError);
    std::printf("region questions, 1 product, %d versions, best of %d runs, 4 questions per region\n",
                versions, runs);
    std::printf("%8s %9s %10s %12s %14s %12s\n", "regions", "fetched", "time s", "us/region", "read/region",
                "reads/region");
    std::map<bool, Measure> first;
    for (int regions = 10; regions <= largest; regions *= 10) {
        TestSupport::GeneratedStick stick(1, regions, versions);
        for (const bool everything : {false, true}) {
            if (everything)
                stick.prefetch();
            else
                copyCatalog(stick);
            const Measure m = askEveryRegion(stick, runs);
            const Measure& base = first.emplace(everything, m).first->second;
            const double perRegion = 1.0 / regions;
            const double baseRegions = 10.0;
            std::printf("%8d %9s %10.3f %12.1f %14.0f %12.1f   per region x%.2f time, x%.2f bytes\n", regions,
                        everything ? "all" : "catalog", m.seconds, m.seconds * 1e6 * perRegion,
                        m.io.bytes * perRegion, m.io.calls * perRegion,
                        (m.seconds * perRegion) / (base.seconds / baseRegions),
                        (m.io.bytes * perRegion) / (base.io.bytes / baseRegions));
        }
    }
    return 0;
}
