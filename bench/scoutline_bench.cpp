// USB drive discovery: the time of one poll over a mount table of 50 entries, and the CPU time
// the discovery thread takes while it polls once a second. The drives come from a made-up sysfs
// tree (FakeSysfs), so the figures do not depend on what this machine has plugged in; one poll
// of this machine's own tree is timed as well. No standard tool polls drives inside a running
// process (a tool such as lsblk would mostly measure its own start), so there is no ratio.
// Usage: scoutline_bench [seconds of polling, default 60] [USB sticks while polling, default 3]
#include "discovery/PlatformVisitorFactory.h"
#include "discovery/PollingWorker.h"
#include "linux/PlatformVisitorLinux.h"

#include <Scoutline/Scoutline.h>

#include "FakeSysfs.h"
#include "Files.h"
#include "TempDir.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <pthread.h>
#include <string>
#include <vector>

using BenchTiming::bestSeconds;
using BenchTiming::check;
using ScoutlineImpl::DeviceNumber;
using ScoutlineImpl::LinuxProbeSettings;
using TestSupport::FakeSysfs;

namespace {

constexpr std::size_t kMounts = 50;

// 50 mounts: USB sticks with two partitions each, three partitions of the system disk, and the
// virtual file systems of a desktop for the rest.
std::vector<FakeSysfs::Mount> buildMachine(FakeSysfs& sysfs, int sticks)
{
    std::vector<FakeSysfs::Mount> mounts;
    const char* virtualMounts[][3] = {
        {"proc", "/proc", "proc"},
        {"sysfs", "/sys", "sysfs"},
        {"udev", "/dev", "devtmpfs"},
        {"devpts", "/dev/pts", "devpts"},
        {"tmpfs", "/run", "tmpfs"},
        {"tmpfs", "/dev/shm", "tmpfs"},
        {"tmpfs", "/run/lock", "tmpfs"},
        {"cgroup2", "/sys/fs/cgroup", "cgroup2"},
        {"pstore", "/sys/fs/pstore", "pstore"},
        {"bpf", "/sys/fs/bpf", "bpf"},
        {"systemd-1", "/proc/sys/fs/binfmt_misc", "autofs"},
        {"hugetlbfs", "/dev/hugepages", "hugetlbfs"},
        {"mqueue", "/dev/mqueue", "mqueue"},
        {"debugfs", "/sys/kernel/debug", "debugfs"},
        {"tracefs", "/sys/kernel/tracing", "tracefs"},
        {"fusectl", "/sys/fs/fuse/connections", "fusectl"},
        {"configfs", "/sys/kernel/config", "configfs"},
        {"tmpfs", "/run/user/1000", "tmpfs"},
        {"gvfsd-fuse", "/run/user/1000/gvfs", "fuse.gvfsd-fuse"},
        {"portal", "/run/user/1000/doc", "fuse.portal"},
        {"binfmt_misc", "/proc/sys/fs/binfmt_misc", "binfmt_misc"},
        {"tmpfs", "/tmp", "tmpfs"},
        {"user@host:/srv", "/home/user/remote", "fuse.sshfs"},
        {"nsfs", "/run/netns/a", "nsfs"},
        {"tmpfs", "/run/snapd/ns", "tmpfs"},
        {"securityfs", "/sys/kernel/security", "securityfs"},
        {"efivarfs", "/sys/firmware/efi/efivars", "efivarfs"},
    };
    int minor = 30;
    for (std::size_t i = 0; mounts.size() + 3 + 2 * static_cast<std::size_t>(sticks) < kMounts; ++i) {
        const auto& entry = virtualMounts[i % std::size(virtualMounts)];
        mounts.push_back({entry[0], entry[1], entry[2], "0:" + std::to_string(minor++)});
    }

    const std::string disk = sysfs.addAtaDisk("nvme0n1", "259:0");
    for (const auto& [name, mountPoint] : std::vector<std::pair<std::string, std::string>>{
             {"nvme0n1p1", "/boot/efi"}, {"nvme0n1p2", "/"}, {"nvme0n1p3", "/home"}}) {
        sysfs.addPartition(disk, name, "259:" + std::to_string(mounts.size()));
        mounts.push_back(sysfs.mountOf(name, mountPoint));
    }
    for (int stick = 0; stick < sticks; ++stick) {
        const std::string usb = sysfs.addUsbDevice("1-" + std::to_string(stick + 1), "0781", "5567",
                                                   "SERIAL" + std::to_string(stick));
        const std::string name = "sd" + std::string(1, static_cast<char>('b' + stick));
        const int major = 8;
        const int base = (stick + 1) * 16;
        const std::string stickDisk = sysfs.addUsbDisk(usb, 0, name, "8:" + std::to_string(base), true);
        for (int partition = 1; partition <= 2; ++partition) {
            sysfs.addPartition(stickDisk, name + std::to_string(partition),
                               std::to_string(major) + ":" + std::to_string(base + partition));
            mounts.push_back(sysfs.mountOf(name + std::to_string(partition), "/media/user/STICK " +
                                                                                 std::to_string(stick) + "-" +
                                                                                 std::to_string(partition)));
        }
    }
    return mounts;
}

LinuxProbeSettings settingsOf(const FakeSysfs& sysfs)
{
    LinuxProbeSettings settings;
    settings.sysRoot = sysfs.sysRoot();
    settings.mountInfo = sysfs.mountInfo();
    settings.deviceNumberOf = [&sysfs](const std::string& source) -> std::optional<DeviceNumber> {
        if (const auto number = sysfs.nodeNumber(source))
            return DeviceNumber{number->first, number->second};
        return std::nullopt;
    };
    return settings;
}

// One poll of a polling worker (probe, comparison with the known drives, callbacks), best of many.
double pollSeconds(std::unique_ptr<ScoutlineImpl::PlatformVisitor> probe, std::size_t expectedDrives)
{
    std::size_t arrivals = 0;
    const_cast<ScoutlineImpl::DiscoveryConfig&>(probe->config())
        .setDeviceArrivedCallback([&](const Scoutline::DeviceProperties&) { ++arrivals; });
    ScoutlineImpl::PollingWorker worker(std::move(probe), 1000);
    worker.onPollingTimeout();
    check(arrivals == expectedDrives, "the poll found the expected drives");
    return bestSeconds(500, [&] { worker.onPollingTimeout(); });
}

double threadCpuSeconds(pthread_t thread)
{
    clockid_t clock;
    timespec time = {};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &time) != 0)
        return -1;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
        const int sticks = argc > 2 ? std::atoi(argv[2]) : 3;
        QCoreApplication application(argc, argv);

        // One poll over 50 mounts, with none, a few and many of them USB drives.
        for (const int pollSticks : {0, 3, 10}) {
            TestSupport::TempDir pollFolder;
            FakeSysfs pollSysfs(pollFolder.path());
            const std::vector<FakeSysfs::Mount> pollMounts = buildMachine(pollSysfs, pollSticks);
            pollSysfs.writeMounts(pollMounts);
            const double poll =
                pollSeconds(std::make_unique<ScoutlineImpl::PlatformVisitorLinux>(
                                std::make_unique<ScoutlineImpl::DiscoveryConfig>(), settingsOf(pollSysfs)),
                            static_cast<std::size_t>(pollSticks));
            std::printf("one poll, %zu mounts (%d USB drives of %d sticks): %.1f us\n", pollMounts.size(),
                        2 * pollSticks, pollSticks, poll * 1e6);
        }

        // This machine's own mount table and sysfs tree.
        std::string table;
        TestSupport::run("wc -l < /proc/self/mountinfo", &table);
        auto hostProbe = std::make_unique<ScoutlineImpl::PlatformVisitorLinux>(
            std::make_unique<ScoutlineImpl::DiscoveryConfig>());
        std::vector<Scoutline::DeviceProperties> hostDrives;
        hostProbe->visit(hostDrives, false);
        const double hostPoll = pollSeconds(std::move(hostProbe), hostDrives.size());
        std::printf("one poll of this machine (%d mounts, %zu USB drives): %.1f us\n",
                    std::atoi(table.c_str()), hostDrives.size(), hostPoll * 1e6);

        // The discovery thread's CPU time while it polls the 50 mounts once a second.
        TestSupport::TempDir folder;
        FakeSysfs sysfs(folder.path());
        const std::vector<FakeSysfs::Mount> mounts = buildMachine(sysfs, sticks);
        sysfs.writeMounts(mounts);
        check(mounts.size() == kMounts && sticks >= 0 && 2 * sticks + 3 <= static_cast<int>(kMounts),
              "50 mounts");
        // The made-up machine serves only as long as it exists, whichever way the run ends.
        struct MakerReset
        {
            ~MakerReset() { ScoutlineImpl::PlatformVisitorFactory::setMaker(nullptr); }
        } makerReset;
        ScoutlineImpl::PlatformVisitorFactory::setMaker(
            [&sysfs](std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config) {
                return std::make_unique<ScoutlineImpl::PlatformVisitorLinux>(std::move(config),
                                                                             settingsOf(sysfs));
            });
        std::atomic<pthread_t> discoveryThread{};
        std::atomic<int> arrivals{0};
        auto config = Scoutline::createDiscoveryConfig();
        config->addPlatformFilter(Scoutline::kHostPlatform)
            .setDeviceArrivedCallback([&](const Scoutline::DeviceProperties&) {
                discoveryThread = pthread_self();
                ++arrivals;
            })
            .setNoDeviceCallback([&] { discoveryThread = pthread_self(); });
        const auto start = std::chrono::steady_clock::now();
        auto discovery = Scoutline::startDiscovery(std::move(config), 1000);
        check(discovery != nullptr, "discovery starts");
        double cpu = -1;
        QTimer::singleShot(seconds * 1000, &application, [&] {
            cpu = threadCpuSeconds(discoveryThread.load());
            application.quit();
        });
        QTimer interruption;
        QObject::connect(&interruption, &QTimer::timeout, &application, [&] {
            if (BenchTiming::interrupted())
                application.quit();
        });
        interruption.start(100);
        application.exec();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        check(arrivals == sticks && cpu >= 0, "the discovery reported every stick");
        std::printf(
            "discovery thread over %.0f s, polling %zu mounts (%d USB drives) every 1000 ms: %.1f ms CPU, "
            "%.4f %%\n",
            wall, mounts.size(), 2 * sticks, cpu * 1e3, 100.0 * cpu / wall);
        discovery.reset();
        Scoutline::stopSyncronously();
    });
}
