// A whole map downloaded from the local full-map service through the full-map manager (HTTP
// stream, MD5 and unpacking onto disk, all overlapping) against the shell pipelines that do the
// same with the standard tools:
//
//   curl -s URL | tee >(md5sum) | tar -b 128 -xf -     (64 KiB records: the strongest ordinary use)
//   curl -s URL | tee >(md5sum) | tar -xf -            (tar's default 10 KiB records)
//
// All trees must be equal (diff -r) and the MD5s must agree. Printed: the best time of each over
// the runs and their ratios, our peak memory (resident, the whole process) before and after, the
// largest resident size of a pipeline process, and how many requests our download took (a
// consumer that falls behind throttles the transfer, which resumes with Range). The manager
// flushes the file system before it reports success; so the pipelines are timed with a `sync -f`
// of their folder as well, and everything also without the flush.
//
// The real limit is one core's MD5 speed (the hash is sequential): `openssl speed -elapsed -evp
// md5` on 1 MiB blocks runs in the same run (by the clock, as we are timed, so that a loaded
// machine slows both), and our flushed throughput is printed as a fraction of it. Also our CPU
// time per GiB (all our threads; the server's is not counted).
// Where our time goes: the CPU time of each of our threads during the last flushed download (sampled
// from /proc/self/task, so that threads that end with the download count too) as a share of its
// wall time; a thread near 100 % is the one that bounds the download.
// Also printed: our read and write system calls per GiB (syscr + syscw of /proc/self/io, all our
// threads), our page faults per GiB (getrusage) and how long a flush of the stick takes right after our
// unflushed download (what the final flush has left to do once the data went out while it arrived).
//
//   fullmap_download_bench [GiB = 3] [runs = 2]
#include "manager/Manager.h"

#include <Wholechart/Wholechart.h>

#include "BenchTiming.h"
#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using BenchTiming::check;
using NWholechart::IManager;
using TestSupport::shellQuote;

namespace {

constexpr const char* kInstalled = "CP-VL-ZEPH.NAM.NDS-1.0.0";
constexpr const char* kPackage = "CP-VL-ZEPH.NAM.NDS-2.0.0";
constexpr const char* kDatabase = "ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM";

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Page faults of all our threads so far: fresh buffers fault on every page they touch.
long PageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Samples the CPU time of each of our threads every few milliseconds while it lives; a thread's
// last sample is its time (a thread that ended between two samples loses at most one interval).
class ThreadCpuSampler
{
public:
    struct Thread
    {
        std::string name;
        double seconds;
    };

    ThreadCpuSampler() : iSampler([this] { Run(); }) {}
    ~ThreadCpuSampler() { Stop(); }

    // Stops sampling; the threads by CPU time, busiest first.
    std::vector<Thread> Stop()
    {
        iStop = true;
        if (iSampler.joinable())
            iSampler.join();
        std::vector<Thread> threads;
        for (const auto& [tid, sample] : iLast)
            threads.push_back({sample.first, (sample.second - iFirst[tid]) / double(::sysconf(_SC_CLK_TCK))});
        std::sort(threads.begin(), threads.end(),
                  [](const Thread& a, const Thread& b) { return a.seconds > b.seconds; });
        return threads;
    }

private:
    void Run()
    {
        while (!iStop) {
            Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Sample();
    }

    void Sample()
    {
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // "tid (name) state ..." : utime and stime are the 14th and 15th fields.
            const auto open = line.find('('), close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            std::string field;
            long long ticks = 0;
            for (int i = 3; i <= 15 && rest >> field; ++i) {
                if (i >= 14)
                    ticks += std::atoll(field.c_str());
            }
            const long tid = std::atol(entry->d_name);
            if (!iFirst.count(tid))
                iFirst[tid] = iStarted ? 0 : ticks; // a thread born while sampling counts from 0
            iLast[tid] = {line.substr(open + 1, close - open - 1), ticks};
        }
        ::closedir(tasks);
        iStarted = true;
    }

    std::atomic<bool> iStop{false};
    bool iStarted = false;
    std::map<long, long long> iFirst;
    std::map<long, std::pair<std::string, long long>> iLast;
    std::thread iSampler;
};

long PeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the event loop until done() holds (or 30 minutes pass, or the benchmark is interrupted).
void WaitFor(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || BenchTiming::interrupted())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(30 * 60 * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    check(done(), "waiting for the manager");
}

// One download through a manager on its own thread, as the application runs it.
IManager::Result Download(const NWholechart::Settings& settings, const std::string& stick, bool sync)
{
    NWholechart::ManagerOptions options;
    options.download.syncWhenDone = sync;
    auto manager = std::make_shared<NWholechart::Manager>(settings, "en_GB", options);
    // The manager's thread ends with the download, also when a check fails on the way.
    struct Thread : QThread
    {
        ~Thread() override
        {
            quit();
            wait();
        }
    } thread;
    manager->moveToThread(&thread);
    thread.start();

    bool prefixed = false;
    std::vector<IManager::Result> checks;
    std::vector<IManager::Result> downloads;
    QObject context;
    QObject::connect(manager.get(), &IManager::UpdateInstallationPackagePrefixComplete, &context,
                     [&] { prefixed = true; });
    QObject::connect(manager.get(), &IManager::SendReportMapSpace, &context,
                     [&] { manager->OnSendReportMapSpace(0); });
    QObject::connect(manager.get(), &IManager::CheckComplete, &context,
                     [&](IManager::Result result) { checks.push_back(result); });
    QObject::connect(manager.get(), &IManager::DownloadComplete, &context,
                     [&](const QString&, IManager::Result result) { downloads.push_back(result); });

    manager->OnUpdateInstallationPackagePrefix(QString::fromStdString(stick));
    WaitFor([&] { return prefixed; });
    manager->OnStartCheck();
    WaitFor([&] { return !checks.empty(); });
    check(checks[0] == IManager::ResultSuccess && NWholechart::MapInfoById(kPackage, manager).Valid(),
          "the check offers the map");
    manager->OnStartDownload(kPackage);
    WaitFor([&] { return !downloads.empty(); });

    thread.quit();
    thread.wait();
    manager.reset();
    return downloads[0];
}

// Runs a shell command line in bash under GNU time; answers its exit status and the largest resident
// size, in KiB, of bash and the processes it started. (Measured by time, a small process, because
// a child of this large one would report our size: Linux records the size it had before exec.)
std::pair<int, long> RunMeasured(const std::string& command, const std::string& report)
{
    const int status =
        TestSupport::run("/usr/bin/time -f %M -o " + shellQuote(report) + " bash -c " + shellQuote(command));
    return {status, std::atol(TestSupport::readFile(report).c_str())};
}

// One core's MD5 speed in bytes a second of the clock, by `openssl speed` on 1 MiB blocks.
double OpensslMd5BytesPerSecond()
{
    std::string output;
    check(TestSupport::run("openssl speed -elapsed -evp md5 -bytes 1048576 -seconds 2 2>/dev/null",
                           &output) == 0,
          "openssl speed -evp md5");
    // The last line: "md5   <thousands of bytes a second>k".
    const auto line = output.rfind("md5");
    check(line != std::string::npos, "the output of openssl speed");
    const double thousands = std::atof(output.c_str() + output.find_first_of("0123456789", line + 3));
    check(thousands > 0, "the md5 figure of openssl speed");
    return thousands * 1000;
}

// Seconds a flush of the file system that holds the folder takes now.
double FlushSeconds(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0, "opening the stick's folder");
    const double seconds = Seconds([&] { ::syncfs(fd); });
    ::close(fd);
    return seconds;
}

int MapRequests(TestSupport::FullMapService& service)
{
    int count = 0;
    for (const std::string& line : service.server().requestLines())
        count += line.find(" /maps/") != std::string::npos;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        QCoreApplication application(argc, argv);
        const double gib = argc > 1 ? std::atof(argv[1]) : 3.0;
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
        qunsetenv("https_proxy");

        TestSupport::TempDir work;
        std::printf("making a %.2f GiB map tree and its ustar archive ...\n", gib);
        const std::uint64_t archiveBytes = TestSupport::TarArchives::MakeMapArchive(
            work.file("map.tar"), static_cast<std::uint64_t>(gib * (1u << 30)));

        TestSupport::FullMapService service;
        const std::string stick = work.file("stick");
        TestSupport::FullMapService::writeStick(stick, TestSupport::FullMapDocuments::Group{});
        TestSupport::FullMapDocuments::Package package;
        package.unpackedSize = std::to_string(archiveBytes);
        package.group.items[0].releaseCycle = "2021.03";
        package.group.items[0].ndsMapLineId = "LINE-2021";
        service.related(kInstalled, {kPackage});
        const std::string url = service.map("map.tar", work.file("map.tar"));
        service.offer(package, url, "North America");
        const std::string expectedMd5 = TestSupport::FullMapService::md5sum(work.file("map.tar"));
        const QString base = QString::fromStdString(service.baseUrl());
        const NWholechart::Settings settings{
            "VeltorNDSUpdate/meta_data",      "VeltorNDSFull", base, TestSupport::FullMapService::kKey, base,
            TestSupport::FullMapService::kKey};
        const std::string ours = stick + "/VeltorNDSFull/" + kDatabase;
        const std::string theirs = work.file("pipeline");

        long pipelinePeak = 0;
        const auto pipeline = [&](const std::string& tar, bool sync) {
            std::filesystem::remove_all(theirs);
            std::filesystem::create_directories(theirs);
            TestSupport::run("sync");
            const std::string command = "set -o pipefail; curl -s " + shellQuote(url) + " | tee >(md5sum > " +
                                        shellQuote(work.file("pipeline.md5")) + ") | " + tar + " -C " +
                                        shellQuote(theirs) +
                                        (sync ? " && sync -f " + shellQuote(theirs) : "");
            const double seconds = Seconds([&] {
                const auto [status, peak] = RunMeasured(command, work.file("pipeline.rss"));
                check(status == 0, "the curl | tar pipeline");
                pipelinePeak = std::max(pipelinePeak, peak);
            });
            check(TestSupport::readFile(work.file("pipeline.md5")).substr(0, 32) == expectedMd5,
                  "md5sum of the stream");
            check(TestSupport::TarArchives::SameTree(ours, theirs), "the unpacked trees are equal");
            return seconds;
        };
        const std::string strongTar = "tar -b 128 -xf -";
        const std::string weakTar = "tar -xf -";
        int requests = 0;
        long long calls = 0;
        long faults = 0;
        double cpu = 1e300;
        double finalFlush = 1e300;
        std::vector<ThreadCpuSampler::Thread> threadsOfTheLastFlushed;
        double lastFlushedSeconds = 0;
        const auto ourDownload = [&](bool sync) {
            std::filesystem::remove_all(stick + "/VeltorNDSFull");
            TestSupport::run("sync");
            const int requestsBefore = MapRequests(service);
            const long long callsBefore = BenchTiming::readWriteCalls();
            const long faultsBefore = PageFaults();
            const double cpuBefore = CpuSeconds();
            // The sampler's own reads would count as ours: it watches the flushed downloads only,
            // and the calls are counted in the others.
            std::optional<ThreadCpuSampler> sampler;
            if (sync)
                sampler.emplace();
            const double seconds = Seconds([&] {
                check(Download(settings, stick, sync) == IManager::ResultSuccess, "our download succeeds");
            });
            if (sync) {
                threadsOfTheLastFlushed = sampler->Stop();
                lastFlushedSeconds = seconds;
            } else {
                calls = std::max(calls, BenchTiming::readWriteCalls() - callsBefore);
                faults = std::max(faults, PageFaults() - faultsBefore);
            }
            cpu = std::min(cpu, CpuSeconds() - cpuBefore);
            requests = std::max(requests, MapRequests(service) - requestsBefore);
            if (!sync)
                finalFlush = std::min(finalFlush, FlushSeconds(stick));
            return seconds;
        };
        double md5Speed = 0;
        const long peakBefore = PeakKiB();
        double oursNoSync = 1e300, strongNoSync = 1e300, weakNoSync = 1e300;
        double oursSync = 1e300, strongSync = 1e300, weakSync = 1e300;
        for (int i = 0; i < runs; ++i) { // alternating, so that a slow moment of the machine hits all
            md5Speed = std::max(md5Speed, OpensslMd5BytesPerSecond());
            oursNoSync = std::min(oursNoSync, ourDownload(false));
            strongNoSync = std::min(strongNoSync, pipeline(strongTar, false));
            weakNoSync = std::min(weakNoSync, pipeline(weakTar, false));
            oursSync = std::min(oursSync, ourDownload(true));
            strongSync = std::min(strongSync, pipeline(strongTar, true));
            weakSync = std::min(weakSync, pipeline(weakTar, true));
        }
        const long peakAfter = PeakKiB();

        std::printf("archive:                                  %.2f GiB, best of %d run(s)\n",
                    archiveBytes / double(1u << 30), runs);
        std::printf("manager download (no flush):              %.3f s\n", oursNoSync);
        std::printf("curl | tee >(md5sum) | tar -b 128 -xf -:  %.3f s\n", strongNoSync);
        std::printf("curl | tee >(md5sum) | tar -xf -:         %.3f s\n", weakNoSync);
        std::printf("ratio ours / tar -b 128, / tar:           %.2f / %.2f\n", oursNoSync / strongNoSync,
                    oursNoSync / weakNoSync);
        std::printf("manager download (flushed):               %.3f s\n", oursSync);
        std::printf("the -b 128 pipeline, then sync -f:        %.3f s\n", strongSync);
        std::printf("the default pipeline, then sync -f:       %.3f s\n", weakSync);
        std::printf("ratio ours / tar -b 128, / tar:           %.2f / %.2f\n", oursSync / strongSync,
                    oursSync / weakSync);
        std::printf("one core's MD5 (openssl speed -elapsed):  %.0f MB/s\n", md5Speed / 1e6);
        std::printf("ours flushed, fraction of it:             %.2f (%.0f MB/s)\n",
                    archiveBytes / oursSync / md5Speed, archiveBytes / oursSync / 1e6);
        std::printf("ours without flush, fraction of it:       %.2f\n", archiveBytes / oursNoSync / md5Speed);
        std::printf("flush right after our unflushed download: %.1f ms\n", finalFlush * 1000);
        std::printf("our read and write calls per GiB:         %.0f\n",
                    static_cast<double>(calls) / (archiveBytes / double(1u << 30)));
        std::printf("our page faults per GiB:                  %.0f\n",
                    static_cast<double>(faults) / (archiveBytes / double(1u << 30)));
        std::printf("our CPU time per GiB (least):             %.2f s\n",
                    cpu / (archiveBytes / double(1u << 30)));
        std::printf("requests per download (at most):          %d\n", requests);
        std::printf("our busiest threads, last flushed download (%.2f s):\n", lastFlushedSeconds);
        for (std::size_t i = 0; i < threadsOfTheLastFlushed.size() && i < 6; ++i)
            std::printf("  %-16s %6.2f s CPU, %3.0f %% of the time\n",
                        threadsOfTheLastFlushed[i].name.c_str(), threadsOfTheLastFlushed[i].seconds,
                        100 * threadsOfTheLastFlushed[i].seconds / lastFlushedSeconds);
        std::printf("our peak memory before/after:             %ld KiB / %ld KiB\n", peakBefore, peakAfter);
        std::printf("largest pipeline process:                 %ld KiB\n", pipelinePeak);
    });
}
