// How long the calling (GUI) thread stands still when the adapter replaces the engine module of one
// stick by another's, or is destroyed, while the old engine is busy: with a catalog refresh hanging
// on an update service that stopped answering, and with CHECKSUMS.MD5 being written over a stick
// that holds a large file. Prints each case's longest call and the longest of all; the GUI thread
// may stand still for 50 ms at most.
//
//   module_swap_bench [MiB of the large file = 1024] [rounds = 3]
#include <Lodestar/ChecksumChecker.h>
#include <Lodestar/LodestarLibraryAdapter.h>

#include <Chartfix/CKeyProvider.h>

#include "BenchTiming.h"
#include "Files.h"
#include "GeneralJsonBuilder.h"
#include "GeneratedStick.h"
#include "ServedMirror.h"
#include "TempDir.h"
#include "TestKeys.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsOf(const std::function<void()>& aCall)
{
    const auto start = Clock::now();
    aCall();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits (up to 20 s) until the condition holds.
void WaitFor(const std::function<bool()>& aDone, const char* aWhat)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!aDone()) {
        BenchTiming::check(Clock::now() < deadline, aWhat);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A stick as the head unit leaves it, with a large (sparse) file among its packages.
void LayOutStick(const std::string& aRoot, const TestSupport::GeneratedStick& aSet, std::uint64_t aLargeBytes)
{
    const std::string metaData = aRoot + "/VeltorNDSUpdate/meta_data";
    std::filesystem::create_directories(metaData);
    TestSupport::GeneralJsonBuilder().write(metaData + "/GENERAL.JSON");
    std::filesystem::copy(aSet.deviceDir(), metaData + "/nds_meta_data",
                          std::filesystem::copy_options::recursive);
    TestSupport::writeFile(metaData + "/ZEPH_0001.xml", "<content/>");
    const std::string large = aRoot + "/VeltorNDSUpdate/packages/nds_update_packages/LARGE.NDS";
    TestSupport::writeFile(large, "");
    std::filesystem::resize_file(large, aLargeBytes);
}

// The library thread: an engine pass every 5 ms, as the adapter's timer gives them.
class Pump
{
public:
    explicit Pump(LodestarLibraryAdapter& aAdapter)
        : iThread([this, &aAdapter] {
              while (!iStop) {
                  aAdapter.RunModule();
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {}
    ~Pump()
    {
        iStop = true;
        iThread.join();
    }

private:
    std::atomic<bool> iStop{false};
    std::thread iThread;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchTiming::run([&] {
        const std::uint64_t largeMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
        const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

        CKeyProvider::SetPublicKey(TestSupport::TestKeys::shared().publicKeyBase64());
        const TestSupport::GeneratedStick set(1, 2, 2);
        TestSupport::ServedMirror mirror(set.mirrorDir());
        const QString uri = QString::fromStdString(mirror.sourceUri());
        TestSupport::TempDir sticks;
        const QString first = QString::fromStdString(sticks.file("first"));
        const QString second = QString::fromStdString(sticks.file("second"));
        LayOutStick(first.toStdString(), set, largeMiB << 20);
        LayOutStick(second.toStdString(), set, largeMiB << 20);
        const auto requests = [&] { return mirror.server().requestLines().size(); };

        double refreshSwap = 0;
        double refreshEnd = 0;
        double checksumSwap = 0;
        for (int round = 0; round < rounds; ++round) {
            // A catalog refresh hangs on a service that sends nothing for 30 seconds.
            {
                auto adapter = std::make_unique<LodestarLibraryAdapter>();
                adapter->CreateChartfixModule(first, uri, QString(), *adapter);
                mirror.server().control(R"({"stall": 30, "stall_after": 1})");
                {
                    Pump pump(*adapter);
                    std::size_t before = requests();
                    adapter->GetUpdateCatalog();
                    WaitFor([&] { return requests() > before; }, "the refresh reaches the service");
                    refreshSwap =
                        std::max(refreshSwap, MillisecondsOf([&] {
                                     adapter->CreateChartfixModule(second, uri, QString(), *adapter);
                                 }));
                    before = requests();
                    adapter->GetUpdateCatalog();
                    WaitFor([&] { return requests() > before; },
                            "the new stick's refresh reaches the service");
                }
                refreshEnd = std::max(refreshEnd, MillisecondsOf([&] { adapter.reset(); }));
                mirror.server().control(R"({"reset": true})");
            }
            // CHECKSUMS.MD5 of a stick with a large file is being written on the library thread.
            {
                LodestarLibraryAdapter adapter;
                adapter.CreateChartfixModule(first, uri, QString(), adapter);
                std::atomic<bool> hashing{false};
                bool written = true;
                std::thread library([&] {
                    adapter.WriteToStick(adapter.CurrentStick(), first,
                                         [&](const LodestarLibraryAdapter::StickChanging& aChanging) {
                                             hashing = true;
                                             written = ChecksumChecker(first).CreateChecksumsFile(aChanging);
                                         });
                });
                WaitFor([&] { return hashing.load(); }, "the checksum file is being written");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                checksumSwap = std::max(checksumSwap, MillisecondsOf([&] {
                                            adapter.CreateChartfixModule(second, uri, QString(), adapter);
                                        }));
                library.join();
                BenchTiming::check(!written, "the checksum file of the old stick gives up");
            }
        }

        std::printf("longest call of the calling thread, %d rounds:\n", rounds);
        std::printf("  refresh hanging on a silent service:  stick change %8.2f ms, destruction %8.2f ms\n",
                    refreshSwap, refreshEnd);
        std::printf("  CHECKSUMS.MD5 over a %llu MiB file:   stick change %8.2f ms\n",
                    static_cast<unsigned long long>(largeMiB), checksumSwap);
        std::printf("longest stall: %.2f ms (the GUI thread may stand still 50 ms)\n",
                    std::max({refreshSwap, refreshEnd, checksumSwap}));
        CKeyProvider::SetPublicKey(std::string());
    });
}
