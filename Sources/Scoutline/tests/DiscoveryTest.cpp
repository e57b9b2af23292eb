// Discoveries through the library's public calls: the discovery thread, handles, stopping, and
// the presence test. The machine's drives are replaced by scripted probes.
#include "ScoutlineTesting.h"

#include "discovery/Framework.h"

#include <Scoutline/Scoutline.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>

using Scoutline::DeviceProperties;
using ScoutlineImpl::Framework;
using ScoutlineTesting::drive;
using ScoutlineTesting::EventRecorder;
using ScoutlineTesting::ProbeScript;
using ScoutlineTesting::ScriptedVisitor;
using ScoutlineTesting::waitUntil;

namespace {

// Runs discoveries through the public calls while scripts stand in for the machine's drives.
// start() creates a script and a recorder, and the probe override hands that script to the probe
// made for the discovery. A test then changes the script's drives and waits for the recorder or
// the script to show the effect, because polling happens on another thread. The destructor stops
// what is still running, so the next test begins without a discovery.
const std::uint64_t kA = 0x5567556700000001ull;
const std::uint64_t kB = 0x5567556700000002ull;

// Implements the public interface without being the library's own configuration class, so
// startDiscovery has a valid object that it must refuse.
class OtherConfig : public Scoutline::DiscoveryConfig
{
public:
    OtherConfig& setDeviceArrivedCallback(DeviceArrivedCallback) override { return *this; }
    OtherConfig& setDeviceRemovedCallback(DeviceRemovedCallback) override { return *this; }
    OtherConfig& setNoDeviceCallback(NoDeviceCallback) override { return *this; }
    OtherConfig& addPlatformFilter(std::int32_t) override { return *this; }
    OtherConfig& addProductIdFilter(std::int64_t) override { return *this; }
    OtherConfig& addVendorIdFilter(std::int64_t) override { return *this; }
};

// Every probe made while a test runs reads the script of the next discovery started.
class DiscoveryTest : public testing::Test
{
protected:
    // The lambda reads nextScript and settleDelay when a probe is made, not when the test object
    // is built. A test must therefore set them before the call that makes the probe.
    DiscoveryTest()
        : mOverride([this](std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config) {
              auto probe = std::make_unique<ScriptedVisitor>(std::move(config), nextScript);
              probe->setSettleDelay(settleDelay);
              return probe;
          })
    {}

    ~DiscoveryTest() override
    {
        // The destructor body runs before the members are destroyed, so discoveries are stopped
        // while nextScript and the override still exist.
        Scoutline::stopSyncronously();
        EXPECT_TRUE(waitUntil([] { return !discoveryRunning(); }));
    }

    // Members are destroyed in reverse order, so the handle is dropped before the recorder and the
    // script.
    struct Discovery
    {
        std::shared_ptr<ProbeScript> script;
        std::unique_ptr<EventRecorder> recorder;
        std::unique_ptr<Scoutline::DiscoveryNotifier> handle;
    };

    Discovery start(std::uint16_t intervalMs,
                    const std::function<void(Scoutline::DiscoveryConfig&)>& setUp = {})
    {
        Discovery discovery{std::make_shared<ProbeScript>(), std::make_unique<EventRecorder>(), nullptr};
        // Must be set before startDiscovery, because the override picks the script up from here.
        nextScript = discovery.script;
        std::unique_ptr<Scoutline::DiscoveryConfig> config = Scoutline::createDiscoveryConfig();
        discovery.recorder->attachTo(*config);
        // Runs after the recorder is attached, so a test can replace one of the recorder's
        // callbacks. An empty function is skipped.
        if (setUp)
            setUp(*config);
        discovery.handle = Scoutline::startDiscovery(std::move(config), intervalMs);
        return discovery;
    }

    static bool discoveryRunning()
    {
        // There may be no framework yet. That counts as not running here, and as zero workers in
        // activeWorkers().
        Framework* framework = Framework::existing();
        return framework && framework->isDiscoveryRunning();
    }

    static int activeWorkers()
    {
        Framework* framework = Framework::existing();
        return framework ? framework->activeWorkers() : 0;
    }

    std::shared_ptr<ProbeScript> nextScript = std::make_shared<ProbeScript>();
    std::chrono::milliseconds settleDelay{0};

private:
    // Declared after nextScript and settleDelay, so it is destroyed before the members its lambda
    // reads.
    ScoutlineTesting::ProbeOverride mOverride;
};

TEST_F(DiscoveryTest, RefusesAConfigurationItDidNotMake)
{
    // Comparing with the count from before shows that a refused call leaves no worker behind.
    const int before = activeWorkers();
    EXPECT_EQ(Scoutline::startDiscovery(std::make_unique<OtherConfig>(), 10), nullptr);
    EXPECT_EQ(Scoutline::startDiscovery(nullptr, 10), nullptr);
    EXPECT_EQ(activeWorkers(), before);
    EXPECT_FALSE(discoveryRunning());
}

TEST_F(DiscoveryTest, ReportsFromTheDiscoveryThread)
{
    // Atomic because the discovery thread writes it while the test thread polls it.
    std::atomic<QThread*> callbackThread{nullptr};
    Discovery discovery = start(10, [&](Scoutline::DiscoveryConfig& config) {
        // Takes the place of the recorder's arrival callback, so the recorder sees no arrivals in
        // this test.
        config.setDeviceArrivedCallback(
            [&](const DeviceProperties&) { callbackThread = QThread::currentThread(); });
    });
    discovery.script->setPresent({drive(kA, "/m/a")});
    ASSERT_TRUE(waitUntil([&] { return callbackThread.load() != nullptr; }));
    EXPECT_NE(callbackThread.load(), QThread::currentThread());
}

TEST_F(DiscoveryTest, AHandleDestroyedBeforeTheFirstIntervalStopsWithoutAPoll)
{
    // An interval of 200 ms leaves time to drop the handle before the first poll is due.
    Discovery discovery = start(200);
    ASSERT_NE(discovery.handle, nullptr);
    EXPECT_TRUE(discoveryRunning());
    discovery.handle.reset();
    // Dropping the handle does not wait for the worker to end, so the test waits until the
    // discovery has stopped and the probe is destroyed before it checks the counts.
    ASSERT_TRUE(waitUntil([&] { return !discoveryRunning() && discovery.script->isDestroyed(); }));
    EXPECT_EQ(discovery.script->visitCount(), 0);
    EXPECT_TRUE(discovery.recorder->events().empty());
    EXPECT_EQ(activeWorkers(), 0);
}

TEST_F(DiscoveryTest, TwoDiscoveriesShareTheThreadUntilBothHandlesAreGone)
{
    Discovery first = start(10);
    Discovery second = start(10);
    // Both scripts are empty, so the first event of each discovery is the absence of a device.
    ASSERT_TRUE(first.recorder->waitForCount(1));
    ASSERT_TRUE(second.recorder->waitForCount(1));
    EXPECT_EQ(activeWorkers(), 2);

    first.handle.reset();
    ASSERT_TRUE(waitUntil([&] { return first.script->isDestroyed(); }));
    EXPECT_TRUE(discoveryRunning());
    EXPECT_EQ(activeWorkers(), 1);
    second.script->setPresent({drive(kB, "/m/b")});
    ASSERT_TRUE(second.recorder->waitForCount(2));
    EXPECT_EQ(second.recorder->events().back(), EventRecorder::arrived(kB, "/m/b"));

    second.handle.reset();
    ASSERT_TRUE(waitUntil([&] { return !discoveryRunning() && second.script->isDestroyed(); }));
    EXPECT_EQ(activeWorkers(), 0);
    // The first discovery saw nothing but its own absence; the drive shown to the second one must
    // not reach it.
    EXPECT_EQ(first.recorder->events(), std::vector<std::string>{EventRecorder::kNone});
}

TEST_F(DiscoveryTest, StopSyncronouslyEndsEveryDiscoveryAtOnce)
{
    Discovery first = start(10);
    Discovery second = start(10);
    first.script->setPresent({drive(kA, "/m/a")});
    second.script->setPresent({drive(kA, "/m/a")});
    // The first event may be an absence or an arrival, depending on whether a poll came before
    // setPresent. The test therefore compares with a saved list further down instead of a fixed
    // one.
    ASSERT_TRUE(first.recorder->waitForCount(1));
    ASSERT_TRUE(second.recorder->waitForCount(1));

    const auto begin = std::chrono::steady_clock::now();
    Scoutline::stopSyncronously();
    // A stop that waits for the caller's own event loop would take its whole time-out (seconds).
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
    EXPECT_FALSE(discoveryRunning());
    EXPECT_EQ(activeWorkers(), 0);
    EXPECT_TRUE(first.script->isDestroyed());
    EXPECT_TRUE(second.script->isDestroyed());

    // Nothing is reported any more, and the handles can still be dropped.
    const std::vector<std::string> events = first.recorder->events();
    // A worker still polling would report a removal now.
    first.script->setPresent({});
    // The condition never holds, so this is a plain pause of 50 ms, about five intervals.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(first.recorder->events(), events);
    first.handle.reset();
    second.handle.reset();

    // A later discovery starts the thread again.
    Discovery third = start(10);
    third.script->setPresent({drive(kB, "/m/b")});
    ASSERT_TRUE(third.recorder->waitForCount(1));
    EXPECT_EQ(third.recorder->events().front(), EventRecorder::arrived(kB, "/m/b"));
    EXPECT_TRUE(discoveryRunning());
}

TEST_F(DiscoveryTest, StopSyncronouslyWithoutDiscoveryDoesNothing)
{
    // Nothing was started in this test, so both calls must return without a discovery to end. The
    // destructor makes the same call once more.
    Scoutline::stopSyncronously();
    Scoutline::stopSyncronously();
    EXPECT_FALSE(discoveryRunning());
}

TEST_F(DiscoveryTest, APlatformFilterWithoutTheHostListsNoDrive)
{
    // The script does hold a drive, yet the discovery must report one absence and no arrival,
    // because platform 1 leaves the host out.
    Discovery discovery = start(10, [](Scoutline::DiscoveryConfig& config) { config.addPlatformFilter(1); });
    discovery.script->setPresent({drive(kA, "/m/a")});
    ASSERT_TRUE(discovery.recorder->waitForCount(1));
    // Gives later polls time to report a second event, which would be wrong.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(discovery.recorder->events(), std::vector<std::string>{EventRecorder::kNone});
}

TEST_F(DiscoveryTest, AnIntervalOfZeroDoesNotSpin)
{
    Discovery discovery = start(0);
    // Counting starts after the first poll, so the time the thread needs to start does not blur
    // the result.
    ASSERT_TRUE(waitUntil([&] { return discovery.script->visitCount() >= 1; }));
    const int before = discovery.script->visitCount();
    // 200 ms at 10 ms a poll gives about 20 polls. The limit of 40 leaves room for timing
    // differences.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // At 10 ms a poll, about 20; a timer of 0 ms would have polled thousands of times.
    EXPECT_LE(discovery.script->visitCount() - before, 40);
}

TEST_F(DiscoveryTest, IsDeviceConnectedLooksForItselfIgnoringRunningFilters)
{
    Discovery discovery =
        start(10, [](Scoutline::DiscoveryConfig& config) { config.addVendorIdFilter(0x1234); });
    // start() left nextScript pointing at the running discovery's script, so the probe made for
    // isDeviceConnected reads this same drive.
    nextScript->setPresent({drive(kA, "/m/a")});
    EXPECT_TRUE(Scoutline::isDeviceConnected(kA));
    EXPECT_FALSE(Scoutline::isDeviceConnected(kB));
    // The same numbers with a zero serial half, 0x5567556700000000, must not match: the whole id
    // counts.
    EXPECT_FALSE(Scoutline::isDeviceConnected(kA & 0xFFFFFFFF00000000ull));
}

TEST_F(DiscoveryTest, IsDeviceConnectedWaitsASecondFirst)
{
    // The other tests keep a delay of zero to stay quick. It must be set before the call, since
    // the override passes it on when it makes the probe.
    settleDelay = ScoutlineImpl::PlatformVisitor::kSettleDelay;
    nextScript->setPresent({drive(kA, "/m/a")});
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(Scoutline::isDeviceConnected(kA));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
}

} // namespace
