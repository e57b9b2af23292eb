// The USB stick manager: sticks reported by a discovery it is handed (its forwarders called as the
// discovery thread calls them), checked one after the other; and once the real discovery on a
// made-up sysfs tree, through the test build's environment.
#include "devices/UsbManager.h"

#include "FakeSysfs.h"
#include "Files.h"
#include "ProcessStatus.h"
#include "TempDir.h"

#include "QtPrinters.h"
#include "TimeScale.h"

#include <Scoutline/Scoutline.h>

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::writeFile;

enum class Kind
{
    Valid,
    NoUpdateData,
    Corrupt,
};

// Sticks in folders of their own, named a, b, c ... by the test.
class Sticks
{
public:
    std::string make(const std::string& aName, Kind aKind)
    {
        const std::string root = iFolder.file(aName);
        std::filesystem::create_directories(root);
        if (aKind == Kind::NoUpdateData)
            return root;
        writeFile(root + "/VeltorNDSUpdate/meta_data/GENERAL.JSON", "{}");
        writeFile(root + "/VeltorNDSUpdate/CHECKSUMS.MD5",
                  aKind == Kind::Valid ? "99914b932bd37a50b983c5e7c90ae93b  ./meta_data/GENERAL.JSON\n"
                                       : "00000000000000000000000000000000  ./meta_data/GENERAL.JSON\n");
        return root;
    }

    std::string root(const std::string& aName) const { return iFolder.file(aName); }
    std::string folder() const { return iFolder.path(); }

private:
    TestSupport::TempDir iFolder;
};

Scoutline::DeviceProperties Drive(uint64_t aId, const std::string& aRoot)
{
    Scoutline::DeviceProperties drive;
    drive.id = aId;
    drive.drive = aRoot;
    return drive;
}

// A stick with a listed file of aSize (sparse) whose walk lasts while the test acts on it; the walk
// ends in a mismatch.
std::string MakeSlowStick(Sticks& aSticks, const std::string& aName, const std::string& aSize)
{
    const std::string root = aSticks.make(aName, Kind::Valid);
    EXPECT_EQ(TestSupport::run("truncate -s " + aSize + " " +
                               TestSupport::shellQuote(root + "/VeltorNDSUpdate/BIG")),
              0);
    writeFile(root + "/VeltorNDSUpdate/CHECKSUMS.MD5",
              "99914b932bd37a50b983c5e7c90ae93b  ./meta_data/GENERAL.JSON\n"
              "00000000000000000000000000000000  ./BIG\n");
    return root;
}

using Signals = std::vector<std::string>;

// A manager whose discovery the test plays; its reports as texts, the stick by its folder name.
class UsbManagerTest : public testing::Test
{
protected:
    UsbManagerTest() : manager([](std::unique_ptr<Scoutline::DiscoveryConfig>) { return nullptr; })
    {
        QObject::connect(&manager, &IUsbManager::NoUsbPresent, [this] { reports.push_back("none"); });
        QObject::connect(&manager, &IUsbManager::UsbCheckStarted, [this] { reports.push_back("started"); });
        QObject::connect(&manager, &IUsbManager::TargetUsbRemoved, [this] { reports.push_back("removed"); });
        QObject::connect(&manager, &IUsbManager::UsbCheckComplete,
                         [this](IUsbManager::CheckResult aResult, QString aPath, uint64_t aId) {
                             reports.push_back(
                                 "complete " + std::to_string(aResult) + " " +
                                 std::filesystem::path(aPath.toStdString()).filename().string() + " " +
                                 std::to_string(aId));
                         });
        manager.OnStartUsbDiscovery();
    }

    // From the discovery's thread, as the library calls them.
    void arrive(uint64_t aId, const std::string& aName, Kind aKind)
    {
        const Scoutline::DeviceProperties drive = Drive(aId, sticks.make(aName, aKind));
        std::thread([&] { manager.OnMassStorageArrival(drive); }).join();
    }
    void remove(uint64_t aId)
    {
        std::thread([&] { manager.OnMassStorageRemoval(aId); }).join();
    }
    void noneLeft()
    {
        std::thread([&] { manager.OnMassStorageListEmpty(); }).join();
    }

    // The reports once count have come and nothing more follows for a moment.
    std::vector<std::string> settle(size_t aCount, int aDeadlineMs = 30000)
    {
        (void)QTest::qWaitFor([&] { return reports.size() >= aCount; }, TestSupport::scaledMs(aDeadlineMs));
        QTest::qWait(TestSupport::scaledMs(150)); // a window in which nothing more may come
        return reports;
    }

    void pullTheStickInUseWhileAnotherWaits();

    Sticks sticks;
    UsbManager manager;
    std::vector<std::string> reports;
};

TEST_F(UsbManagerTest, AValidStickWithTheLowerIdEndsThePassAtOnce)
{
    arrive(1, "a", Kind::Valid);
    arrive(2, "b", Kind::NoUpdateData);
    EXPECT_EQ(settle(2), Signals({"started", "complete 0 a 1"}));
    EXPECT_TRUE(manager.IsDeviceConnected(1));
    EXPECT_TRUE(manager.IsDeviceConnected(2));
}

TEST_F(UsbManagerTest, AStickWithoutDataAndAValidOne)
{
    arrive(1, "a", Kind::NoUpdateData);
    arrive(2, "b", Kind::Valid);
    EXPECT_EQ(settle(2), Signals({"started", "complete 0 b 2"}));
}

TEST_F(UsbManagerTest, ATieGoesToTheStickCheckedLast)
{
    arrive(1, "a", Kind::NoUpdateData);
    arrive(2, "b", Kind::NoUpdateData);
    EXPECT_EQ(settle(2), Signals({"started", "complete 2 b 2"}));
}

TEST_F(UsbManagerTest, ACorruptStickIsCheckedAgainWithANewArrival)
{
    arrive(1, "a", Kind::Corrupt);
    EXPECT_EQ(settle(2), Signals({"started", "complete 1 a 1"}));
    arrive(2, "b", Kind::Corrupt);
    EXPECT_EQ(settle(4), Signals({"started", "complete 1 a 1", "started", "complete 1 b 2"}));
}

// A stick that comes while another is in use is recorded, not checked; once the stick in use is
// gone it is checked when the supervisor resumes.
TEST_F(UsbManagerTest, WhileAValidStickIsInUseArrivalsWaitForItsRemoval)
{
    arrive(1, "a", Kind::Valid);
    settle(2);
    arrive(2, "b", Kind::Valid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.IsDeviceConnected(2); }, TestSupport::scaledMs(30000)));
    manager.OnResumeUsbCheck(); // nothing while a stick is in use
    QTest::qWait(TestSupport::scaledMs(150)); // a window in which nothing more may come
    EXPECT_EQ(reports, Signals({"started", "complete 0 a 1"})) << "the stick in use is not interrupted";
    remove(1);
    EXPECT_EQ(settle(3), Signals({"started", "complete 0 a 1", "removed"}));
    manager.OnResumeUsbCheck();
    EXPECT_EQ(settle(5), Signals({"started", "complete 0 a 1", "removed", "started", "complete 0 b 2"}));
}

// a, valid, is in use; b, pending when a ended the pass, was never checked; a is pulled.
void UsbManagerTest::pullTheStickInUseWhileAnotherWaits()
{
    arrive(1, "a", Kind::Valid);
    arrive(2, "b", Kind::NoUpdateData);
    settle(2);
    remove(1);
    EXPECT_EQ(settle(3), Signals({"started", "complete 0 a 1", "removed"}));
    EXPECT_FALSE(manager.IsDeviceConnected(1));
    EXPECT_TRUE(manager.IsDeviceConnected(2));
}

TEST_F(UsbManagerTest, TheStickInUseIsPulledWhileAnotherStays)
{
    pullTheStickInUseWhileAnotherWaits();
    manager.OnResumeUsbCheck();
    EXPECT_EQ(settle(5), Signals({"started", "complete 0 a 1", "removed", "started", "complete 2 b 2"}));
}

// The removal is being shown when another stick is plugged: the user has acted, and the pass
// starts with every stick present.
TEST_F(UsbManagerTest, AStickPluggedWhileOthersWaitStartsThePass)
{
    pullTheStickInUseWhileAnotherWaits();
    arrive(3, "c", Kind::Corrupt);
    EXPECT_EQ(settle(5), Signals({"started", "complete 0 a 1", "removed", "started", "complete 1 c 3"}));
}

// Not in use: a stick with a poorer result is checked again at once in place of the best one.
TEST_F(UsbManagerTest, TheBestStickOfAPassIsPulledWhileAnotherStays)
{
    arrive(1, "a", Kind::NoUpdateData);
    arrive(2, "b", Kind::Corrupt);
    EXPECT_EQ(settle(2), Signals({"started", "complete 1 b 2"}));
    remove(2);
    EXPECT_EQ(settle(4), Signals({"started", "complete 1 b 2", "started", "complete 2 a 1"}));
}

// Pulled while it is checked, with no other stick: none is present, and the manager is ready.
TEST_F(UsbManagerTest, AStickPulledWhileItIsCheckedLeavesTheManagerReady)
{
    const Scoutline::DeviceProperties drive = Drive(1, sticks.make("a", Kind::Valid));
    manager.OnMassStorageArrival(drive);
    manager.OnMassStorageRemoval(1);
    EXPECT_EQ(settle(2), Signals({"started", "none"}));
    arrive(2, "b", Kind::Valid);
    EXPECT_EQ(settle(4), Signals({"started", "none", "started", "complete 0 b 2"}));
}

TEST_F(UsbManagerTest, AStickThatArrivesWhileAPulledOneIsCheckedIsReported)
{
    // a is checked and pulled (its walk finds it valid); b comes meanwhile and is checked in the
    // same pass.
    const Scoutline::DeviceProperties a = Drive(1, sticks.make("a", Kind::Valid));
    const Scoutline::DeviceProperties b = Drive(2, sticks.make("b", Kind::Corrupt));
    manager.OnMassStorageArrival(a);
    manager.OnMassStorageArrival(b);
    manager.OnMassStorageRemoval(1);
    EXPECT_EQ(settle(2), Signals({"started", "complete 1 b 2"}));
}

// b is corrupt; a, plugged later, is checked after b and pulled during its own walk, whose
// mismatch ties with b: the pass reports b, the stick that stays.
TEST_F(UsbManagerTest, AStickPulledDuringItsWalkLeavesTheResultToTheStickThatStays)
{
    arrive(1, "b", Kind::Corrupt);
    EXPECT_EQ(settle(2), Signals({"started", "complete 1 b 1"}));
    const Scoutline::DeviceProperties a = Drive(2, MakeSlowStick(sticks, "a", "1G"));
    const long long readBefore = TestSupport::bytesRead();
    std::thread([&] { manager.OnMassStorageArrival(a); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestSupport::bytesRead() - readBefore > (64LL << 20); },
                                TestSupport::scaledMs(30000)))
        << "a's walk did not start";
    remove(2);
    // The rest of a's walk: its 1 GiB is read to its end.
    EXPECT_EQ(settle(4, 60000), Signals({"started", "complete 1 b 1", "started", "complete 1 b 1"}));
    EXPECT_FALSE(manager.IsDeviceConnected(2));
}

TEST_F(UsbManagerTest, NoStickPresentIsReportedInEveryState)
{
    noneLeft();
    EXPECT_EQ(settle(1), Signals({"none"}));
    const Scoutline::DeviceProperties a = Drive(1, sticks.make("a", Kind::Corrupt));
    manager.OnMassStorageArrival(a);
    manager.OnMassStorageListEmpty(); // while checking
    EXPECT_EQ(settle(4), Signals({"none", "started", "none", "complete 1 a 1"}));
    arrive(2, "b", Kind::Valid);
    settle(6);
    noneLeft(); // with a valid stick in use
    arrive(3, "c", Kind::Valid);
    EXPECT_EQ(settle(7),
              Signals({"none", "started", "none", "complete 1 a 1", "started", "complete 0 b 2", "none"}));
}

TEST_F(UsbManagerTest, StopEndsALongCheckAtOnce)
{
    const std::string root = MakeSlowStick(sticks, "a", "4G");
    manager.OnMassStorageArrival(Drive(1, root));
    settle(1);
    QTest::qWait(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(manager.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // A late callback of the discovery reaches nothing.
    remove(1);
    manager.OnMassStorageArrival(Drive(5, root));
    EXPECT_EQ(settle(1), Signals{"started"});
}

// The real discovery, pointed by the test build's environment at a made-up sysfs tree: the stick
// is found, pulled, and found again when plugged in once more.
TEST(UsbManagerDiscovery, FindsAndChecksAStickOfAMadeUpSysfsTree)
{
    Sticks sticks;
    const std::string stick = sticks.make("MY STICK", Kind::Valid);
    TestSupport::TempDir machine;
    TestSupport::FakeSysfs sysfs(machine.path());
    const auto plug = [&] {
        const std::string device = sysfs.addUsbDevice("1-1", "0781", "5567", "4C530001230615117025");
        sysfs.addPartition(sysfs.addUsbDisk(device, 0, "sdb", "8:16", true), "sdb1", "8:17");
        sysfs.writeMounts({sysfs.mountOf("sdb1", stick)});
        return device;
    };
    std::string device = plug();
    qputenv("GEODRIFT_TEST_SYSFS_ROOT", QByteArray::fromStdString(sysfs.sysRoot()));
    qputenv("GEODRIFT_TEST_MOUNTINFO", QByteArray::fromStdString(sysfs.mountInfo()));

    std::vector<std::string> reports;
    uint64_t id = 0;
    {
        UsbManager manager;
        QObject::connect(&manager, &IUsbManager::UsbCheckComplete,
                         [&](IUsbManager::CheckResult aResult, QString aPath, uint64_t aId) {
                             reports.push_back(std::to_string(aResult) + " " + aPath.toStdString());
                             id = aId;
                         });
        QObject::connect(&manager, &IUsbManager::TargetUsbRemoved, [&] { reports.push_back("removed"); });
        manager.OnStartUsbDiscovery();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, TestSupport::scaledMs(30000)));
        EXPECT_TRUE(manager.IsDeviceConnected(id));

        sysfs.writeMounts({});
        sysfs.removeDevice(device);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, TestSupport::scaledMs(30000)));
        EXPECT_FALSE(manager.IsDeviceConnected(id));

        device = plug();
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() == 3; }, TestSupport::scaledMs(30000)));
        EXPECT_TRUE(manager.IsDeviceConnected(id));
    }
    qunsetenv("GEODRIFT_TEST_SYSFS_ROOT");
    qunsetenv("GEODRIFT_TEST_MOUNTINFO");
    Scoutline::setProbeSources(std::string(), std::string());
    EXPECT_EQ(reports, std::vector<std::string>({"0 " + stick, "removed", "0 " + stick}));
}

} // namespace
