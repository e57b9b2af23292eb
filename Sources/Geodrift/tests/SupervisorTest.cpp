// The supervisor's rules over fakes of its three parts: the device check, the state derivation,
// the package operations with the pending map space, the stick's finalisation, removal, the
// user's operations, the full-map downloads' ends, the version check and the wiring.
#include "config/ApplicationConfig.h"
#include "supervisor/NdsStewardManager.h"

#include "CaseName.h"
#include "FakeFullMapManager.h"
#include "FakeStickEngine.h"
#include "FakeUsbManager.h"
#include "support/PackageRecords.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaType>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using S = ApplicationState;
using LodestarTest::RegionRecord;
using LodestarTest::RemovalCandidate;
using LodestarTest::UpdateCandidate;
using NWholechart::IManager;
using Installed = InstalledPackageWithState;

// The default id for both checkStick and pullStick, so a plain pull takes away the stick that a
// plain check brought. A test with a second stick passes another id, such as 99.
constexpr uint64_t kStickId = 0x5567000000001234;
// The space in the path shows in the recorded calls, for instance "CreateModule /media/user/MY
// STICK 0". The stick itself is made up; tests that read a real volume pass a temporary folder to
// checkStick instead.
const QString kStick = QStringLiteral("/media/user/MY STICK");

// The announced states as the numbers the expectations use: 0 NoDeviceConnected, 1 CheckingUsb, 4
// ErrorUsbCorrupt, 5 ErrorConnectionLost, 6 ErrorUsbFull, 7 ErrorUsbRemoved, 8
// CheckingForChartfixes, 9 NoMapsInstalled, 10 WholechartRequired, 11 ChartfixesAvailable, 12
// PendingUpdates, 13 DeviceIsUpToDate, 14 FullMapDownloading, 16 ToolUpdateAvailable. A state
// announced twice appears twice, so the lists also catch needless repeats.
std::vector<int> StatesOf(const QSignalSpy& aSpy)
{
    std::vector<int> states;
    for (const QList<QVariant>& arguments : aSpy)
        states.push_back(static_cast<int>(arguments.at(0).value<ApplicationState>()));
    return states;
}

// A map the full-map manager offers, of that version.
void offerMap(FakeFullMapManager& aManager, const QString& aId, const QString& aVersion, bool aMandatory)
{
    // The version is filled in afterwards because map() does not take it. For a full-map-only
    // device it is what the derivation weighs against the release cycle given to setDevice.
    NWholechart::MapInfo map =
        FakeFullMapManager::map(aId, NWholechart::MapInfo::MapAvailable, 0, aMandatory);
    map.version = aVersion;
    aManager.addMap(map);
}

// The device as the full-map manager read it, and the newest application version.
void setDevice(FakeFullMapManager& aManager, bool aFullMapOnly, const QString& aReleaseCycle,
               const QString& aLatestVersion = QString())
{
    // Without a fourth argument the newest application version is empty, which counts as no newer
    // application, so the derivation cases are not followed by a tool-update state.
    aManager.setFullMapOnly(aFullMapOnly);
    aManager.setReleaseCycle(aReleaseCycle);
    aManager.setLatestApplicationVersion(aLatestVersion);
}

// A supervisor over fakes, with the application's configuration for a made-up executable folder.
struct SupervisorWorld
{
    // The supervisor takes ownership of the engine and the USB manager, while the fixture keeps
    // plain pointers to them for steering and inspection. Those pointers are good as long as the
    // supervisor lives; a test that resets it must not touch them afterwards. The full-map manager
    // is shared, so the fixture holds its own reference.
    SupervisorWorld()
        : config(executableFolder.path()), engine(new FakeStickEngine),
          fullMap(std::make_shared<FakeFullMapManager>()), usb(new FakeUsbManager),
          supervisor(std::make_unique<NdsStewardManager>(std::unique_ptr<StickEngine>(engine), fullMap,
                                                         std::unique_ptr<IUsbManager>(usb), config))
    {}

    // The check of one valid stick, as the USB manager reports it.
    void checkStick(const QString& aPath = kStick, uint64_t aId = kStickId)
    {
        // The three steps keep the order of a real check. The id is in the connected set before
        // the result goes out, so a handler that looks whether the stick is still there finds it.
        emit usb->UsbCheckStarted();
        usb->connected.insert(aId);
        emit usb->UsbCheckComplete(IUsbManager::UsbValid, aPath, aId);
    }

    // A checked stick whose full-map check and catalog have answered.
    void bringToDerivedState()
    {
        // Each answer triggers the next question: the prefix answer starts the version and
        // full-map checks, a successful full-map check moves to CheckingForChartfixes and asks for
        // the catalog, and the catalog completes the device check. With the fakes' default answers
        // this ends in DeviceIsUpToDate, and tests rely on that as their starting state. The
        // supervisor has reacted by the time each emit returns, so no event loop is run here.
        checkStick();
        emit fullMap->UpdateInstallationPackagePrefixComplete();
        emit fullMap->CheckComplete(IManager::ResultSuccess);
        emit engine->CatalogUpdated();
    }

    void pullStick(uint64_t aId = kStickId)
    {
        // The id goes first, so that a handler asking about the stick during the removal signal
        // finds it gone.
        usb->connected.erase(aId);
        emit usb->TargetUsbRemoved();
    }

    // A not installed map offered with an update of aSize bytes.
    StickEngine::PackagePtr newMap(int aRegion, qint64 aSize)
    {
        // The installed version 0 marks the map as not installed. Its single candidate leads from
        // version 0 to 1 and carries aSize as download size, the amount that UpdateMap adds to the
        // required map space.
        LodestarTest::Ids ids;
        ids.region = aRegion;
        return engine->add(
            RegionRecord(0, {UpdateCandidate(aRegion * 10, 0, 1, 0, aSize, false, false, ids)}, ids));
    }

    // An installed map (version 1, aSize bytes) with an update and a removal package.
    StickEngine::PackagePtr installedMap(int aRegion, qint64 aSize, int aUpdateStatus = 0,
                                         int aRemovalStatus = 0)
    {
        // The update always weighs 700 bytes and the removal package 10, and the space tests
        // calculate with these figures. A status of 0 leaves a candidate merely offered; 1 makes
        // it fetched. The candidate numbers follow from the region, for example 30 and 31 for
        // region 3, so maps of different regions do not collide.
        LodestarTest::Ids ids;
        ids.region = aRegion;
        return engine->add(
            RegionRecord(1,
                         {UpdateCandidate(aRegion * 10, 1, 2, aUpdateStatus, 700, false, false, ids),
                          RemovalCandidate(aRegion * 10 + 1, 1, aRemovalStatus, 10, ids)},
                         ids, aSize));
    }

    // The order of these members matters: they are initialised from top to bottom and destroyed in
    // reverse. The configuration needs the folder's path, and the supervisor needs the
    // configuration and all three fakes, so it stands last and goes first.
    QTemporaryDir executableFolder;
    ApplicationConfig config;
    FakeStickEngine* engine;
    std::shared_ptr<FakeFullMapManager> fullMap;
    FakeUsbManager* usb;
    std::unique_ptr<NdsStewardManager> supervisor;
};

// Googletest builds a new fixture for each test, so each starts with a new supervisor. Tests that
// loop over a table make a SupervisorWorld per case instead, since flags and states left by one
// case would change the next.
class SupervisorTest : public testing::Test, protected SupervisorWorld
{};

// --- The device check -------------------------------------------------------------------------

TEST_F(SupervisorTest, AValidStickStartsTheEngineThenTheFullMapAndVersionChecks)
{
    // The spy is connected before Start, so the list below also shows that Start itself announces
    // no state.
    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    supervisor->Start();
    checkStick();

    EXPECT_EQ(usb->discoveryStarts, 1);
    EXPECT_EQ(StatesOf(states), std::vector<int>{1});
    // The module must exist before its runner starts, and GENERAL.JSON is read once both are
    // there; the list compares the order as well as the calls.
    EXPECT_EQ(engine->calls,
              QStringList({"CreateModule " + kStick + " 0", "StartRunner", "ParseGeneralJson"}));
    EXPECT_EQ(engine->caBundlePath, executableFolder.path() + "/Resources/cacert.pem");
    // The part behind "?key=" depends on the access key the environment supplies, so it is left
    // open here. The test of the access key compares the whole address.
    EXPECT_TRUE(engine->updateSourceUri.startsWith(config.updateFetchUrl() + "?key="));
    // At this point the full-map manager has been asked one thing. The version check and the
    // full-map check wait for the prefix answer, which is given below.
    EXPECT_EQ(fullMap->calls(), QStringList{"OnUpdateInstallationPackagePrefix " + kStick});
    EXPECT_EQ(supervisor->stickPath(), kStick);
    EXPECT_EQ(supervisor->GetUsbStorageInfo().stickPath, kStick);

    // Emptied so that the next comparison holds just what the prefix answer sets going.
    fullMap->clearRequests();
    emit fullMap->UpdateInstallationPackagePrefixComplete();
    EXPECT_EQ(fullMap->calls(),
              QStringList({"OnUpdateCheck CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.9.0 2.9.0", "OnStartCheck"}));

    // A good full-map answer is half of the device check. The state moves to 8 and the catalog is
    // requested, but the check counts as complete only once the catalog has arrived too.
    emit fullMap->CheckComplete(IManager::ResultSuccess);
    EXPECT_EQ(StatesOf(states), std::vector<int>({1, 8}));
    EXPECT_EQ(engine->calls.last(), "GetInstalledProductsRegions");
    EXPECT_FALSE(supervisor->IsDeviceCheckComplete());

    emit engine->CatalogUpdated();
    EXPECT_TRUE(supervisor->IsDeviceCheckComplete());
    EXPECT_EQ(StatesOf(states), std::vector<int>({1, 8, 13}));
}

// A stick without update data or with a wrong checksum is turned away before the engine is
// touched. An unreadable GENERAL.JSON is found by the engine itself, so that case has engine
// calls, yet it ends in the same state as a corrupt stick and the full-map manager is not asked
// either.
TEST_F(SupervisorTest, StickResultsThatEndTheCheck)
{
    struct Case
    {
        const char* name;
        IUsbManager::CheckResult result;
        bool generalJson;
        S expected;
        bool engineStarted;
    };
    for (const Case& c :
         {Case{"no update folder", IUsbManager::UsbNoUpdateData, true, S::NoMetaData, false},
          Case{"checksum mismatch", IUsbManager::UsbCorrupt, true, S::ErrorUsbCorrupt, false},
          Case{"unreadable GENERAL.JSON", IUsbManager::UsbValid, false, S::ErrorUsbCorrupt, true}}) {
        SupervisorWorld fresh;
        fresh.engine->parseGeneralJson = c.generalJson;
        QSignalSpy states(fresh.supervisor.get(), &StewardManager::applicationStateChanged);
        // The signals are sent by hand because checkStick reports UsbValid every time.
        emit fresh.usb->UsbCheckStarted();
        emit fresh.usb->UsbCheckComplete(c.result, kStick, kStickId);
        EXPECT_EQ(StatesOf(states), std::vector<int>({1, static_cast<int>(c.expected)})) << c.name;
        EXPECT_EQ(!fresh.engine->calls.isEmpty(), c.engineStarted) << c.name;
        EXPECT_TRUE(fresh.fullMap->calls().isEmpty()) << c.name << ": nothing further is asked";
    }
}

// An ordinary device gets over a metadata error of the full-map service, since its regional
// updates can still be looked up: it goes on to the catalog. For a full-map-only device the same
// error ends the check as ErrorUsbCorrupt. With a good answer such a device needs no catalog, so
// its state is derived and the check complete in one step.
TEST_F(SupervisorTest, FullMapCheckAnswers)
{
    struct Case
    {
        const char* name;
        bool fullMapOnly;
        IManager::Result result;
        std::vector<int> states; // after CheckingUsb
        bool catalogAsked;
        bool complete;
    };
    for (const Case& c :
         {Case{"no connection", false, IManager::ResultConnectionError, {5}, false, false},
          Case{"success", false, IManager::ResultSuccess, {8}, true, false},
          Case{
              "metadata error on an ordinary device", false, IManager::ResultMetadataError, {8}, true, false},
          Case{"full-map-only device: derived at once", true, IManager::ResultSuccess, {13}, false, true},
          Case{"full-map-only device with a metadata error",
               true,
               IManager::ResultMetadataError,
               {4},
               false,
               false}}) {
        SupervisorWorld fresh;
        // The device is described before the check starts. It stands at release cycle 2021.03 and
        // no map is offered, hence the 13 in the full-map-only success case.
        setDevice(*fresh.fullMap, c.fullMapOnly, "2021.03");
        fresh.checkStick();
        // Connected after checkStick, so CheckingUsb (1) is not in the list.
        QSignalSpy states(fresh.supervisor.get(), &StewardManager::applicationStateChanged);
        emit fresh.fullMap->CheckComplete(c.result);
        EXPECT_EQ(StatesOf(states), c.states) << c.name;
        EXPECT_EQ(fresh.engine->calls.contains("GetInstalledProductsRegions"), c.catalogAsked) << c.name;
        EXPECT_EQ(fresh.supervisor->IsDeviceCheckComplete(), c.complete) << c.name;
    }
}

// The application's 2.9.0 against the newest version the service names: number by number.
TEST_F(SupervisorTest, NewerApplicationVersions)
{
    // Compared as text, "2.10.0" would sort before "2.9.0"; as numbers 10 is greater than 9.
    // "2.10" shows that a missing third number is accepted, and "2.8.99" that a late number cannot
    // outweigh an earlier one. An empty text, a part that is no number, and a first number too
    // large even for 64 bits all announce nothing.
    struct Case
    {
        const char* latest;
        bool announced;
    };
    for (const Case& c : {Case{"2.10.0", true}, Case{"2.10", true}, Case{"2.9.1", true}, Case{"3.0.0", true},
                          Case{"2.9.0", false}, Case{"2.8.99", false}, Case{"", false}, Case{"2.x.0", false},
                          Case{"99999999999999999999.0", false}}) {
        SupervisorWorld fresh;
        setDevice(*fresh.fullMap, false, QString(), c.latest);
        emit fresh.fullMap->OnUpdateCheckComplete();
        EXPECT_EQ(fresh.supervisor->IsToolUpdateAvailable(), c.announced) << c.latest;
    }
}

// The version answer arrives before any stick here and is kept until a state is derived.
// ToolUpdateAvailable (16) then follows DeviceIsUpToDate (13) as an extra step, while the last
// derived state stays 13, so the result of the check is still known after the announcement.
TEST_F(SupervisorTest, TheToolUpdateFollowsTheDerivedStateAndIsNotRemembered)
{
    setDevice(*fullMap, false, QString(), "3.0.0");
    emit fullMap->OnUpdateCheckComplete();
    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    bringToDerivedState();
    EXPECT_EQ(StatesOf(states), std::vector<int>({1, 8, 13, 16}));
    EXPECT_EQ(supervisor->GetLastDerivedState(), S::DeviceIsUpToDate);
}

// --- The state derivation ---------------------------------------------------------------------

TEST_F(SupervisorTest, EngineErrorsToStates)
{
    // The position in this list is the engine's error number, so an entry put in the middle shifts
    // the meaning of those behind it. Position 23, for example, is EErrorGeneralFileCorrupt and
    // gives ErrorUsbCorrupt. CheckingForChartfixes stands for numbers without a rule of their own.
    const std::vector<S> expected = {S::CheckingForChartfixes,
                                     S::CheckingForChartfixes,
                                     S::NoMetaData,
                                     S::NoMapsInstalled,
                                     S::ErrorApplicationConfigCorrupt,
                                     S::DeviceIsUpToDate,
                                     S::DeviceIsUpToDate,
                                     S::CheckingForChartfixes,
                                     S::DeviceIsUpToDate,
                                     S::DeviceIsUpToDate,
                                     S::ErrorUsbFull,
                                     S::ErrorConnectionLost,
                                     S::ErrorUsbFull,
                                     S::CheckingForChartfixes,
                                     S::CheckingForChartfixes,
                                     S::DeviceIsUpToDate,
                                     S::CheckingForChartfixes,
                                     S::ErrorUsbFull,
                                     S::DeviceIsUpToDate,
                                     S::ErrorConnectionLost,
                                     S::ErrorConnectionLost,
                                     S::CheckingForChartfixes,
                                     S::CheckingForChartfixes,
                                     S::ErrorUsbCorrupt,
                                     S::CheckingForChartfixes};
    for (int error = 0; error < static_cast<int>(expected.size()); ++error) {
        // A new capture for each number, so that a warning logged for an earlier error is not
        // taken for this one's.
        LogCapture capture;
        EXPECT_EQ(supervisor->JobErrorToState(static_cast<NChartfix::TError>(error)), expected[error])
            << error;
        const bool unhandled = capture.contains(
            "NdsStewardManager::JobErrorToState",
            QStringLiteral("Unhandled error %1, remain in checking for updates state.").arg(error));
        // Checked in both directions: a number without a rule must be logged, and a number with a
        // rule must not be.
        EXPECT_EQ(unhandled, expected[error] == S::CheckingForChartfixes) << error;
    }
}

// One rule of the derivation: what is changed after a finished device check, the error handed in,
// the announcements expected in order, and the last derived state afterwards. An empty list means
// that nothing at all may be announced.
struct DerivationCase
{
    const char* name;
    std::function<void(SupervisorWorld&)> setup;
    NChartfix::TError error;
    std::vector<int> states;
    S lastDerived;
};

class Derivation : public testing::TestWithParam<DerivationCase>, protected SupervisorWorld
{};

TEST_P(Derivation, Rules)
{
    const DerivationCase& c = GetParam();
    bringToDerivedState();
    // Each case starts from CheckingForChartfixes, while the last derived state is still
    // DeviceIsUpToDate from the check above. That is why the cases that announce nothing name
    // DeviceIsUpToDate as their last derived state.
    supervisor->SetState(S::CheckingForChartfixes);
    // The setup runs before the spy is connected, because some setups set a state themselves and
    // that must not count as an announcement of the derivation.
    c.setup(*this);
    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    supervisor->setApplicationState(c.error);
    EXPECT_EQ(StatesOf(states), c.states);
    EXPECT_EQ(supervisor->GetLastDerivedState(), c.lastDerived);
}

// For cases that need nothing beyond the fakes' default answers.
auto Nothing = [](SupervisorWorld&) {};

// The cases also fix which rule wins. A missing network or failed connection beats a mandatory
// full map. A cancelled job or a request in progress derives nothing, yet a known tool update is
// still announced after a cancelled job. An error state such as ErrorUsbFull is not followed by
// the tool update, so the user keeps seeing the problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, Derivation,
    testing::Values(
        DerivationCase{"mandatory full map",
                       [](auto& t) { offerMap(*t.fullMap, "M", "2021.03", true); },
                       NChartfix::EErrorNone,
                       {10},
                       S::WholechartRequired},
        DerivationCase{"mandatory full map but no network",
                       [](auto& t) { offerMap(*t.fullMap, "M", "2021.03", true); },
                       NChartfix::EErrorNoNetworkConnection,
                       {5},
                       S::ErrorConnectionLost},
        DerivationCase{"mandatory full map but connection failed",
                       [](auto& t) { offerMap(*t.fullMap, "M", "2021.03", true); },
                       NChartfix::EErrorConnectionFailed,
                       {5},
                       S::ErrorConnectionLost},
        DerivationCase{"full-map-only with an empty table",
                       [](auto& t) { setDevice(*t.fullMap, true, "2020.03"); },
                       NChartfix::EErrorUpdateNotFound,
                       {13},
                       S::DeviceIsUpToDate},
        DerivationCase{"full-map-only at the release cycle",
                       [](auto& t) {
                           // Map A matches the device's own release cycle and that settles it as
                           // up to date, even though B of 2022.03 is offered as well.
                           setDevice(*t.fullMap, true, "2021.03");
                           offerMap(*t.fullMap, "A", "2021.03", false);
                           offerMap(*t.fullMap, "B", "2022.03", false);
                       },
                       NChartfix::EErrorNone,
                       {13},
                       S::DeviceIsUpToDate},
        DerivationCase{"full-map-only with a newer map",
                       [](auto& t) {
                           // The offered 2021.03 is newer than the device's 2020.03, and no
                           // offered map matches the device's cycle, so the map counts as an
                           // available update.
                           setDevice(*t.fullMap, true, "2020.03");
                           offerMap(*t.fullMap, "A", "2021.03", false);
                       },
                       NChartfix::EErrorNone,
                       {11},
                       S::ChartfixesAvailable},
        DerivationCase{"full-map-only with a newer map after a lost connection",
                       [](auto& t) {
                           // Same device and map as in the case before; the difference is the
                           // state the derivation starts from. Coming from ErrorConnectionLost it
                           // goes to FullMapDownloading (14) and not to ChartfixesAvailable (11).
                           setDevice(*t.fullMap, true, "2020.03");
                           offerMap(*t.fullMap, "A", "2021.03", false);
                           t.supervisor->SetState(S::ErrorConnectionLost);
                       },
                       NChartfix::EErrorNone,
                       {14},
                       S::FullMapDownloading},
        DerivationCase{"two updates",
                       [](auto& t) { t.engine->availableUpdates = 2; },
                       NChartfix::EErrorNone,
                       {11},
                       S::ChartfixesAvailable},
        DerivationCase{"no navigation map installed",
                       [](auto& t) { t.engine->noMapsInstalled = true; },
                       NChartfix::EErrorNone,
                       {9},
                       S::NoMapsInstalled},
        DerivationCase{"up to date", Nothing, NChartfix::EErrorNone, {13}, S::DeviceIsUpToDate},
        DerivationCase{"fetched updates wait for the head unit",
                       [](auto& t) { t.engine->upToDate = false; },
                       NChartfix::EErrorNone,
                       {12},
                       S::PendingUpdates},
        DerivationCase{"a cancelled job changes nothing",
                       Nothing,
                       NChartfix::EErrorJobCancelled,
                       {},
                       S::DeviceIsUpToDate},
        DerivationCase{"a request in progress changes nothing",
                       Nothing,
                       NChartfix::EErrorRequestInProgress,
                       {},
                       S::DeviceIsUpToDate},
        DerivationCase{"a cancelled job with a tool update",
                       [](auto& t) { t.supervisor->SetToolUpdateAvailable(true); },
                       NChartfix::EErrorJobCancelled,
                       {16},
                       S::DeviceIsUpToDate},
        DerivationCase{"an error state has no tool-update step",
                       [](auto& t) { t.supervisor->SetToolUpdateAvailable(true); },
                       NChartfix::EErrorNoStorageSpace,
                       {6},
                       S::ErrorUsbFull},
        DerivationCase{
            "an unhandled error", Nothing, NChartfix::EErrorUnsupportedUpdate, {8}, S::CheckingForChartfixes},
        DerivationCase{
            "the engine's number 23", Nothing, NChartfix::EErrorGeneralFileCorrupt, {4}, S::ErrorUsbCorrupt}),
    TestSupport::CaseName());

// The number is set after the device check has already derived a state, so the 2 can only come
// from the second derivation asking the engine anew.
TEST_F(SupervisorTest, SuccessCountsTheNewItems)
{
    bringToDerivedState();
    engine->availableUpdates = 2;
    supervisor->setApplicationState(NChartfix::EErrorNone);
    EXPECT_EQ(supervisor->NewItemsCount(), 2);
}

// Only the stick has been checked here; neither the full-map check nor the catalog has answered.
// The derivation is not refused in that case: it leaves a warning in the log and still sets a
// state from what is known.
TEST_F(SupervisorTest, ADerivationBeforeBothChecksWarns)
{
    checkStick();
    LogCapture capture;
    supervisor->setApplicationState(NChartfix::EErrorNone);
    EXPECT_TRUE(capture.contains("NdsStewardManager::setApplicationState",
                                 "Catalog and full map check not completed yet; state 0 might be incorrect"));
    EXPECT_EQ(supervisor->GetState(), S::DeviceIsUpToDate);
}

// --- Removal ----------------------------------------------------------------------------------

TEST_F(SupervisorTest, APullDuringAFetchIsShownUntilTheUserGoesIdle)
{
    bringToDerivedState();
    const auto package = newMap(3, 1000);
    supervisor->UpdateMap(package, false);
    // Emptied so that the list below holds only what the pull causes: the runner is stopped, then
    // the module released, then the packages dropped.
    engine->calls.clear();
    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    QSignalSpy closed(supervisor.get(), &ScreenSupervisor::closeSelectionScreen);

    pullStick();

    EXPECT_EQ(StatesOf(states), std::vector<int>{7});
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(supervisor->GetDownloadedPackagesWithState().isEmpty());
    EXPECT_FALSE(supervisor->IsDownloading());
    EXPECT_TRUE(supervisor->stickPath().isEmpty());
    EXPECT_EQ(engine->calls, QStringList({"StopRunner", "ReleaseModule", "ResetPackages"}));
    EXPECT_TRUE(fullMap->calls().contains("OnStop"));

    // Late answers of the engine and the full-map manager, and the end of the discovery, keep it.
    emit usb->NoUsbPresent();
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNoNetworkConnection, false);
    // The same report is sent without and with active jobs because the two take different paths.
    // With jobs active, a missing network is normally shown at once without any writing, and that
    // shortcut must not replace the removal message either.
    engine->activeJobs = true;
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNoNetworkConnection, false);
    emit fullMap->CheckComplete(IManager::ResultConnectionError);
    supervisor->onUserReconnectAttempt();
    emit fullMap->DownloadComplete("M", IManager::ResultSuccess);
    EXPECT_EQ(StatesOf(states), std::vector<int>{7});
    EXPECT_TRUE(engine->finalizations.empty()) << "nothing is written below the old mount point";
    EXPECT_EQ(usb->resumes, 0) << "other sticks wait until the user has seen the removal";

    // The user's answer is what lets the USB manager go on to other sticks, hence one resume now
    // and none before.
    supervisor->onUserSetIdle();
    EXPECT_EQ(supervisor->GetState(), S::NoDeviceConnected);
    EXPECT_EQ(usb->resumes, 1);
}

// The removal message normally stays until the user answers it. The start of another stick's check
// is the exception: it replaces the message without an answer, and the supervisor takes over the
// new stick's path.
TEST_F(SupervisorTest, ANewCheckLeavesTheRemovalMessage)
{
    bringToDerivedState();
    // Setting the fake's flag is enough to make the pull count as one during a fetch; without it
    // the pull would go straight to NoDeviceConnected.
    engine->downloading = true;
    pullStick();
    ASSERT_EQ(supervisor->GetState(), S::ErrorUsbRemoved);
    checkStick("/media/user/OTHER", 99);
    EXPECT_EQ(supervisor->GetState(), S::CheckingUsb);
    EXPECT_EQ(supervisor->stickPath(), "/media/user/OTHER");
}

// With nothing being written there is no message to read, so the supervisor goes idle at once.
// What it knew from the stick goes too: the tool-update flag and the completed check are both
// reset. A report that no stick is left, arriving afterwards, changes nothing.
TEST_F(SupervisorTest, APullWhileIdleGoesIdle)
{
    bringToDerivedState();
    supervisor->SetToolUpdateAvailable(true);
    pullStick();
    EXPECT_EQ(supervisor->GetState(), S::NoDeviceConnected);
    EXPECT_EQ(usb->resumes, 1) << "other sticks are checked at once";
    EXPECT_FALSE(supervisor->IsToolUpdateAvailable());
    EXPECT_FALSE(supervisor->IsDeviceCheckComplete());
    emit usb->NoUsbPresent();
    EXPECT_EQ(supervisor->GetState(), S::NoDeviceConnected);
}

// --- Package operations and the pending map space ---------------------------------------------

TEST_F(SupervisorTest, UpdatingANewMapRaisesTheRequiredSpaceAndCancellingBringsItBack)
{
    bringToDerivedState();
    // The figures go beyond 32 bits on purpose: the used space rises from 4,000,000,000 to
    // 4,300,000,000, more than even an unsigned 32-bit number holds. The free space falls by the
    // same 300,000,000, to 700,000,000.
    engine->freeMapSpace = 1'000'000'000;
    engine->usedMapSpace = 4'000'000'000;
    const auto package = newMap(3, 300'000'000);
    QSignalSpy progress(supervisor.get(), &ScreenSupervisor::sendUpdateProgress);

    supervisor->UpdateMap(package, false);
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), 700'000'000);
    EXPECT_EQ(supervisor->GetProjectedUsedMapSpace(), 4'300'000'000);
    EXPECT_EQ(package->getState(), Installed::StateFetching);
    EXPECT_TRUE(supervisor->IsDownloading());
    EXPECT_EQ(engine->calls.last(), "UpdateMap 3");
    EXPECT_EQ(progress.count(), 1);

    // Cancelling must undo exactly what the update added, so both projections return to the
    // engine's own figures and the map is again one that is not installed.
    supervisor->CancelUpdate(package);
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), 1'000'000'000);
    EXPECT_EQ(supervisor->GetProjectedUsedMapSpace(), 4'000'000'000);
    EXPECT_EQ(package->getState(), Installed::StateNotInstalled);
    EXPECT_EQ(engine->calls.last(), "CancelUpdate 3");
}

// Projected free space is free plus released minus required, and does not fall below 0: 1000 -
// 5000 gives 0. Projected used space is used plus required minus released and may go negative: 100
// + 0 - 500 gives -400.
TEST_F(SupervisorTest, ProjectedSpacesIn64Bits)
{
    bringToDerivedState();
    engine->freeMapSpace = 1000;
    supervisor->SetPendingRequiredMapSpace(5000);
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), 0) << "clamped at 0";
    engine->usedMapSpace = 100;
    supervisor->SetPendingRequiredMapSpace(0);
    supervisor->SetPendingReleasedMapSpace(500);
    EXPECT_EQ(supervisor->GetProjectedUsedMapSpace(), -400) << "not clamped";

    // A package of 3 GiB neither wraps nor turns negative.
    const qint64 threeGiB = qint64(3) << 30;
    // 3 GiB is 3,221,225,472 bytes, beyond a signed 32-bit number. From 8 GiB free and 1 GiB used
    // the update leaves 5 GiB free and 4 GiB used.
    const auto big = newMap(4, threeGiB);
    engine->freeMapSpace = qint64(8) << 30;
    engine->usedMapSpace = qint64(1) << 30;
    // The 500 released bytes set above are taken back, or they would add to the projections below.
    supervisor->SetPendingReleasedMapSpace(0);
    supervisor->UpdateMap(big, false);
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), qint64(5) << 30);
    EXPECT_EQ(supervisor->GetProjectedUsedMapSpace(), qint64(4) << 30);
    // Working the sums out again from the package list must give the same result as the running
    // total that UpdateMap kept; a package counted twice would show as 2 GiB.
    supervisor->calculatePendingMapSpace();
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), qint64(5) << 30);
}

// Five maps, each in another situation, so that each contributes differently to the two sums: what
// will be freed on the device and what will be needed. The sums are worked out from the list
// alone, without any operation through the supervisor.
TEST_F(SupervisorTest, PendingSpaceFromThePackageList)
{
    bringToDerivedState();
    engine->freeMapSpace = 100'000;
    engine->usedMapSpace = 50'000;
    // Update fetched: its 700 bytes are required.
    installedMap(1, 5000, 1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    installedMap(2, 6000, 0, 1)
        ->updateInstalledPackageOperation(Installed::PackageRemoval, false); // removal fetched
    // This map adds its installed 7000 bytes to the released sum, while its 700-byte update adds
    // nothing to the required sum as long as it is being fetched.
    const auto fetching = installedMap(3, 7000); // installed, being updated: its size is released
    fetching->setUpdatePackageStateFetching(Installed::PackageUpdate);
    fetching->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    const auto incoming = newMap(4, 900); // new, being fetched: its download size is required
    incoming->setUpdatePackageStateFetching(Installed::PackageUpdate);
    incoming->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    installedMap(5, 8000); // offered update only: nothing

    supervisor->calculatePendingMapSpace();
    // released 6000 + 7000, required 700 + 900
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), 100'000 + 13'000 - 1600);
    // In figures: 111,400 bytes free and 38,600 used. The two projections move by the same 11,400
    // bytes in opposite directions.
    EXPECT_EQ(supervisor->GetProjectedUsedMapSpace(), 50'000 + 1600 - 13'000);

    // The sums are built anew on each call, so once the maps no longer count as navigation maps
    // the earlier 13,000 and 1600 vanish and the engine's free space is left.
    engine->navigation = false;
    supervisor->calculatePendingMapSpace();
    EXPECT_EQ(supervisor->GetProjectedFreeMapSpace(), 100'000) << "only maps of navigation type count";
}

// A map fetched but not yet installed has no removal package to fetch, so there is no engine job
// whose end would rewrite the stick's files. DeleteMap therefore has to ask for the finalisation
// itself, or ACTIONS.JSON would go on naming the dropped map.
TEST_F(SupervisorTest, DeletingWithoutARemovalPackageRewritesTheStickAtOnce)
{
    bringToDerivedState();
    engine->finalizations.clear();
    LodestarTest::Ids ids;
    ids.region = 6;
    // Version 0 with a candidate of status 1: not installed on the device, but its update already
    // lies on the stick.
    const auto fetchedNew =
        engine->add(RegionRecord(0, {UpdateCandidate(60, 0, 1, 1, 300, false, false, ids)}, ids));
    fetchedNew->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    ASSERT_EQ(fetchedNew->getState(), Installed::StateNewMapFetched);

    supervisor->DeleteMap(fetchedNew);

    EXPECT_EQ(fetchedNew->getState(), Installed::StateUnknown) << "the fetched candidate is available again";
    ASSERT_EQ(engine->finalizations.size(), 1u);
    EXPECT_EQ(engine->finalizations[0].error, NChartfix::EErrorNone);
    EXPECT_FALSE(engine->finalizations[0].trim);
    EXPECT_FALSE(engine->calls.join(' ').contains("DeleteMap"));
}

TEST_F(SupervisorTest, InProgressVectorsArePrunedByOppositeTestsAndRetried)
{
    bringToDerivedState();
    const auto deleted = installedMap(1, 5000);
    const auto finishedDeletion = installedMap(2, 5000);
    const auto updated = installedMap(3, 5000);
    supervisor->DeleteMap(deleted);
    supervisor->DeleteMap(finishedDeletion);
    supervisor->UpdateMap(updated, false);
    // Both maps have a removal package, so each deletion becomes a job of the engine, unlike the
    // fetched new map in the test before.
    EXPECT_EQ(engine->calls.filter("DeleteMap").size(), 2);
    // The second deletion has been fetched, the update too.
    finishedDeletion->setUpdatePackageStateFetched(Installed::PackageRemoval);
    updated->setUpdatePackageStateFetched(Installed::PackageUpdate);
    supervisor->OnUpdateInstalledPackagesInProgress();

    // The deletion still being fetched goes, the finished one stays; the finished update goes.
    engine->calls.clear();
    // Retrying repeats the operations still kept in the two lists, so the calls it makes show what
    // the pruning has left in them.
    supervisor->onUserRetry();
    EXPECT_EQ(engine->calls.filter("UpdateMap").size(), 0);
    EXPECT_EQ(engine->calls.filter("DeleteMap"), QStringList{"DeleteMap 2 0"});
}

TEST_F(SupervisorTest, FullMapQuestionsAboutPendingUpdates)
{
    bringToDerivedState();
    // This map's update is still being fetched, whereas the removal of map 2 below is already
    // fetched. The clean-up at the end treats them differently: the running fetch is cancelled,
    // the finished one is taken back with RestoreMap.
    const auto updating = installedMap(1, 5000);
    supervisor->UpdateMap(updating, false);
    const auto removing = installedMap(2, 5000, 0, 1);
    removing->updateInstalledPackageOperation(Installed::PackageRemoval, false);
    installedMap(3, 5000); // no action
    fullMap->clearRequests();

    // The answer reaches the manager on its own thread.
    emit fullMap->SendReportMapSpace();
    // The calls list is polled because the manager works in another thread. Map 3 has no action
    // and adds nothing; for each of the other two, both packages count, 710 bytes a map.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fullMap->calls().isEmpty(); }, TestSupport::scaledMs(30000)));
    EXPECT_EQ(fullMap->calls(), QStringList{"OnSendReportMapSpace 1420"}); // (700 + 10) twice

    engine->calls.clear();
    emit fullMap->SendCleanPendingChartfixes();
    EXPECT_EQ(engine->calls.filter(QRegExp("^(CancelUpdate|RestoreMap)")),
              QStringList({"CancelUpdate 1", "RestoreMap 2"}));
}

// --- The stick's finalisation ----------------------------------------------------------------

TEST_F(SupervisorTest, FinalisationWritesBelowTheStickNotBelowTheStorageRoot)
{
    // The check is played step by step here, without bringToDerivedState, because the two maps
    // have to be on the list before the catalog is reported.
    checkStick();
    emit fullMap->UpdateInstallationPackagePrefixComplete();
    emit fullMap->CheckComplete(IManager::ResultSuccess);
    const auto chosen = installedMap(1, 5000);
    chosen->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    installedMap(2, 5000);
    emit engine->CatalogUpdated();

    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, true);

    // Reporting the catalog has not asked for any writing by itself; the one request comes from
    // the engine's report above.
    ASSERT_EQ(engine->finalizations.size(), 1u);
    EXPECT_EQ(engine->finalizations[0].stickPath, kStick);
    EXPECT_TRUE(engine->finalizations[0].trim);
    // Only maps with an operation go into the selection. Map 2 is merely offered an update, so it
    // stays out.
    ASSERT_EQ(engine->finalizations[0].selection.size(), 1u);
    EXPECT_EQ(engine->finalizations[0].selection[0].regionId, 1);
    EXPECT_TRUE(supervisor->IsDownloading());

    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    // The stick counts as being written until this answer comes. The state is then derived again,
    // and DeviceIsUpToDate is announced although it was the state before as well.
    emit engine->FileTreeFinalized(NChartfix::EErrorNone, true);
    EXPECT_FALSE(supervisor->IsDownloading());
    EXPECT_EQ(StatesOf(states), std::vector<int>{13});
}

// While other jobs still run, writing is put off, since their ends bring reports of their own. A
// missing network is the exception: it is shown at once, with the jobs still active and nothing
// written.
TEST_F(SupervisorTest, FinalisationWaitsForActiveJobsButNotForAMissingNetwork)
{
    bringToDerivedState();
    engine->activeJobs = true;
    LogCapture capture;
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, false);
    EXPECT_TRUE(engine->finalizations.empty());
    EXPECT_TRUE(capture.contains("NdsStewardManager::onUpdateActionsCheckSums",
                                 "Active jobs still present. Skipping checksum file generation"));
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNoNetworkConnection, false);
    EXPECT_EQ(supervisor->GetState(), S::ErrorConnectionLost);

    // With the jobs gone the next report is carried out, even though the state is
    // ErrorConnectionLost by now.
    engine->activeJobs = false;
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, false);
    EXPECT_EQ(engine->finalizations.size(), 1u);
}

// Without a catalog the package list has not been read from the stick, and writing from it could
// lose the actions stored there. The error therefore leads straight to a state, here
// EErrorMapAccess to NoMetaData, and no finalisation is asked for.
TEST_F(SupervisorTest, BeforeBothChecksAnEngineErrorIsDerivedWithoutWriting)
{
    checkStick();
    emit fullMap->UpdateInstallationPackagePrefixComplete();
    emit fullMap->CheckComplete(IManager::ResultSuccess);
    // The installed-products job failed: no catalog, the error through the finalisation chain.
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorMapAccess, true);
    EXPECT_TRUE(engine->finalizations.empty());
    EXPECT_EQ(supervisor->GetState(), S::NoMetaData);
}

TEST_F(SupervisorTest, ADismissWhileJobsRunIsConsumedByTheNextFinalisation)
{
    bringToDerivedState();
    engine->activeJobs = true;
    // Dismissing while jobs are active leaves a mark that the next finalisation uses up: that one
    // ends without announcing a state. The mark works once, so the second full-stick error below
    // is shown as ErrorUsbFull (6).
    supervisor->onUserDismiss();
    engine->activeJobs = false;
    QSignalSpy states(supervisor.get(), &StewardManager::applicationStateChanged);
    // A full stick's answers first wait for a removal that does not come.
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNoStorageSpace, false);
    emit engine->FileTreeFinalized(NChartfix::EErrorNoStorageSpace, true);
    // The end of the held answer is seen by the writing flag falling, as the dismissed
    // finalisation gives no state to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !supervisor->IsDownloading(); }, TestSupport::scaledMs(30000)));
    EXPECT_TRUE(StatesOf(states).empty());
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNoStorageSpace, false);
    emit engine->FileTreeFinalized(NChartfix::EErrorNoStorageSpace, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, TestSupport::scaledMs(30000)));
    EXPECT_EQ(StatesOf(states), std::vector<int>{6});
}

// A retried check makes a new engine for the same stick; a request the old one could not carry
// out is asked again, so the stick keeps ACTIONS.JSON and CHECKSUMS.MD5 that match it.
TEST_F(SupervisorTest, ARequestLostToANewEngineIsAskedAgain)
{
    bringToDerivedState();
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, true);
    ASSERT_EQ(engine->finalizations.size(), 1u);
    // The state is set by hand because the retry does nothing unless the supervisor is in a
    // connection or space problem.
    supervisor->SetState(S::ErrorConnectionLost);
    supervisor->onUserRetryDeviceChecking();
    // The first call comes from the device check, the second from the retry. The fake object is
    // the same, so its call list spans both engines.
    EXPECT_EQ(engine->calls.filter("CreateModule").size(), 2);

    // The false in the second place says that the request was not carried out. As a new module has
    // been made since, the supervisor repeats it with the same trim setting and the same stick.
    emit engine->FileTreeFinalized(NChartfix::EErrorJobCancelled, false);
    ASSERT_EQ(engine->finalizations.size(), 2u);
    EXPECT_TRUE(engine->finalizations[1].trim);
    EXPECT_EQ(engine->finalizations[1].stickPath, kStick);
    EXPECT_TRUE(supervisor->IsDownloading());

    // Answered for the engine it was made for: done.
    emit engine->FileTreeFinalized(NChartfix::EErrorNone, true);
    EXPECT_EQ(engine->finalizations.size(), 2u);
    EXPECT_FALSE(supervisor->IsDownloading());
}

// The counterpart of the test before: no new module was made between request and answer, so the
// refusal stands. Repeating it then could go round without end, each refusal causing the next
// request.
TEST_F(SupervisorTest, ARequestNotCarriedOutForItsOwnEngineIsNotAskedAgain)
{
    bringToDerivedState();
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, false);
    emit engine->FileTreeFinalized(NChartfix::EErrorJobCancelled, false);
    EXPECT_EQ(engine->finalizations.size(), 1u);
    EXPECT_TRUE(supervisor->IsDownloading()) << "the flag is cleared only by an answer that says so";

    // Nor for a stick that went meanwhile.
    emit engine->UpdateActionsCheckSums(NChartfix::EErrorNone, false);
    supervisor->SetState(S::ErrorConnectionLost);
    supervisor->onUserRetryDeviceChecking();
    // The request belongs to an older engine by now, which alone would call for a repeat, but the
    // stick is gone and there is nothing left to write to. The count of 2 is the two requests made
    // by the test itself.
    pullStick();
    emit engine->FileTreeFinalized(NChartfix::EErrorJobCancelled, false);
    EXPECT_EQ(engine->finalizations.size(), 2u);
}

// The stick is pulled while its files are being written and plugged in again; the old engine's
// answer (not carried out) comes while the new check runs, or after it. The files are asked again
// only from the package list that the new check read from the stick, never from the list the pull
// emptied (ACTIONS.JSON written from it would drop the user's actions).
TEST_F(SupervisorTest, AfterAPullAndReplugTheFilesAreAskedAgainFromWhatTheNewCheckRead)
{
    struct Case
    {
        const char* name;
        bool answerAfterTheCheck;
        // The engine's own report of the read catalog (as the real one sends it) writes the files.
        bool catalogReport;
    };
    for (const Case& c : {Case{"answer while the new check runs", false, false},
                          Case{"answer while the new check runs, catalog reported", false, true},
                          Case{"answer after the new check", true, false}}) {
        SCOPED_TRACE(c.name);
        SupervisorWorld world;
        world.bringToDerivedState();
        // The user's action that must survive. After the pull the list is empty, so a selection
        // holding region 1 at the end can only come from the list filled by the new check.
        world.installedMap(1, 5000)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
        emit world.engine->UpdateActionsCheckSums(NChartfix::EErrorNone, false);
        ASSERT_EQ(world.engine->finalizations.size(), 1u);

        world.pullStick();
        world.checkStick();
        const auto oldAnswer = [&] {
            emit world.engine->FileTreeFinalized(NChartfix::EErrorJobCancelled, false);
        };
        if (!c.answerAfterTheCheck) {
            oldAnswer();
            // Lets anything the answer may have queued run, so that a repeat asked too early would
            // show up in the count.
            QCoreApplication::processEvents();
            EXPECT_EQ(world.engine->finalizations.size(), 1u) << "nothing asked before the stick is read";
        }
        // The new check reads the stick: its ACTIONS.JSON still holds the action.
        emit world.fullMap->UpdateInstallationPackagePrefixComplete();
        emit world.fullMap->CheckComplete(IManager::ResultSuccess);
        // Added once more because the pull dropped the packages. Map 2 has no operation and must
        // not appear in the repeated request.
        world.installedMap(1, 5000)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
        world.installedMap(2, 5000);
        emit world.engine->CatalogUpdated();
        if (c.catalogReport)
            emit world.engine->UpdateActionsCheckSums(NChartfix::EErrorNone, true);
        if (c.answerAfterTheCheck)
            oldAnswer();
        QCoreApplication::processEvents();

        // One request from before the pull and one repeat. In the case with the catalog report the
        // engine's own report and the lost request must merge into a single repeat, not give three
        // in all.
        ASSERT_EQ(world.engine->finalizations.size(), 2u) << "asked again once";
        const auto& again = world.engine->finalizations[1];
        EXPECT_EQ(again.stickPath, kStick);
        ASSERT_EQ(again.selection.size(), 1u);
        EXPECT_EQ(again.selection[0].regionId, 1);
    }
}

// The retry takes up the check in the middle: it makes a new module and asks the version and
// full-map checks again, but does not read GENERAL.JSON or ask for the prefix a second time. So
// the state goes straight to CheckingForChartfixes and not back to CheckingUsb.
TEST_F(SupervisorTest, RetryingTheDeviceCheckOnlyAfterAConnectionOrSpaceProblem)
{
    bringToDerivedState();
    engine->calls.clear();
    supervisor->onUserRetryDeviceChecking();
    EXPECT_TRUE(engine->calls.isEmpty()) << "nothing in DeviceIsUpToDate";

    for (const S state : {S::ErrorConnectionLost, S::ErrorUsbFull}) {
        supervisor->SetState(state);
        fullMap->clearRequests();
        engine->calls.clear();
        supervisor->onUserRetryDeviceChecking();
        EXPECT_EQ(engine->calls, QStringList({"CreateModule " + kStick + " 0", "StartRunner"}));
        EXPECT_EQ(supervisor->GetState(), S::CheckingForChartfixes);
        EXPECT_EQ(fullMap->calls(),
                  QStringList({"OnUpdateCheck CP-VL-ZEPH.HALVOR.U-CUA.WIN-2.9.0 2.9.0", "OnStartCheck"}));
    }
}

// --- Full-map downloads -----------------------------------------------------------------------

TEST_F(SupervisorTest, EndsOfAFullMapDownload)
{
    struct Case
    {
        const char* name;
        bool connected;
        std::function<void(SupervisorWorld&)> end;
        S expected;
    };
    // Builds the end of a download for a given result, so that the table below can hold it as a
    // function of the world it runs in.
    const auto complete = [](IManager::Result r) {
        return [r](SupervisorWorld& t) { emit t.fullMap->DownloadComplete("M", r); };
    };
    const auto canceled = [](SupervisorWorld& t) { emit t.fullMap->DownloadCanceled(); };
    for (const Case& c :
         {Case{"success", true, complete(IManager::ResultSuccess), S::PendingUpdates},
          Case{"failure", true, complete(IManager::ResultFailed), S::DeviceIsUpToDate},
          Case{"failure of a pulled stick", false, complete(IManager::ResultFailed), S::ErrorUsbRemoved},
          Case{"canceled", true, canceled, S::DeviceIsUpToDate},
          Case{"canceled on a pulled stick", false, canceled, S::ErrorUsbRemoved}}) {
        SupervisorWorld fresh;
        fresh.bringToDerivedState();
        // Flag and state are set directly, leaving the start of a download out of this test.
        fresh.supervisor->SetFullMapDownloading(true);
        fresh.supervisor->SetState(S::FullMapDownloading);
        // The stick is missing from the connected set but no removal has been signalled. The
        // supervisor has to look for the stick itself to show ErrorUsbRemoved instead of the
        // failure.
        if (!c.connected)
            fresh.usb->connected.clear();
        QSignalSpy status(fresh.supervisor.get(), &ScreenSupervisor::sendDownloadStatusChanged);
        c.end(fresh);
        // A failure on a stick that seems present first waits for a removal.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fresh.supervisor->IsFullMapDownloading(); },
                                    TestSupport::scaledMs(30000)))
            << c.name;
        EXPECT_EQ(fresh.supervisor->GetState(), c.expected) << c.name;
        // The spy is connected after the flag was switched on, so the one signal counted is the
        // one from the end.
        EXPECT_EQ(status.count(), 1) << c.name;
    }
}

// A pulled stick's write fails before the discovery reports the removal (it polls every second),
// or after it: either way the user reads that the stick was removed. A failure without a removal
// keeps the screen as it is for two polls, then shows its own state.
TEST(SupervisorRemoval, AFailedWriteEndsInRemovedWhicheverReportComesFirst)
{
    // A kind of work that writes onto the stick: how it begins, how its failed write is reported,
    // and the state shown when no removal explains the failure. The same three orders of events
    // are then run over each kind.
    struct Work
    {
        const char* name;
        std::function<void(SupervisorWorld&)> start;
        std::function<void(SupervisorWorld&)> fail;
        S failed; // the failure's own state
    };
    const Work fullMap{
        "full map",
        [](SupervisorWorld& t) {
            t.supervisor->SetFullMapDownloading(true);
            t.supervisor->SetState(S::FullMapDownloading);
        },
        [](SupervisorWorld& t) { emit t.fullMap->DownloadComplete("M", IManager::ResultFailed); },
        S::DeviceIsUpToDate};
    const Work update{"update",
                      [](SupervisorWorld& t) { t.supervisor->UpdateMap(t.installedMap(1, 5000), false); },
                      [](SupervisorWorld& t) {
                          // The fetch could not write; the files are written with its error.
                          emit t.engine->UpdateActionsCheckSums(NChartfix::EErrorNoWriteAccess, false);
                          emit t.engine->FileTreeFinalized(NChartfix::EErrorNoWriteAccess, true);
                      },
                      S::ErrorUsbFull};
    // The values index orderNames below, so the two lists must keep the same order.
    enum Order
    {
        FailureThenPull,
        PullThenFailure,
        FailureOnly,
    };
    const char* const orderNames[] = {"failure, then the pull", "the pull, then the failure", "no pull"};
    for (const Work& work : {fullMap, update}) {
        for (const Order order : {FailureThenPull, PullThenFailure, FailureOnly}) {
            SCOPED_TRACE(std::string(work.name) + ": " + orderNames[order]);
            SupervisorWorld world;
            world.bringToDerivedState();
            work.start(world);
            // Read from the supervisor because the two kinds of work leave different states on the
            // screen; the full map, for instance, shows FullMapDownloading.
            const S working = world.supervisor->GetState();
            if (order == PullThenFailure)
                world.pullStick();
            work.fail(world);
            if (order != PullThenFailure) {
                EXPECT_EQ(world.supervisor->GetState(), working)
                    << "the screen stays while a removal may come";
            }
            if (order == FailureThenPull)
                world.pullStick();
            const S expected = order == FailureOnly ? work.failed : S::ErrorUsbRemoved;
            EXPECT_TRUE(QTest::qWaitFor([&] { return world.supervisor->GetState() == expected; },
                                        TestSupport::scaledMs(30000)));
            // The expected state can be there before the held end has run. Waiting for both flags
            // to fall and then reading the state again shows that the late end did not replace
            // ErrorUsbRemoved.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return !world.supervisor->IsDownloading() && !world.supervisor->IsFullMapDownloading();
                },
                TestSupport::scaledMs(30000)));
            EXPECT_EQ(world.supervisor->GetState(), expected);
        }
    }
}

// A failed full map's end is held while a removal may come; a download the user starts meanwhile
// keeps its flag and its state when that end runs, so that a pull shows "removed" and Quit asks.
TEST(SupervisorRemoval, AHeldEndLeavesADownloadStartedSinceAlone)
{
    SupervisorWorld world;
    world.bringToDerivedState();
    world.supervisor->StartFullMapDownload(QStringLiteral("M"), true);
    // The log line is what tells that the held end has run, since by design it leaves both the
    // flag and the state as they are.
    LogCapture log;
    emit world.fullMap->DownloadComplete("M", IManager::ResultFailed);
    world.supervisor->StartFullMapDownload(QStringLiteral("N"), true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return log.contains(QStringLiteral("NdsStewardManager::onFullMapDownloadComplete"),
                                QStringLiteral("Another full-map download has started since"));
        },
        TestSupport::scaledMs(30000)));
    EXPECT_TRUE(world.supervisor->IsFullMapDownloading());
    EXPECT_EQ(world.supervisor->GetState(), S::FullMapDownloading);
    // The removal is shown as one during a download because the flag survived; with the flag lost
    // the pull would have gone to NoDeviceConnected.
    world.pullStick();
    EXPECT_EQ(world.supervisor->GetState(), S::ErrorUsbRemoved);
}

// Each held end waits two polls from its own failure: a later failure does not hold an earlier
// one longer.
TEST(SupervisorRemoval, EachHeldEndWaitsItsOwnTime)
{
    SupervisorWorld world;
    world.bringToDerivedState();
    world.supervisor->StartFullMapDownload(QStringLiteral("M"), true);
    LogCapture log;
    emit world.fullMap->DownloadComplete("M", IManager::ResultFailed);
    // Started right after the first failure, so the second one can be placed inside the two
    // seconds the first is held. The first end is then due at about 2 s and the second at about
    // 3.5 s.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    world.supervisor->StartFullMapDownload(QStringLiteral("N"), true);
    // The second failure 1.5 s after the first, while the first still waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceFirst.elapsed() >= 1500; }, TestSupport::scaledMs(30000)));
    emit world.fullMap->DownloadComplete("N", IManager::ResultFailed);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return log.contains(QStringLiteral("NdsStewardManager::onFullMapDownloadComplete"),
                                QStringLiteral("Another full-map download has started since"));
        },
        TestSupport::scaledMs(30000)));
    // If both ends shared one waiting time restarted by the later failure, they would run together
    // and the flag would already be off here. About 1.5 s of the second wait should be left.
    EXPECT_TRUE(world.supervisor->IsFullMapDownloading()) << "the second end is still held";
    EXPECT_EQ(world.supervisor->GetState(), S::FullMapDownloading);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.supervisor->IsFullMapDownloading(); },
                                TestSupport::scaledMs(30000)));
    EXPECT_EQ(world.supervisor->GetState(), S::DeviceIsUpToDate);
}

// The user's own abandonment is no failure of the stick: it ends at once.
TEST(SupervisorRemoval, AnAbandonedDownloadEndsAtOnce)
{
    SupervisorWorld world;
    world.bringToDerivedState();
    world.supervisor->StartFullMapDownload(QStringLiteral("M"), true);
    // The abandonment is recorded before the failure arrives, so the supervisor can tell the two
    // apart. The checks below follow without any waiting, which shows that this end is not held.
    world.supervisor->AbortFullMapDownload(QStringLiteral("M"));
    emit world.fullMap->DownloadComplete("M", IManager::ResultFailed);
    EXPECT_FALSE(world.supervisor->IsFullMapDownloading());
    EXPECT_EQ(world.supervisor->GetState(), S::DeviceIsUpToDate);
}

// --- The stick's free space --------------------------------------------------------------------

// While a download writes onto the stick its volume is read every second (the screens show it and
// the next download's size is tested against it); otherwise only when asked.
TEST_F(SupervisorTest, TheStickIsReadEverySecondWhileADownloadWritesOntoIt)
{
    // The two kinds of download are switched on in different places: a package through the engine,
    // a full map through the supervisor's own flag. Either must start and stop the timer.
    struct Case
    {
        const char* name;
        std::function<void(SupervisorWorld&, bool)> download;
    };
    const auto package = [](SupervisorWorld& aWorld, bool aOn) { aWorld.engine->SetDownloading(aOn); };
    const auto fullMap = [](SupervisorWorld& aWorld, bool aOn) {
        aWorld.supervisor->SetFullMapDownloading(aOn);
    };
    for (const Case& c : {Case{"a package", package}, Case{"a full map", fullMap}}) {
        SCOPED_TRACE(c.name);
        SupervisorWorld fresh;
        // A real folder, because the volume is actually read here and the made-up path of the
        // other tests would give no figures.
        QTemporaryDir stick;
        QSignalSpy readings(fresh.supervisor.get(), &ScreenSupervisor::sendUsbStorageInfoChanged);
        fresh.checkStick(stick.path());
        // The reading is done in the background: right after the check the path is known but the
        // figures are still marked as pending.
        EXPECT_TRUE(fresh.supervisor->GetUsbStorageInfo().pending);
        ASSERT_TRUE(QTest::qWaitFor([&] { return readings.count() == 1; }, TestSupport::scaledMs(30000)));
        const StickStorage first = fresh.supervisor->GetUsbStorageInfo();
        EXPECT_FALSE(first.pending);
        EXPECT_TRUE(first.valid && first.ready);
        EXPECT_GT(first.bytesTotal, 0);
        // The timer is found by its object name, so renaming it in the supervisor breaks this
        // test.
        const auto* timer = fresh.supervisor->findChild<QTimer*>(QStringLiteral("stickStorageTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_FALSE(timer->isActive());

        c.download(fresh, true);
        EXPECT_TRUE(timer->isActive());
        // One reading from the check and at least three from the timer, which shows that it
        // repeats.
        EXPECT_TRUE(QTest::qWaitFor([&] { return readings.count() >= 4; }, TestSupport::scaledMs(30000)))
            << readings.count();

        c.download(fresh, false);
        EXPECT_FALSE(timer->isActive());
    }
}

// A small file system of its own as the stick (a tmpfs; mounting it needs the right to, else the
// test is skipped): while a full map is written onto it, the figures the screens get fall with it.
TEST_F(SupervisorTest, TheStickFiguresFallAsADownloadFillsTheStick)
{
    QTemporaryDir mountPoint;
    const QByteArray path = QFile::encodeName(mountPoint.path());
    // Mounting normally needs administrator rights, so an ordinary test run skips from here.
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    // Declared after the folder and the path it uses, so it is destroyed before them: the file
    // system is unmounted first and the temporary folder removed after that, also when an ASSERT
    // leaves the test early. MNT_DETACH lets the unmounting succeed even if something still has a
    // file open there.
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        path.constData(), [](const char* aPath) { ::umount2(aPath, MNT_DETACH); });

    checkStick(mountPoint.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !supervisor->GetUsbStorageInfo().pending; },
                                TestSupport::scaledMs(30000)));
    const StickStorage empty = supervisor->GetUsbStorageInfo();
    EXPECT_EQ(empty.bytesTotal, 16 * 1024 * 1024);
    // Switches on the reading every second; without it the figures would stay those of the empty
    // stick.
    supervisor->SetFullMapDownloading(true);

    const qint64 written = 8 * 1024 * 1024;
    QFile map(mountPoint.filePath("map.tar"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    ASSERT_EQ(map.write(QByteArray(written, 'm')), written);
    // Closing hands over what QFile still buffers, so that the whole 8 MiB is on the volume.
    map.close();
    // Free space must fall by at least the 8,388,608 bytes written; it may fall by more, as the
    // file system can use some for itself. The total must not move.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return supervisor->GetUsbStorageInfo().bytesFree <= empty.bytesFree - written; },
        TestSupport::scaledMs(30000)))
        << supervisor->GetUsbStorageInfo().bytesFree << " of " << empty.bytesFree;
    EXPECT_EQ(supervisor->GetUsbStorageInfo().bytesTotal, empty.bytesTotal);
}

// A request while a read runs does not drop that read: its answer comes, and one more read follows
// for all the requests meanwhile (a refresh every few megabytes of a download neither starves the
// answers nor piles up reads).
TEST(StickStorageReader, RequestsWhileAReadRunsAskForOneMoreRead)
{
    QTemporaryDir stick;
    StickStorageReader reader;
    QStringList answers;
    QObject::connect(&reader, &StickStorageReader::Storage,
                     [&answers](const StickStorage& aStorage) { answers << aStorage.stickPath; });
    // The ten requests follow one another without the event loop running. The first starts a read
    // and the other nine are gathered into one more, so two answers are due and not ten.
    for (int request = 0; request < 10; ++request)
        reader.Read(stick.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, TestSupport::scaledMs(30000)))
        << answers.size();
    // This wait is meant to run out: half a second without a third answer.
    EXPECT_FALSE(QTest::qWaitFor([&] { return answers.size() > 2; }, 500)) << answers.size();
    EXPECT_EQ(answers, QStringList({stick.path(), stick.path()}));
}

// --- Start, keys, wiring ----------------------------------------------------------------------

TEST_F(SupervisorTest, TheAccessKeyIsNeverLogged)
{
    const QByteArray key = "k3y-0f-Th3-Upd4t3-S3rv1c3-000001";
    // Set before Start, which finds no key in the configuration and says so in the log; the
    // address checked below shows that the key from the environment is used all the same.
    qputenv("LODESTAR_UPDATE_SERVICE_KEY", key);
    LogCapture capture;
    supervisor->Start();
    bringToDerivedState();
    // Taken away before the checks so that the variable does not reach later tests. The address
    // already holds the key by now.
    qunsetenv("LODESTAR_UPDATE_SERVICE_KEY");

    EXPECT_EQ(supervisor->updateSourceUri(), config.updateFetchUrl() + "?key=" + QString::fromLatin1(key));
    EXPECT_EQ(engine->updateSourceUri, supervisor->updateSourceUri());
    EXPECT_TRUE(capture.contains("NdsStewardManager::Start",
                                 "could not get update access key value from config file."));
    // Each captured entry is searched twice. Looking for "?key=" as well catches a logged address
    // even if the key in it were written in a changed form. Comparing whole addresses above is no
    // risk to the log, as the capture belongs to the program's own messages.
    for (const LogCapture::Entry& entry : capture.entries()) {
        EXPECT_FALSE(entry.text.contains(QString::fromLatin1(key))) << entry.text.toStdString();
        EXPECT_FALSE(entry.text.contains("?key=")) << entry.text.toStdString();
    }
}

// Qt can carry an argument through a queued connection only if its type is registered under the
// name written in the signal's signature; otherwise it prints a warning and drops the call. A type
// missing here would thus lose signals between threads without any compile error.
TEST_F(SupervisorTest, QueuedTypesAreKnownByTheirNames)
{
    for (const char* name : {"QSharedPointer<InstalledPackageWithState>", "NChartfix::TProgressPercentage",
                             "NChartfix::TError", "NChartfix::TInstalledPackageSelection",
                             "NWholechart::IManager::Result", "IUsbManager::CheckResult", "uint64_t"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    // This name must lead to plain int, so that it is treated as the same type and not as a
    // separate one.
    EXPECT_EQ(QMetaType::type("NChartfix::TProgressPercentage"), QMetaType::Int);
}

TEST_F(SupervisorTest, TheLocaleReachesTheFullMapManagerOnItsThread)
{
    QThread* managerThread = fullMap->thread();
    ASSERT_NE(managerThread, QThread::currentThread()) << "the manager lives on a thread of its own";
    emit supervisor->localeChanged("de_DE");
    // The signal is emitted in the test's thread and the manager takes it in its own, so the call
    // shows up only after a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fullMap->calls().contains("OnLocaleChanged de_DE"); },
                                TestSupport::scaledMs(30000)));
    // The thread recorded during the call is the manager's, so the locale was not changed behind
    // its back from the test's thread.
    EXPECT_EQ(fullMap->localeThread(), managerThread);
}

// The whole locale name decides, without regard to upper and lower case. The language alone is not
// enough: "he" without a country and "ar_EG" are both laid out from the left.
TEST(RightToLeft, LanguagesLaidOutFromTheRight)
{
    for (const char* locale : {"he_IL", "he_il", "HE_IL", "ar_SA"})
        EXPECT_TRUE(ScreenSupervisor::IsRightToLeftLanguage(locale)) << locale;
    for (const char* locale : {"de_DE", "en_GB", "he", "ar_EG"})
        EXPECT_FALSE(ScreenSupervisor::IsRightToLeftLanguage(locale)) << locale;
}

} // namespace
