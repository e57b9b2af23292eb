// Whole sticks through the real parts: the USB manager's checks, the engine adapter with the engine
// fetching from the local update service, the full-map manager asking the local full-map service,
// the finaliser writing onto the stick; the states as the screens see them. And the end of a
// supervisor at every stage: every thread ends, and a stick being finished is finished first.
#include "config/ApplicationConfig.h"
#include "devices/UsbManager.h"
#include "supervisor/LodestarStickEngine.h"
#include "supervisor/NdsStewardManager.h"

#include "support/EngineWorld.h"

#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "ServedMirror.h"
#include "TempDir.h"
#include "TestKeys.h"

#include "QtPrinters.h"
#include "TimeScale.h"

#include <Chartfix/CKeyProvider.h>
#include <Logger/LogCapture.h>
#include <Wholechart/Wholechart.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using S = ApplicationState;
using TestSupport::FullMapDocuments;
using TestSupport::FullMapService;
using TestSupport::run;
using TestSupport::shellQuote;

constexpr uint64_t kStickId = 0x5567000000004242;
constexpr uint64_t kOtherStickId = 0x5567000000004243;
constexpr const char* kInstalledMap = "CP-VL-ZEPH.NAM.NDS-1.0.0";
constexpr const char* kProductCode = "CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.9.0";

// A port on which nothing listens (yet).
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A stick as a head unit leaves it: NDS metadata and GENERAL.JSON of the shared generated set
// (one product, regions 1 and 2 at version 1, updates to 2 on the mirror), the content metadata of
// an installed full map, and CHECKSUMS.MD5 as md5sum lists it.
void WriteStick(const std::string& aRoot)
{
    LodestarTest::WriteHeadUnitFiles(aRoot);
    std::filesystem::remove(aRoot + "/VeltorNDSUpdate/meta_data/ZEPH_0001.xml");
    FullMapService::writeStick(aRoot, FullMapDocuments::Group{});
    ASSERT_EQ(run("cd " + shellQuote(aRoot + "/VeltorNDSUpdate") +
                  " && find . -type f ! -name CHECKSUMS.MD5 -print0 | xargs -0 md5sum > CHECKSUMS.MD5"),
              0);
}

// The test environment of the program's services, set before its configuration is made.
class ServiceEnvironment
{
public:
    ServiceEnvironment(int aUpdatePort, int aFullMapPort)
    {
        qputenv("GEODRIFT_TEST_UPDATE_PORT", QByteArray::number(aUpdatePort));
        qputenv("GEODRIFT_TEST_QB60_PORT", QByteArray::number(aFullMapPort));
        qputenv("GEODRIFT_TEST_QB61_PORT", QByteArray::number(aFullMapPort));
        qputenv("LODESTAR_UPDATE_SERVICE_KEY", TestSupport::ServedMirror::kAccessKey);
        qputenv("WHOLECHART_QB60_API_KEY", FullMapService::kKey);
        qputenv("WHOLECHART_QB61_API_KEY", FullMapService::kKey);
        CKeyProvider::SetPublicKey(TestSupport::TestKeys::shared().publicKeyBase64());
    }

    ~ServiceEnvironment()
    {
        for (const char* name :
             {"GEODRIFT_TEST_UPDATE_PORT", "GEODRIFT_TEST_QB60_PORT", "GEODRIFT_TEST_QB61_PORT",
              "LODESTAR_UPDATE_SERVICE_KEY", "WHOLECHART_QB60_API_KEY", "WHOLECHART_QB61_API_KEY"})
            qunsetenv(name);
        CKeyProvider::SetPublicKey(std::string());
    }
};

// The supervisor over the real parts, the services and one stick. The USB manager's discovery is
// played by the test (the forwarders, as the discovery thread calls them).
class Scenario
{
public:
    explicit Scenario(int aFullMapPort = 0)
        : iFullMapPort(aFullMapPort ? aFullMapPort : FreePort()),
          iEnvironment(iMirror.server().port(), iFullMapPort),
          iConfig(std::make_unique<ApplicationConfig>(iExecutableFolder.path()))
    {
        if (!aFullMapPort)
            startFullMapService();
        WriteStick(stick());
        iUsb = new UsbManager([](std::unique_ptr<Scoutline::DiscoveryConfig>) { return nullptr; });
        engine = new LodestarStickEngine;
        supervisor = std::make_unique<NdsStewardManager>(
            std::unique_ptr<StickEngine>(engine),
            NWholechart::CreateManager(iConfig->fullMapSettings(), QStringLiteral("en_GB")),
            std::unique_ptr<IUsbManager>(iUsb), *iConfig);
        QObject::connect(supervisor.get(), &StewardManager::applicationStateChanged,
                         [this](ApplicationState aState) { states.push_back(static_cast<int>(aState)); });
        supervisor->Start();
    }

    ~Scenario() { supervisor.reset(); }

    void startFullMapService()
    {
        service = std::make_unique<FullMapService>(iFullMapPort);
        service->related(kInstalledMap, {});
    }

    std::string stick() const { return iStick.file("stick"); }
    TestSupport::ServedMirror& mirror() { return iMirror; }
    std::string updateFolder() const { return stick() + "/VeltorNDSUpdate"; }

    void plugIn() { iUsb->OnMassStorageArrival(Drive(kStickId, stick())); }
    void pull() { iUsb->OnMassStorageRemoval(kStickId); }
    void noneLeft() { iUsb->OnMassStorageListEmpty(); }

    // A second stick as the head unit leaves it, plugged in; answers when the USB manager has it.
    bool plugInOther()
    {
        WriteStick(otherStick());
        iUsb->OnMassStorageArrival(Drive(kOtherStickId, otherStick()));
        return QTest::qWaitFor([&] { return iUsb->IsDeviceConnected(kOtherStickId); },
                               TestSupport::scaledMs(30000));
    }
    std::string otherStick() const { return iStick.file("other"); }

    // Waits until the state is reached and nothing is being written onto the stick.
    bool settlesIn(S aState, int aMs = 60000)
    {
        return QTest::qWaitFor(
            [&] { return supervisor->GetState() == aState && !supervisor->IsDownloading(); },
            TestSupport::scaledMs(aMs));
    }

    // Nothing is written onto the stick and nothing is announced for a while: the finalisation
    // that follows the engine's last task (and announces the state again) has answered too.
    bool quiet()
    {
        for (int round = 0; round < 40; ++round) {
            const std::size_t announced = states.size();
            QTest::qWait(TestSupport::scaledMs(1500));
            if (states.size() == announced && !supervisor->IsDownloading())
                return true;
        }
        return false;
    }

    bool settlesQuietlyIn(S aState)
    {
        return settlesIn(aState) && quiet() && supervisor->GetState() == aState;
    }

    // The states announced from the first'th on, each repeat of the one before left out.
    std::vector<int> stateChanges(std::size_t aFirst = 0) const
    {
        std::vector<int> changes;
        for (std::size_t index = aFirst; index < states.size(); ++index) {
            const int state = states[index];
            if (changes.empty() || changes.back() != state)
                changes.push_back(state);
        }
        return changes;
    }

    StickEngine::PackagePtr region(int aRegion) const
    {
        for (const auto& package : supervisor->GetDownloadedPackagesWithState()) {
            if (package->getRegionId() == aRegion)
                return package;
        }
        return {};
    }

    // The stick plugged in, and the user's updates of both regions fetched onto it: they wait
    // there for the head unit.
    bool updatesWaitOnTheStick()
    {
        plugIn();
        if (!settlesIn(S::ChartfixesAvailable))
            return false;
        for (const int number : {1, 2}) {
            const auto package = region(number);
            if (!package)
                return false;
            supervisor->UpdateMap(package, false);
        }
        return settlesIn(S::PendingUpdates);
    }

    std::unique_ptr<FullMapService> service;
    std::unique_ptr<NdsStewardManager> supervisor;
    // The supervisor's engine; gone with it.
    LodestarStickEngine* engine = nullptr;
    std::vector<int> states;

private:
    static Scoutline::DeviceProperties Drive(uint64_t aId, const std::string& aRoot)
    {
        Scoutline::DeviceProperties drive;
        drive.id = aId;
        drive.drive = aRoot;
        return drive;
    }

    TestSupport::ServedMirror iMirror{LodestarTest::SharedNdsSet().mirrorDir()};
    int iFullMapPort;
    ServiceEnvironment iEnvironment;
    QTemporaryDir iExecutableFolder;
    std::unique_ptr<ApplicationConfig> iConfig;
    TestSupport::TempDir iStick;
    UsbManager* iUsb = nullptr;
};

using States = std::vector<int>;

TEST(SupervisorScenario, UpdatesAreOffered)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    EXPECT_EQ(scenario.stateChanges(), States({1, 8, 11}));
    EXPECT_EQ(scenario.supervisor->NewItemsCount(), 2);
    EXPECT_TRUE(scenario.supervisor->IsDeviceCheckComplete());
    EXPECT_EQ(scenario.supervisor->GetUsbStorageInfo().stickPath.toStdString(), scenario.stick());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scenario.supervisor->GetUsbStorageInfo().bytesTotal > 0; },
                                TestSupport::scaledMs(30000)));
}

TEST(SupervisorScenario, ANewerApplicationIsAnnouncedAfterTheDerivedState)
{
    Scenario scenario;
    scenario.service->related(kProductCode, {"CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.10.0"});
    scenario.service->metadata(
        "CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.10.0",
        FullMapDocuments::ApplicationMetadata("CG-APP-2.10.0", "2.10.0", "WIN", "Optional"));
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ToolUpdateAvailable));
    const States changes = scenario.stateChanges();
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes.back(), 16);
    EXPECT_EQ(changes[changes.size() - 2], 11);
    EXPECT_EQ(scenario.supervisor->GetLastDerivedState(), S::ChartfixesAvailable);
}

TEST(SupervisorScenario, AStickWithoutUpdateFolder)
{
    Scenario scenario;
    std::filesystem::remove_all(scenario.updateFolder());
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::NoMetaData));
    EXPECT_EQ(scenario.stateChanges(), States({1, 2}));
    EXPECT_FALSE(TestSupport::exists(scenario.updateFolder())) << "no engine was started for it";
}

TEST(SupervisorScenario, AStickWithAFlippedByte)
{
    Scenario scenario;
    TestSupport::writeFile(scenario.updateFolder() + "/meta_data/GENERAL.JSON",
                           TestSupport::readFile(scenario.updateFolder() + "/meta_data/GENERAL.JSON") + " ");
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ErrorUsbCorrupt));
    EXPECT_EQ(scenario.stateChanges(), States({1, 4}));
}

TEST(SupervisorScenario, AFullMapServiceThatIsDownIsRetried)
{
    Scenario scenario(FreePort());
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ErrorConnectionLost));
    scenario.startFullMapService();
    scenario.supervisor->onUserRetryDeviceChecking();
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    EXPECT_EQ(scenario.stateChanges(), States({1, 5, 8, 11}));
}

TEST(SupervisorScenario, AMandatoryFullMapComesFirst)
{
    Scenario scenario;
    FullMapDocuments::Package offered;
    offered.group.identifier = "CG-VL-ZEPH.NAM.NDS-2.0.0";
    offered.group.items[0].releaseCycle = "2021.03";
    offered.group.items[0].ndsMapLineId = "LINE-2021";
    scenario.service->related(kInstalledMap, {offered.identifier});
    const TestSupport::TempDir archive;
    TestSupport::writeFile(archive.file("map.tar"), "not downloaded here");
    scenario.service->offer(offered, scenario.service->map("map.tar", archive.file("map.tar")),
                            "North America");
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::WholechartRequired));
    EXPECT_EQ(scenario.stateChanges().back(), 10);
}

TEST(SupervisorScenario, UpdatedMapsWaitOnAStickThatChecksOut)
{
    Scenario scenario;
    ASSERT_TRUE(scenario.updatesWaitOnTheStick());
    EXPECT_EQ(
        run("cd " + shellQuote(scenario.updateFolder()) + " && md5sum -c --strict --quiet CHECKSUMS.MD5"), 0);
    EXPECT_EQ(run("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d else 1)' " +
                  shellQuote(scenario.updateFolder() + "/packages/ACTIONS.JSON")),
              0);
}

// Every file of the update folder is listed in its CHECKSUMS.MD5 and every listing matches: md5sum
// checks the listed ones, find shows those that are not listed (md5sum alone would not).
void ExpectTheStickChecksOut(const std::string& aUpdateFolder)
{
    EXPECT_EQ(run("cd " + shellQuote(aUpdateFolder) + " && md5sum -c --strict --quiet CHECKSUMS.MD5"), 0);
    std::string unlisted;
    const std::string compare = "cd " + shellQuote(aUpdateFolder) +
                                " && diff <(find . -type f ! -name CHECKSUMS.MD5 ! -name '.*' | sort)"
                                " <(sed 's/^[0-9a-f]*  //' CHECKSUMS.MD5 | sort)";
    EXPECT_EQ(run("bash -c " + shellQuote(compare), &unlisted), 0) << unlisted;
}

// The user retries the check while the stick's files are being written, and the full-map service
// has gone meanwhile, so no engine task follows whose end would write them: the finaliser gives up
// on the engine that is being replaced and the supervisor asks the new one, so the stick does not
// keep a CHECKSUMS.MD5 that leaves out what changed on it.
TEST(SupervisorScenario, FilesBeingWrittenWhenTheCheckIsRetriedAreWrittenForTheNewEngine)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesQuietlyIn(S::ChartfixesAvailable));
    // Long enough to hash that the retry comes while it is listed.
    ASSERT_EQ(run("truncate -s 512M " + shellQuote(scenario.updateFolder() + "/packages/BIG.NDS")), 0);
    scenario.service.reset();

    // As the engine reports a finished task.
    scenario.supervisor->onUpdateActionsCheckSums(NChartfix::EErrorNone, false);
    ASSERT_TRUE(scenario.supervisor->IsDownloading());
    QTest::qWait(200);
    scenario.supervisor->SetState(S::ErrorConnectionLost);
    scenario.supervisor->onUserRetryDeviceChecking();

    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.supervisor->GetState() != S::CheckingForChartfixes; },
                                TestSupport::scaledMs(60000)));
    ASSERT_TRUE(scenario.quiet());
    ExpectTheStickChecksOut(scenario.updateFolder());
}

// The actions of an ACTIONS.JSON as python's json module reads them: "<region>:<operation>" each,
// sorted.
std::string ActionsIn(const std::string& aPath)
{
    const std::string script = "import json,sys\n"
                               "out=[]\n"
                               "def walk(node, key):\n"
                               "    if 'operation' in node: out.append('%s:%s' % (key, node['operation']))\n"
                               "    else:\n"
                               "        for k, v in node.items(): walk(v, k)\n"
                               "walk(json.load(open(sys.argv[1]))['actions'], '')\n"
                               "print(' '.join(sorted(out)))\n";
    std::string output;
    const int status = run("python3 -c " + shellQuote(script) + " " + shellQuote(aPath), &output);
    return status == 0 ? output : "<not json>";
}

// The user's fetched updates wait on the stick with their actions in ACTIONS.JSON. The stick is
// pulled while its files are written and plugged in again before the finaliser has answered for
// the old engine (the supervisor hears of the removal and the new check at once). Nothing is
// written from the package list the pull emptied: while the new check has not read the stick
// (here also because the full-map service is down until the user retries) ACTIONS.JSON stays as
// it was, and once the stick is read it holds every action it held before, and checks out.
TEST(SupervisorScenario, APullAndReplugWhileTheFilesAreWrittenKeepsTheUsersActions)
{
    for (const bool serviceDown : {false, true}) {
        SCOPED_TRACE(serviceDown ? "full-map service down at the re-plug" : "full-map service up");
        Scenario scenario;
        ASSERT_TRUE(scenario.updatesWaitOnTheStick());
        ASSERT_TRUE(scenario.quiet());
        const std::string actionsFile = scenario.updateFolder() + "/packages/ACTIONS.JSON";
        const std::string before = ActionsIn(actionsFile);
        ASSERT_EQ(before, "1:UPDATE 2:UPDATE\n");

        // Long enough to hash that the pull comes while the files are written.
        ASSERT_EQ(run("truncate -s 1G " + shellQuote(scenario.updateFolder() + "/packages/BIG.NDS")), 0);
        if (serviceDown)
            scenario.service.reset();
        LogCapture log;
        scenario.supervisor->onUpdateActionsCheckSums(NChartfix::EErrorNone, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return log.contains("NdsAdditionalFilesWorker::generateChecksum",
                                    "CheckSum file generation from scratch started");
            },
            20000));
        scenario.supervisor->OnTargetUsbRemoved();
        scenario.supervisor->OnUsbCheckStarted();
        scenario.supervisor->OnUsbCheckComplete(IUsbManager::UsbValid,
                                                QString::fromStdString(scenario.stick()), kStickId);

        if (serviceDown) {
            ASSERT_TRUE(scenario.settlesQuietlyIn(S::ErrorConnectionLost));
            EXPECT_EQ(ActionsIn(actionsFile), before) << "nothing written before the stick is read";
            scenario.startFullMapService();
            scenario.supervisor->onUserRetryDeviceChecking();
        }
        ASSERT_TRUE(scenario.settlesQuietlyIn(S::PendingUpdates));
        EXPECT_EQ(ActionsIn(actionsFile), before);
        ExpectTheStickChecksOut(scenario.updateFolder());
    }
}

// Every file below a folder with its MD5, as find and md5sum list them.
std::string TreeOf(const std::string& aFolder)
{
    std::string listing;
    run("cd " + shellQuote(aFolder) + " && find . -print0 | sort -z | xargs -0 md5sum 2>&1", &listing);
    return listing;
}

TEST(SupervisorScenario, AStickPulledDuringAFetch)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    // The update files come slowly.
    scenario.mirror().server().control(R"({"pace": 256, "pace_delay": 0.1})");
    const auto package = scenario.region(1);
    ASSERT_TRUE(package);
    scenario.supervisor->UpdateMap(package, false);
    ASSERT_TRUE(scenario.supervisor->IsDownloading());
    QTest::qWait(500);

    // Pulled; another stick of the same name is mounted where it was (the discovery has not
    // reported it yet).
    std::filesystem::rename(scenario.stick(), scenario.stick() + ".gone");
    scenario.pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.supervisor->GetState() == S::ErrorUsbRemoved; },
                                TestSupport::scaledMs(30000)));
    EXPECT_TRUE(scenario.supervisor->GetDownloadedPackagesWithState().isEmpty());
    WriteStick(scenario.stick());
    const std::string other = TreeOf(scenario.stick());

    // The service answers at full speed again: an engine still at work would go on there.
    scenario.mirror().server().control(R"({"reset": true})");
    scenario.noneLeft();
    QTest::qWait(TestSupport::scaledMs(3000));
    EXPECT_EQ(scenario.supervisor->GetState(), S::ErrorUsbRemoved);
    EXPECT_EQ(TreeOf(scenario.stick()), other) << "nothing was written onto the other stick";

    scenario.supervisor->onUserSetIdle();
    EXPECT_EQ(scenario.supervisor->GetState(), S::NoDeviceConnected);
}

// Two sticks: the one in use is pulled while nothing is written onto it, and the other one, plugged
// while the first was in use, is checked at once and offered.
TEST(SupervisorScenario, TheStickInUseIsPulledWhileIdleAndTheOtherIsChecked)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesQuietlyIn(S::ChartfixesAvailable));
    ASSERT_TRUE(scenario.plugInOther());
    EXPECT_EQ(scenario.supervisor->GetState(), S::ChartfixesAvailable) << "the stick in use stays in use";

    const std::size_t pulledAt = scenario.states.size();
    scenario.pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.stateChanges(pulledAt).size() >= 4; },
                                TestSupport::scaledMs(60000)));
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    EXPECT_EQ(scenario.stateChanges(pulledAt), States({0, 1, 8, 11}));
    EXPECT_EQ(scenario.supervisor->stickPath().toStdString(), scenario.otherStick());
}

// Two sticks: the one in use is pulled during a fetch. The removal is shown until the user answers
// it; then the other stick is checked.
TEST(SupervisorScenario, TheStickInUseIsPulledDuringAFetchAndTheOtherIsCheckedAfterTheAnswer)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesQuietlyIn(S::ChartfixesAvailable));
    ASSERT_TRUE(scenario.plugInOther());
    scenario.mirror().server().control(R"({"pace": 256, "pace_delay": 0.1})");
    const auto package = scenario.region(1);
    ASSERT_TRUE(package);
    scenario.supervisor->UpdateMap(package, false);
    ASSERT_TRUE(scenario.supervisor->IsDownloading());

    const std::size_t pulledAt = scenario.states.size();
    scenario.pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.supervisor->GetState() == S::ErrorUsbRemoved; },
                                TestSupport::scaledMs(30000)));
    scenario.mirror().server().control(R"({"reset": true})");
    // Whatever the removal has set going is carried out: no check starts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(scenario.supervisor->GetState(), S::ErrorUsbRemoved);

    scenario.supervisor->onUserSetIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.stateChanges(pulledAt).size() >= 5; },
                                TestSupport::scaledMs(60000)));
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    EXPECT_EQ(scenario.stateChanges(pulledAt), States({7, 0, 1, 8, 11}));
    EXPECT_EQ(scenario.supervisor->stickPath().toStdString(), scenario.otherStick());
}

// --- The end of a supervisor ------------------------------------------------------------------

// Before any stick the library thread was never started, and the full-map thread has ended when the
// supervisor is gone.
TEST(SupervisorEnd, BeforeAnyStick)
{
    Scenario scenario;
    const QThread& library = scenario.engine->LibraryThread();
    EXPECT_FALSE(library.isRunning() || library.isFinished()) << "the library thread was started";
    std::atomic<bool> libraryStarted{false};
    QObject::connect(
        &library, &QThread::started, &library, [&libraryStarted] { libraryStarted = true; },
        Qt::DirectConnection);
    QThread* fullMap = scenario.supervisor->GetFullMapManager()->thread();
    ASSERT_NE(fullMap, QThread::currentThread());
    EXPECT_TRUE(fullMap->isRunning());
    std::atomic<bool> fullMapEnded{false};
    QObject::connect(
        fullMap, &QThread::finished, fullMap, [&fullMapEnded] { fullMapEnded = true; }, Qt::DirectConnection);
    const QPointer<QThread> fullMapThread(fullMap);

    // Only the end is timed (the services' start-up depends on the machine's load), with room for a
    // loaded machine and the sanitizers: it fails when a thread is waited for without end.
    const auto start = std::chrono::steady_clock::now();
    scenario.supervisor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestSupport::scaled(std::chrono::seconds(15)));
    EXPECT_TRUE(fullMapEnded) << "the full-map thread still ran when the supervisor was gone";
    EXPECT_TRUE(fullMapThread.isNull());
    EXPECT_FALSE(libraryStarted);
}

TEST(SupervisorEnd, WhileAStickIsChecked)
{
    Scenario scenario;
    ASSERT_EQ(run("truncate -s 4G " + shellQuote(scenario.updateFolder() + "/BIG.NDS")), 0);
    TestSupport::writeFile(scenario.updateFolder() + "/CHECKSUMS.MD5",
                           TestSupport::readFile(scenario.updateFolder() + "/CHECKSUMS.MD5") +
                               "00000000000000000000000000000000  ./BIG.NDS\n");
    scenario.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.supervisor->GetState() == S::CheckingUsb; },
                                TestSupport::scaledMs(30000)));
    QTest::qWait(200);
    const auto start = std::chrono::steady_clock::now();
    scenario.supervisor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestSupport::scaled(std::chrono::seconds(3)));
}

// A finalisation under way writes its files before the supervisor is gone: the stick checks out.
TEST(SupervisorEnd, WhileTheStickIsFinished)
{
    Scenario scenario;
    scenario.plugIn();
    ASSERT_TRUE(scenario.settlesIn(S::ChartfixesAvailable));
    ASSERT_EQ(run("truncate -s 512M " + shellQuote(scenario.updateFolder() + "/packages/BIG.NDS")), 0);
    scenario.supervisor->RestoreMap(scenario.region(1)); // rewrites the stick's files
    ASSERT_TRUE(scenario.supervisor->IsDownloading());
    QTest::qWait(100);
    scenario.supervisor.reset();
    EXPECT_EQ(
        run("cd " + shellQuote(scenario.updateFolder()) + " && md5sum -c --strict --quiet CHECKSUMS.MD5"), 0);
}

} // namespace
