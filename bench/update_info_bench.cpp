// InfoCollectorImpl::getInfo over a completely fetched plan (it re-validates every summary and
// update file) against `sha256sum` over the same files.
// Usage: update_info_bench [MiB per update file, default 50] [update files, default 6] [runs, default 3]
#include "api/RelativePath.h"
#include "plan/InfoCollectorImpl.h"
#include "plan/UpdatePlanner.h"

#include "Files.h"
#include "MirrorBuilder.h"
#include "TempDir.h"
#include "TestKeyProvider.h"

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Veltor::Nds::Update;
using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

namespace {

// Random-ish bytes from xorshift64.
std::string content(size_t bytes, uint64_t seed)
{
    std::string data(bytes, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::copy_n(reinterpret_cast<const char*>(&state), 8, data.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const int files = argc > 2 ? std::atoi(argv[2]) : 6;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    // The update 1 -> 2 of one product, built straight into the fetch folder: one partial update
    // file per region plus its summary and the catalog.
    TestSupport::TempDir dir;
    const Product product(1, 2, 3);
    const std::string fetchDir = dir.file("fetch");
    std::vector<std::string> paths;
    {
        TestSupport::MirrorBuilder mirror(fetchDir, product);
        mirror.addVersion(1, "V1", "");
        mirror.addVersion(2, "V2", "");
        for (int region = 1; region <= files; ++region) {
            TestSupport::MirrorTransaction transaction;
            transaction.fromVersion = 1;
            transaction.toVersion = 2;
            transaction.regionId = region;
            transaction.blockId = 1;
            transaction.sourceUri = "R" + std::to_string(region) + ".NDS";
            transaction.content = content(mebibytes << 20, static_cast<uint64_t>(region));
            transaction.destinationUri = "PRODUCT/R" + std::to_string(region) + ".NDS";
            transaction.transactionType = 0;
            mirror.addTransaction(transaction);
            paths.push_back(fetchDir + "/" +
                            RelativePath::of(ResourceRequest(product, 1, 2, transaction.sourceUri)));
        }
        mirror.build();
        paths.push_back(fetchDir + "/" + RelativePath::of(SummaryRequest(product, 1, 2)));
    }

    TestSupport::TestKeyProvider keys;
    ClientConfig config(fetchDir, dir.file("device"), "eng", "GBR");
    config.setKeyProvider(keys);
    UpdatePlan plan;
    UpdatePlanner(config).planProduct(product, 1, 2, plan);
    const InfoCollectorImpl collector(config);
    const auto collect = [&] {
        UpdateInfo info;
        collector.getInfo(product, plan, info);
        check(info.isFetched() && info.getFetchedDataSize() == info.getDataSize(),
              "every file fetched and valid");
    };
    std::string command = "sha256sum";
    for (const std::string& path : paths)
        command += " " + shellQuote(path);
    command += " >/dev/null";
    const auto sha256sum = [&] { check(TestSupport::run(command) == 0, "sha256sum"); };

    collect(); // warms the cache for both
    sha256sum();
    const double ours = bestSeconds(runs, collect);
    const double theirs = bestSeconds(runs, sha256sum);

    const double size = static_cast<double>(mebibytes * static_cast<size_t>(files));
    std::printf("plan: %d update files of %zu MiB (%.0f MiB) and one summary, best of %d runs, warm cache\n",
                files, mebibytes, size, runs);
    std::printf("InfoCollectorImpl::getInfo : %8.3f s  (%7.1f MiB/s)\n", ours, size / ours);
    std::printf("sha256sum                  : %8.3f s  (%7.1f MiB/s)\n", theirs, size / theirs);
    std::printf("ratio ours/sha256sum       : %8.2f\n", ours / theirs);
    return 0;
}
