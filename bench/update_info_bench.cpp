// The update information question over a completely fetched plan, asked through the Client as the
// engine asks it: the first question (nothing kept yet: every summary and update file is read and
// checked, several files at a time) and the same question repeated (answered from the checks kept
// while the files stay as they were). The peer is `openssl dgst -sha256` over the same files, the
// strongest ordinary use of the standard tool (it hashes with the processor's SHA instructions);
// `sha256sum`, which may not, is printed beside it.
// Usage: update_info_bench [MiB per update file, default 50] [update files, default 6] [runs, default 3]
#include "api/RelativePath.h"
#include "sqlite/DatabaseImageCache.h"
#include "verify/FileVerdicts.h"

#include <Veltor/Nds/Update/Client.h>

#include "Files.h"
#include "MirrorBuilder.h"
#include "TempDir.h"
#include "TestKeyProvider.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Veltor::Nds::Update;
using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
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
                transaction.content =
                    TestSupport::pseudoRandomBytes(mebibytes << 20, static_cast<uint64_t>(region));
                transaction.destinationUri = "PRODUCT/R" + std::to_string(region) + ".NDS";
                transaction.transactionType = 0;
                mirror.addTransaction(transaction);
                paths.push_back(fetchDir + "/" +
                                RelativePath::of(ResourceRequest(product, 1, 2, transaction.sourceUri)));
            }
            mirror.build();
            paths.push_back(fetchDir + "/" + RelativePath::of(SummaryRequest(product, 1, 2)));
        }
        // Files fetched a while ago, as on a stick in use: checks of files younger than the time
        // stamps' granularity are not kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        TestSupport::TestKeyProvider keys;
        ClientConfig config(fetchDir, dir.file("device"), "eng", "GBR");
        config.setKeyProvider(keys);
        const Client client(config);
        const auto ask = [&] {
            UpdateInfo info;
            client.getUpdateInfo(product, 1, 2, info);
            check(info.isFetched() && info.getFetchedDataSize() == info.getDataSize(),
                  "every file fetched and valid");
        };
        const auto forget = [] {
            DatabaseImageCache::shared().clear();
            FileVerdicts::shared().clear();
        };
        std::string fileList;
        for (const std::string& path : paths)
            fileList += " " + shellQuote(path);
        const auto tool = [&](const std::string& command) {
            return [&, command] {
                check(TestSupport::run(command + fileList + " >/dev/null") == 0, command.c_str());
            };
        };
        const auto openssl = tool("openssl dgst -sha256");
        const auto sha256sum = tool("sha256sum");

        ask(); // warms the page cache for all
        const double first = bestSeconds(runs, forget, ask);
        ask();
        check(FileVerdicts::shared().hits() >= static_cast<size_t>(files),
              "the repeated question keeps checks");
        const double repeated = bestSeconds(runs, ask);
        const double theirs = bestSeconds(runs, openssl);
        const double weak = bestSeconds(runs, sha256sum);

        const double size = static_cast<double>(mebibytes * static_cast<size_t>(files));
        std::printf(
            "plan: %d update files of %zu MiB (%.0f MiB) and one summary, best of %d runs, warm cache\n",
            files, mebibytes, size, runs);
        std::printf("first question (nothing kept) : %8.3f s  (%7.1f MiB/s)\n", first, size / first);
        std::printf("repeated question             : %8.2f ms\n", repeated * 1e3);
        std::printf("openssl dgst -sha256          : %8.3f s  (%7.1f MiB/s)\n", theirs, size / theirs);
        std::printf("sha256sum                     : %8.3f s  (%7.1f MiB/s)\n", weak, size / weak);
        std::printf("ratio first / openssl dgst    : %8.3f  (target 0.3 at most)\n", first / theirs);
        std::printf("ratio repeated / openssl dgst : %8.3f  (target 0.05 at most)\n", repeated / theirs);
        std::printf("ratio first / sha256sum       : %8.3f\n", first / weak);
    });
}
