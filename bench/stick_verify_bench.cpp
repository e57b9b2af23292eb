// The check of a stick's update folder against its CHECKSUMS.MD5 (about 3 GiB: 256 MiB files,
// 2,000 of 512 KiB, 10,000 small ones), as the program runs it (the USB manager on the GUI thread,
// the checksum worker on its own), against `md5sum -c --quiet CHECKSUMS.MD5` over the same folder,
// warm cache: once as one md5sum and once split into as many parts as there are cores, each part
// checked by its own md5sum (`xargs -P`), the strongest ordinary peer. Prints the times and the
// ratios (target: at most 1.1 times the parallel md5sum). Also the largest gap of the GUI thread's
// event loop (a 1 ms timer) during the check and during a finalisation that writes CHECKSUMS.MD5 for
// the same folder through the engine adapter (target: below 50 ms), and how long a cancelled check
// takes to answer, while it hashes and while it reads a listing of 1.2 million lines (target: below
// 100 ms); md5sum must accept what the finalisation wrote.
//
//   stick_verify_bench [files of 256 MiB = 8] [runs = 3]
#include "devices/ChecksumWorker.h"
#include "devices/UsbManager.h"
#include "supervisor/LodestarStickEngine.h"

#include "support/EngineWorld.h"

#include "BenchTiming.h"
#include "Files.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr std::uint64_t kLargeSize = 256u << 20;
constexpr int kMediumFiles = 2000;
constexpr std::uint64_t kMediumSize = 512u << 10;
constexpr int kSmallFiles = 10000;
constexpr std::uint64_t kSmallSize = 2048;

void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TestSupport::writePseudoRandomFile(path, size, seed);
}

void MakeTree(const std::string& update, int largeFiles)
{
    for (int i = 0; i < largeFiles; ++i)
        WriteRandomFile(update + "/packages/nds_update_packages/00000001/L" + std::to_string(i) + ".NDS",
                        kLargeSize, 1 + i);
    for (int i = 0; i < kMediumFiles; ++i)
        WriteRandomFile(update + "/packages/nds_update_packages/R" + std::to_string(i % 40) + "/BB" +
                            std::to_string(i) + ".NDS",
                        kMediumSize, 100 + i);
    for (int i = 0; i < kSmallFiles; ++i)
        WriteRandomFile(update + "/meta_data/nds_meta_data/T" + std::to_string(i % 100) + "/S" +
                            std::to_string(i) + ".NDS",
                        kSmallSize, 100000 + i);
}

// The largest gap between two ticks of a 1 ms timer on this thread while the event loop runs
// until done answers true.
double RunMeasuringGaps(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 largest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    ticks.start();
    while (!done()) {
        BenchTiming::check(clock.elapsed() < timeoutMs, "the work ended in time");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return largest / 1e6;
}

// A CHECKSUMS.MD5 just below the reader's 64 MiB: 1.2 million lines naming files that are not there.
void WriteHugeListing(const std::string& path)
{
    std::string listing;
    listing.reserve(64u << 20);
    for (int i = 0; i < 1200000; ++i)
        listing += "d41d8cd98f00b204e9800998ecf8427e  ./absent/" + std::to_string(i) + ".NDS\n";
    BenchTiming::check(listing.size() < (64u << 20), "the listing is one the check reads");
    TestSupport::writeFile(path, listing);
}

// Milliseconds from the worker's Cancel, delayMs after the check of the stick began, to its answer.
double CancelledCheckMs(const std::string& stick, int delayMs)
{
    ChecksumWorker worker;
    QThread thread;
    worker.moveToThread(&thread);
    thread.start();
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> cancelledAt{-1};
    std::atomic<qint64> answeredAt{-1};
    std::atomic<bool> cancelled{false};
    QObject::connect(
        &worker, &ChecksumWorker::CheckComplete, &worker,
        [&](ChecksumWorker::WorkerResult aResult) {
            cancelled = aResult == ChecksumWorker::WorkerCanceled;
            answeredAt = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    worker.OnStart(QString::fromStdString(stick));
    QThread::msleep(static_cast<unsigned long>(delayMs));
    cancelledAt = clock.nsecsElapsed();
    worker.Cancel();
    while (answeredAt < 0)
        QThread::msleep(1);
    BenchTiming::check(cancelled, "the check was still running when it was cancelled");
    thread.quit();
    thread.wait();
    return (answeredAt - cancelledAt) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        QCoreApplication application(argc, argv);
        const int largeFiles = argc > 1 ? std::atoi(argv[1]) : 8;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

        TestSupport::TempDir work;
        const std::string stick = work.file("stick");
        LodestarTest::WriteHeadUnitFiles(stick);
        const std::string update = stick + "/VeltorNDSUpdate";
        MakeTree(update, largeFiles);
        const std::string quoted = TestSupport::shellQuote(update);
        BenchTiming::check(
            TestSupport::run("cd " + quoted +
                             " && find . -type f ! -name CHECKSUMS.MD5 -print0 | xargs -0 md5sum"
                             " > ../listing && mv ../listing CHECKSUMS.MD5") == 0,
            "md5sum lists the folder");
        const int cores = QThread::idealThreadCount();
        BenchTiming::check(TestSupport::run("cd " + TestSupport::shellQuote(work.path()) + " && split -n r/" +
                                            std::to_string(cores) + " " + quoted + "/CHECKSUMS.MD5 part.") ==
                               0,
                           "split the listing");
        const std::string one = "cd " + quoted + " && md5sum -c --quiet CHECKSUMS.MD5";
        const std::string parallel = "cd " + quoted + " && ls " + TestSupport::shellQuote(work.path()) +
                                     "/part.* | xargs -P " + std::to_string(cores) +
                                     " -n 1 md5sum -c --quiet";

        // The program's check, from the stick's arrival to the manager's answer.
        UsbManager manager([](std::unique_ptr<Scoutline::DiscoveryConfig>) { return nullptr; });
        int answers = 0;
        IUsbManager::CheckResult result = IUsbManager::UsbCorrupt;
        QObject::connect(&manager, &IUsbManager::UsbCheckComplete,
                         [&](IUsbManager::CheckResult aResult, QString, uint64_t) {
                             result = aResult;
                             ++answers;
                         });
        const auto removeStick = [&] {
            manager.OnMassStorageRemoval(1);
            QCoreApplication::processEvents();
        };
        Scoutline::DeviceProperties drive;
        drive.id = 1;
        drive.drive = stick;
        double checkGap = 0;
        const auto check = [&] {
            const int before = answers;
            manager.OnMassStorageArrival(drive);
            checkGap = std::max(checkGap, RunMeasuringGaps([&] { return answers > before; }, 600000));
            BenchTiming::check(result == IUsbManager::UsbValid, "the stick checks out");
        };
        check(); // warms the cache
        removeStick();
        const double ours = BenchTiming::bestSeconds(runs, removeStick, check);
        const auto tool = [&](const std::string& command) {
            return BenchTiming::bestSeconds(runs, [&] {
                BenchTiming::check(TestSupport::run(command) == 0, "md5sum accepts the folder");
            });
        };
        const double theirsParallel = tool(parallel);
        const double theirsOne = tool(one);

        // A check cancelled half a second after it started: from Cancel to the answer.
        const double cancelMs = CancelledCheckMs(stick, 500);
        // The same while the check reads a listing of 63 MiB, 1.2 million lines of files that are
        // not there (Quit or SIGTERM during the check of such a stick).
        const std::string listed = work.file("listed");
        LodestarTest::WriteHeadUnitFiles(listed);
        WriteHugeListing(listed + "/VeltorNDSUpdate/CHECKSUMS.MD5");
        const double cancelReadingMs = CancelledCheckMs(listed, 200);

        // A finalisation: ACTIONS.JSON and CHECKSUMS.MD5 for the whole folder, on the library thread.
        LodestarStickEngine engine;
        engine.CreateModule(QString::fromStdString(stick),
                            QStringLiteral("http://127.0.0.1:9/fetch?key=bench"), QString(),
                            NChartfix::EPreferredUpdateTypeNone);
        engine.StartRunner();
        bool finalized = false;
        NChartfix::TError answer = NChartfix::EErrorUnexpected;
        QObject::connect(&engine, &StickEngine::FileTreeFinalized, [&](NChartfix::TError aError, bool) {
            answer = aError;
            finalized = true;
        });
        QElapsedTimer finalisation;
        finalisation.start();
        engine.FinalizeFileTree(NChartfix::EErrorNone, {}, QString::fromStdString(stick), false);
        const double finalizeGap = RunMeasuringGaps([&] { return finalized; }, 600000);
        const double finalizeSeconds = finalisation.elapsed() / 1e3;
        BenchTiming::check(answer == NChartfix::EErrorNone, "the finalisation wrote the stick's files");
        BenchTiming::check(TestSupport::run(one) == 0, "md5sum accepts what the finalisation wrote");

        const double mib = (largeFiles * double(kLargeSize) + kMediumFiles * double(kMediumSize) +
                            kSmallFiles * double(kSmallSize)) /
                           (1 << 20);
        std::printf("folder: %d files of 256 MiB, %d of 512 KiB, %d of 2 KiB (%.0f MiB), best of %d\n",
                    largeFiles, kMediumFiles, kSmallFiles, mib, runs);
        std::printf("stick check (USB manager):             %.3f s (%.0f MiB/s)\n", ours, mib / ours);
        std::printf("md5sum -c, %d parts side by side:       %.3f s (%.0f MiB/s)\n", cores, theirsParallel,
                    mib / theirsParallel);
        std::printf("md5sum -c --quiet CHECKSUMS.MD5:       %.3f s (%.0f MiB/s)\n", theirsOne,
                    mib / theirsOne);
        std::printf("ratio ours / parallel md5sum:          %.2f (target <= 1.1)\n", ours / theirsParallel);
        std::printf("ratio ours / one md5sum:               %.2f\n", ours / theirsOne);
        std::printf("largest GUI gap during a check:        %.1f ms (target < 50)\n", checkGap);
        std::printf("finalisation (CHECKSUMS.MD5 anew):     %.3f s, largest GUI gap %.1f ms (target < 50)\n",
                    finalizeSeconds, finalizeGap);
        std::printf("a cancelled check answered after:      %.1f ms (target < 100)\n", cancelMs);
        std::printf("the same, reading a listing of 1.2 million lines: %.1f ms (target < 100)\n",
                    cancelReadingMs);
    });
}
