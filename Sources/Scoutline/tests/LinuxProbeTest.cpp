// The Linux drive probe against a made-up sysfs tree and mount table.
#include "ScoutlineTesting.h"

#include "linux/PlatformVisitorLinux.h"

#include <FakeSysfs.h>
#include <Files.h>

#include <Scoutline/Scoutline.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

using ScoutlineImpl::DeviceNumber;
using ScoutlineImpl::LinuxProbeSettings;
using ScoutlineImpl::PlatformVisitor;
using ScoutlineImpl::PlatformVisitorLinux;
using TestSupport::FakeSysfs;

namespace {

// Runs the Linux probe on a sysfs tree and a mount table written into a temporary folder, so the
// result does not depend on the drives of the machine. The test class builds the devices, and its
// settings point the probe at those files and at a lookup of made-up device nodes. Most tests
// change a file or a mount, visit once and compare the listed drives with Expected records. One
// test runs a whole discovery over a changing mount table, and the last two look up device nodes
// of the real system.
struct Expected
{
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::string serialNumber;
    std::string drive;

    // The product id is passed for both numbers, so the vendor does not enter the id. For the
    // stick the high half is 0x55675567, above the hash of its serial.
    std::uint64_t id() const { return PlatformVisitor::makeDeviceId(productId, productId, serialNumber); }
};

// The machine of the drive probe's tests: six devices, and the mounts of a desktop.
class LinuxProbeTest : public testing::Test
{
protected:
    LinuxProbeTest()
    {
        // A USB stick with one partition, mounted where the desktop mounts it (with a blank).
        stick = sysfs.addUsbDevice("1-1", "0781", "5567", "4C530001230615117025");
        // The last argument of addUsbDisk says whether the medium is removable. The disk it adds
        // is then the parent of the partition.
        sysfs.addPartition(sysfs.addUsbDisk(stick, 0, "sdb", "8:16", true), "sdb1", "8:17");
        // The system disk on the ATA controller.
        sysfs.addPartition(sysfs.addAtaDisk("sda", "8:0"), "sda1", "8:1");
        // A card reader with two slots (logical units), a card in each.
        reader = sysfs.addUsbDevice("1-2", "05e3", "0751", "000000001206");
        // Both slots hang on the same USB device, so the two cards share vendor, product and
        // serial, and therefore one id.
        sysfs.addPartition(sysfs.addUsbDisk(reader, 0, "sdc", "8:32", true), "sdc1", "8:33");
        sysfs.addPartition(sysfs.addUsbDisk(reader, 1, "sdd", "8:48", true), "sdd1", "8:49");
        // A USB hard disk reporting fixed media.
        const std::string hardDisk = sysfs.addUsbDevice("2-1", "1058", "25a2", "575834314131");
        // On USB but not removable, so it must stay out of the list even though it is mounted like
        // the others.
        sysfs.addPartition(sysfs.addUsbDisk(hardDisk, 0, "sde", "8:64", false), "sde1", "8:65");
        // A stick without a serial number behind a hub, formatted without a partition table.
        noSerial = sysfs.addUsbDevice("1-3.2", "090c", "1000", "");
        // The hub has ids of its own that read well. A probe that climbed past the stick to the
        // hub would report these numbers instead.
        sysfs.addUsbDevice("1-3", "05e3", "0608", "");
        // No partition is added: the file system lies on the disk itself, and sdf is what gets
        // mounted.
        sysfs.addUsbDisk(noSerial, 0, "sdf", "8:80", true);

        // Comes last because the table names the disks and partitions added above. Tests that need
        // other mounts write the table again.
        sysfs.writeMounts(allMounts());
    }

    // Mounts that must never be listed: kernel file systems, the system disk, a memory file system
    // and a network one. Numbers with major 0, such as 0:20, belong to no block device.
    std::vector<FakeSysfs::Mount> systemMounts() const
    {
        FakeSysfs::Mount root = sysfs.mountOf("sda1", "/");
        root.fsType = "ext4";
        return {
            {"proc", "/proc", "proc", "0:20"},
            {"sysfs", "/sys", "sysfs", "0:21"},
            root,
            {"tmpfs", "/run/user/1000", "tmpfs", "0:45"},
            // A FUSE file system from the network.
            {"user@host:/srv", "/home/user/remote", "fuse.sshfs", "0:52"},
        };
    }

    // The order here matters, because the drives are expected in the order of the mount table. The
    // fixed disk sde1 is mounted too, so its absence from the results is the probe's decision.
    std::vector<FakeSysfs::Mount> allMounts() const
    {
        std::vector<FakeSysfs::Mount> mounts = systemMounts();
        for (const auto& [name, mountPoint] : std::vector<std::pair<std::string, std::string>>{
                 {"sdb1", "/media/user/MY STICK"},
                 {"sdc1", "/media/user/SD"},
                 {"sdd1", "/media/user/CF"},
                 {"sde1", "/media/user/Passport"},
                 {"sdf", "/media/user/NOSERIAL"},
             })
            mounts.push_back(sysfs.mountOf(name, mountPoint));
        return mounts;
    }

    // Replaces the three places the probe reads from: the sysfs root, the mount table and the
    // device node lookup. The lookup captures this test object, so the settings must not outlive
    // it.
    LinuxProbeSettings settings() const
    {
        LinuxProbeSettings settings;
        settings.sysRoot = sysfs.sysRoot();
        settings.mountInfo = sysfs.mountInfo();
        // Nodes such as /dev/sdb1 need not exist on the machine, so their numbers come from the
        // made-up tree. An empty result stands for a node that cannot be looked up and sends the
        // probe to the number in the mount table.
        settings.deviceNumberOf = [this](const std::string& source) -> std::optional<DeviceNumber> {
            if (const auto number = sysfs.nodeNumber(source))
                return DeviceNumber{number->first, number->second};
            return std::nullopt;
        };
        return settings;
    }

    std::vector<Scoutline::DeviceProperties> visit(std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config,
                                                   const LinuxProbeSettings& probeSettings)
    {
        // Each visit uses a new probe, so nothing carries over from an earlier one within a test.
        PlatformVisitorLinux probe(std::move(config), probeSettings);
        std::vector<Scoutline::DeviceProperties> drives;
        // With false the probe looks at once instead of waiting first.
        probe.visit(drives, false);
        return drives;
    }

    // The default configuration has no filters, so it lists whatever the probe itself lets
    // through.
    std::vector<Scoutline::DeviceProperties> visit(std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config =
                                                       std::make_unique<ScoutlineImpl::DiscoveryConfig>())
    {
        return visit(std::move(config), settings());
    }

    // Reduces the drives to their mount points, which differ between the two cards where the ids
    // do not.
    static std::vector<std::string> drivesOf(const std::vector<Scoutline::DeviceProperties>& drives)
    {
        std::vector<std::string> roots;
        for (const Scoutline::DeviceProperties& drive : drives)
            roots.push_back(drive.drive);
        return roots;
    }

    const Expected kStick{0x0781, 0x5567, "4C530001230615117025", "/media/user/MY STICK"};
    const Expected kSdCard{0x05e3, 0x0751, "000000001206", "/media/user/SD"};
    const Expected kCfCard{0x05e3, 0x0751, "000000001206", "/media/user/CF"};
    // The device has no serial, so its name in the tree, 1-3.2, is expected in its place. The id
    // is hashed from that name as well.
    const Expected kNoSerial{0x090c, 0x1000, "1-3.2", "/media/user/NOSERIAL"};

    // Must stay above sysfs: members are set up in the order they are declared, and sysfs takes
    // its path from this folder.
    QTemporaryDir folder;
    FakeSysfs sysfs{folder.path().toStdString()};
    std::string stick;
    std::string reader;
    std::string noSerial;
};

TEST_F(LinuxProbeTest, ListsTheMountedUsbRemovableDrivesInMountOrder)
{
    const std::vector<Scoutline::DeviceProperties> drives = visit();
    const std::vector<Expected> expected = {kStick, kSdCard, kCfCard, kNoSerial};
    // Ends the test on a wrong count, since the loop below indexes both lists by the same number.
    ASSERT_EQ(drives.size(), expected.size()) << testing::PrintToString(drivesOf(drives));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].drive);
        EXPECT_EQ(drives[i].drive, expected[i].drive);
        EXPECT_EQ(drives[i].vendorId, expected[i].vendorId);
        EXPECT_EQ(drives[i].productId, expected[i].productId);
        EXPECT_EQ(drives[i].reserved, 0u);
        EXPECT_EQ(drives[i].serialNumber, expected[i].serialNumber);
        EXPECT_EQ(drives[i].id, expected[i].id());
    }
    // Both cards of the reader carry the reader's id.
    EXPECT_EQ(drives[1].id, drives[2].id);
}

TEST_F(LinuxProbeTest, FiltersOnVendorThenProductAndOnThePlatform)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> platforms;
        std::vector<std::int64_t> vendors;
        std::vector<std::int64_t> products;
        std::vector<std::string> drives;
    };
    // An empty list sets no limit, and the kinds of filter must all match together. With vendors
    // 0x0781 and 0x090c and product 0x1000, the stick passes on vendor but fails on product, which
    // leaves the drive without a serial. A filter can only narrow the list: asking for the hard
    // disk's vendor does not bring in fixed media.
    const Case cases[] = {
        {"host platform", {0}, {}, {}, {kStick.drive, kSdCard.drive, kCfCard.drive, kNoSerial.drive}},
        {"host among others", {3, 0}, {}, {}, {kStick.drive, kSdCard.drive, kCfCard.drive, kNoSerial.drive}},
        {"other platform only", {1}, {}, {}, {}},
        {"one vendor", {}, {0x0781}, {}, {kStick.drive}},
        {"one product", {}, {}, {0x0751}, {kSdCard.drive, kCfCard.drive}},
        {"vendor of one, product of another", {}, {0x0781}, {0x0751}, {}},
        {"vendor and product of one", {}, {0x0781, 0x090c}, {0x1000}, {kNoSerial.drive}},
        {"the hard disk's vendor", {}, {0x1058}, {}, {}},
    };
    for (const Case& c : cases) {
        auto config = std::make_unique<ScoutlineImpl::DiscoveryConfig>();
        for (const std::int32_t platform : c.platforms)
            config->addPlatformFilter(platform);
        for (const std::int64_t vendor : c.vendors)
            config->addVendorIdFilter(vendor);
        for (const std::int64_t product : c.products)
            config->addProductIdFilter(product);
        EXPECT_EQ(drivesOf(visit(std::move(config))), c.drives) << c.name;
    }
}

TEST_F(LinuxProbeTest, SkipsADriveWhoseUsbIdsDoNotRead)
{
    // "zzzz" has no hexadecimal digit, and 80000000 in the next line is beyond a signed 32-bit
    // number, so neither gives an id. The reader's file serves both slots, so both cards drop out
    // together.
    TestSupport::writeFile(stick + "/idVendor", "zzzz\n");
    TestSupport::writeFile(reader + "/idProduct", "80000000\n");
    EXPECT_EQ(drivesOf(visit()), std::vector<std::string>{kNoSerial.drive});
    // The hub above the stick has ids that read; it does not stand in for the stick.
    TestSupport::writeFile(noSerial + "/idProduct", "\n");
    // A line break alone is no number either. The drive is skipped rather than listed with a
    // product id of 0.
    EXPECT_TRUE(visit().empty());
}

TEST_F(LinuxProbeTest, SkipsAPulledStickWhoseMountIsStillListed)
{
    // Takes the device out of the tree but leaves the mount table as it was, so sdb1 is still
    // listed there without a device behind it.
    sysfs.removeDevice(stick);
    EXPECT_EQ(drivesOf(visit()), (std::vector<std::string>{kSdCard.drive, kCfCard.drive, kNoSerial.drive}));
}

TEST_F(LinuxProbeTest, ListsEachMountOfAFileSystemRootButNoBoundFolder)
{
    std::vector<FakeSysfs::Mount> mounts = systemMounts();
    mounts.push_back(sysfs.mountOf("sdb1", "/media/user/MY STICK"));
    FakeSysfs::Mount folderOfStick = sysfs.mountOf("sdb1", "/home/user/maps");
    // The root tells which folder of the file system is mounted. "/maps" marks a bound subfolder,
    // which is not a drive of its own.
    folderOfStick.root = "/maps";
    mounts.push_back(folderOfStick);
    // A second mount of the whole file system counts as another drive entry with the same id, so
    // one stick gives two results.
    mounts.push_back(sysfs.mountOf("sdb1", "/mnt/stick"));
    sysfs.writeMounts(mounts);

    const std::vector<Scoutline::DeviceProperties> drives = visit();
    EXPECT_EQ(drivesOf(drives), (std::vector<std::string>{"/media/user/MY STICK", "/mnt/stick"}));
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].id, drives[1].id);
}

TEST_F(LinuxProbeTest, TakesTheDeviceFromTheNodeAndFallsBackOnTheMountsNumber)
{
    // The mount table names the system disk's number; the node is the stick's.
    FakeSysfs::Mount stickWithOtherNumber = sysfs.mountOf("sdb1", "/media/a");
    // 8:1 is sda1 on the ATA controller. If the table's number were preferred, /media/a would be
    // taken for the system disk and left out.
    stickWithOtherNumber.number = "8:1";
    // A node that cannot be looked at: the mounted file system's number tells the device.
    FakeSysfs::Mount unknownNode = sysfs.mountOf("sdc1", "/media/b");
    // The lookup knows no such node, so the number that mountOf gave for sdc1, 8:33, must lead to
    // the card.
    unknownNode.source = "/dev/disk/by-label/SD";
    // Neither: no device.
    FakeSysfs::Mount noNumber = sysfs.mountOf("sdf", "/media/c");
    noNumber.source = "/dev/mapper/unknown";
    // Neither the node nor 0:61 leads to a device in the tree, so /media/c must be missing below.
    noNumber.number = "0:61";
    sysfs.writeMounts({stickWithOtherNumber, unknownNode, noNumber});

    EXPECT_EQ(drivesOf(visit()), (std::vector<std::string>{"/media/a", "/media/b"}));
}

TEST_F(LinuxProbeTest, ListsNothingWithoutAMountTableOrASysfsTree)
{
    LinuxProbeSettings noTable = settings();
    // A missing table must give an empty list, not an error that escapes from visit(). The same
    // holds for the missing tree below.
    noTable.mountInfo = folder.filePath("missing").toStdString();
    EXPECT_TRUE(visit(std::make_unique<ScoutlineImpl::DiscoveryConfig>(), noTable).empty());

    LinuxProbeSettings noTree = settings();
    noTree.sysRoot = folder.filePath("nosys").toStdString();
    EXPECT_TRUE(visit(std::make_unique<ScoutlineImpl::DiscoveryConfig>(), noTree).empty());
}

TEST_F(LinuxProbeTest, WaitsBeforeItLooksWhenAskedTo)
{
    PlatformVisitorLinux probe(std::make_unique<ScoutlineImpl::DiscoveryConfig>(), settings());
    // Shortens the wait so the test stays quick. The delay applies because visit() is called with
    // true.
    probe.setSettleDelay(std::chrono::milliseconds(50));
    std::vector<Scoutline::DeviceProperties> drives;
    const auto start = std::chrono::steady_clock::now();
    probe.visit(drives, true);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The wait must not change the result: the same four drives are listed as without it.
    EXPECT_EQ(drives.size(), 4u);
}

TEST_F(LinuxProbeTest, RewritingTheTreeBetweenPollsReportsArrivalsRemovalsAndTheAbsenceInOrder)
{
    // The discovery gets a real Linux probe on the made-up files, so rewriting the mount table
    // between two polls looks like plugging and pulling drives.
    ScoutlineTesting::ProbeOverride probes([this](std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config) {
        return std::make_unique<PlatformVisitorLinux>(std::move(config), settings());
    });
    using ScoutlineTesting::EventRecorder;
    EventRecorder recorder;
    std::unique_ptr<Scoutline::DiscoveryConfig> config = Scoutline::createDiscoveryConfig();
    config->addPlatformFilter(Scoutline::kHostPlatform);
    recorder.attachTo(*config);
    std::vector<FakeSysfs::Mount> mounts = systemMounts();
    // Written before the discovery starts, so the first poll finds no USB drive and reports the
    // absence.
    sysfs.writeMounts(mounts);
    std::unique_ptr<Scoutline::DiscoveryNotifier> discovery =
        Scoutline::startDiscovery(std::move(config), 10);
    ASSERT_NE(discovery, nullptr);

    // Holds the whole history so far. Each step appends to it, and the complete lists are
    // compared, so an extra or misplaced event is noticed too.
    std::vector<std::string> expected = {EventRecorder::kNone};
    const auto expectNext = [&](std::vector<FakeSysfs::Mount> next, std::vector<std::string> events) {
        sysfs.writeMounts(next);
        expected.insert(expected.end(), events.begin(), events.end());
        // With no new event there is no count to wait for. The pause of about five intervals gives
        // an unwanted event time to show up.
        if (events.empty())
            ScoutlineTesting::waitUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_TRUE(recorder.waitForCount(expected.size()));
        EXPECT_EQ(recorder.events(), expected);
    };
    // Builds a complete table from the system's mounts and the given ones. A drive left out of the
    // list is thereby unmounted in the next step.
    const auto with = [&](std::vector<std::pair<std::string, std::string>> usbMounts) {
        std::vector<FakeSysfs::Mount> next = systemMounts();
        for (const auto& [name, mountPoint] : usbMounts)
            next.push_back(sysfs.mountOf(name, mountPoint));
        return next;
    };
    ASSERT_TRUE(recorder.waitForCount(1));

    // The stick is plugged in.
    expectNext(with({{"sdb1", kStick.drive}}), {EventRecorder::arrived(kStick.id(), kStick.drive)});
    // The card reader with two cards: one drive id, reported once.
    expectNext(with({{"sdb1", kStick.drive}, {"sdc1", kSdCard.drive}, {"sdd1", kCfCard.drive}}),
               {EventRecorder::arrived(kSdCard.id(), kSdCard.drive)});
    // The stick is swapped for the one without a serial between two polls: arrival first.
    expectNext(
        with({{"sdc1", kSdCard.drive}, {"sdd1", kCfCard.drive}, {"sdf", kNoSerial.drive}}),
        {EventRecorder::arrived(kNoSerial.id(), kNoSerial.drive), EventRecorder::removed(kStick.id())});
    // Everything is pulled: removals in ascending id order, then the absence.
    const std::uint64_t low = std::min(kSdCard.id(), kNoSerial.id());
    // The product id leads the id, so the reader (0x0751) is the low one here and the drive
    // without a serial (0x1000) the high one.
    const std::uint64_t high = std::max(kSdCard.id(), kNoSerial.id());
    expectNext(systemMounts(),
               {EventRecorder::removed(low), EventRecorder::removed(high), EventRecorder::kNone});
    // Devices that are no USB removable drives change nothing.
    expectNext(with({{"sde1", "/media/user/Passport"}}), {});

    // Dropping the handle does not wait for the worker, but the stop that follows does. The final
    // comparison then shows that ending a discovery adds no event.
    discovery.reset();
    Scoutline::stopSyncronously();
    EXPECT_EQ(recorder.events(), expected);
}

TEST(BlockDeviceNumber, AnswersOnlyForBlockDeviceNodes)
{
    EXPECT_FALSE(ScoutlineImpl::blockDeviceNumber("/dev/null")); // a character device
    EXPECT_FALSE(ScoutlineImpl::blockDeviceNumber("/no/such/node"));
    // A path that exists but is a directory gives no number either.
    EXPECT_FALSE(ScoutlineImpl::blockDeviceNumber("/proc"));
}

TEST(BlockDeviceNumber, MatchesTheMountTableOfThisMachine)
{
    // A disk file system mounted from a node carries the node's number in the mount table.
    int compared = 0;
    // Reads the real table of the running process, so what gets compared depends on the machine.
    for (const ScoutlineImpl::MountEntry& mount : ScoutlineImpl::readMountTable("/proc/self/mountinfo")) {
        // rfind with position 0 tests whether the source begins with "/dev/". Some other file
        // systems, btrfs among them, show a number of their own in the table rather than the
        // node's, so the comparison keeps to ext4 and vfat.
        if (mount.source.rfind("/dev/", 0) != 0 || (mount.fsType != "ext4" && mount.fsType != "vfat"))
            continue;
        const std::optional<DeviceNumber> number = ScoutlineImpl::blockDeviceNumber(mount.source);
        // The table can name a node that is not visible here, as in a container; such a mount is
        // passed over.
        if (!number)
            continue;
        EXPECT_EQ(number->major, mount.device.major) << mount.source;
        EXPECT_EQ(number->minor, mount.device.minor) << mount.source;
        ++compared;
    }
    // Without a single comparison the test would pass while proving nothing, so it is reported as
    // skipped.
    if (compared == 0)
        GTEST_SKIP() << "no ext4 or vfat file system mounted from a device node here";
}

} // namespace
