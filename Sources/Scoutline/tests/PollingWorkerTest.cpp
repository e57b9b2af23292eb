// One polling worker: what each poll reports, and its start and stop.
#include "ScoutlineTesting.h"

#include "discovery/PollingWorker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using Scoutline::DeviceProperties;
using ScoutlineImpl::PollingWorker;
using ScoutlineTesting::drive;
using ScoutlineTesting::EventRecorder;
using ScoutlineTesting::ProbeScript;
using ScoutlineTesting::ScriptedVisitor;

namespace {

// By value the order is kC < kA < kB, unlike the order of the names, which lets a case tell id
// order from list order. The top 16 bits also become the product id in drive().
const std::uint64_t kA = 0x1111111100000001ull;
const std::uint64_t kB = 0x2222222200000002ull;
const std::uint64_t kC = 0x0333033300000003ull;

std::string arrived(std::uint64_t id, const std::string& root)
{
    return EventRecorder::arrived(id, root);
}

std::string removed(std::uint64_t id)
{
    return EventRecorder::removed(id);
}

// A worker wired to a script and a recorder. The member order matters: the recorder's callbacks
// hold a bare pointer to it, so the worker is declared last and destroyed first.
struct Worker
{
    explicit Worker(std::uint16_t intervalMs = 1000)
    {
        auto config = std::make_unique<ScoutlineImpl::DiscoveryConfig>();
        recorder.attachTo(*config);
        worker = std::make_unique<PollingWorker>(std::make_unique<ScriptedVisitor>(std::move(config), script),
                                                 intervalMs);
    }

    std::shared_ptr<ProbeScript> script = std::make_shared<ProbeScript>();
    EventRecorder recorder;
    std::unique_ptr<PollingWorker> worker;
};

struct PollCase
{
    const char* name;
    std::vector<std::vector<DeviceProperties>> polls;
    std::vector<std::string> expected;
};

// ctest lists the case by its name.
void PrintTo(const PollCase& pollCase, std::ostream* out)
{
    *out << pollCase.name;
}

class PollTest : public testing::TestWithParam<PollCase>
{};

TEST_P(PollTest, ReportsArrivalsThenRemovalsThenTheAbsence)
{
    Worker w;
    // Polls by direct call, without timer or event loop: each round queues one list and the
    // visitor takes it in the same call. The reports must therefore have been made by the time
    // onPollingTimeout() returns.
    for (const std::vector<DeviceProperties>& poll : GetParam().polls) {
        w.script->polls.push_back(poll);
        w.worker->onPollingTimeout();
    }
    EXPECT_EQ(w.recorder.events(), GetParam().expected);
}

// The source is initialised with a constant, so it is set before the case lists below are built,
// although it is defined in another source file.
const char* const kNone = EventRecorder::kNone;

// Drives are told apart by id, not by root: in TwoVolumesOfOneStick the id kA is listed twice but
// arrives once, with the first root, and pulling "/m/a" reports nothing while "/m/b" still carries
// kA. The absence is reported when the list becomes empty, or is empty at the first poll, and
// again only after a drive has been there. The lambda makes each name part of the test's name, so
// names must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Polls, PollTest,
    testing::Values(
        PollCase{"DrivePresentAtStart", {{drive(kA, "/m/a")}}, {arrived(kA, "/m/a")}},
        PollCase{"NoDriveReportsTheAbsenceOnce", {{}, {}, {}}, {kNone}},
        PollCase{"PluggedThenPulled",
                 {{}, {drive(kA, "/m/a")}, {}},
                 {kNone, arrived(kA, "/m/a"), removed(kA), kNone}},
        PollCase{"OneOfTwoPulled",
                 {{drive(kA, "/m/a"), drive(kB, "/m/b")}, {drive(kB, "/m/b")}},
                 {arrived(kA, "/m/a"), arrived(kB, "/m/b"), removed(kA)}},
        PollCase{"TwoVolumesOfOneStick",
                 {{drive(kA, "/m/a"), drive(kA, "/m/b")}, {drive(kA, "/m/b")}},
                 {arrived(kA, "/m/a")}},
        PollCase{"StickMovedKeepsItsId", {{drive(kA, "/m/a")}, {drive(kA, "/m/z")}}, {arrived(kA, "/m/a")}},
        PollCase{"ArrivalsInListOrderRemovalsInIdOrder",
                 {{drive(kB, "/m/b"), drive(kC, "/m/c"), drive(kA, "/m/a")}, {}},
                 {arrived(kB, "/m/b"), arrived(kC, "/m/c"), arrived(kA, "/m/a"), removed(kC), removed(kA),
                  removed(kB), kNone}},
        PollCase{"ArrivalBeforeRemovalInOnePoll",
                 {{drive(kB, "/m/b")}, {drive(kA, "/m/a")}},
                 {arrived(kB, "/m/b"), arrived(kA, "/m/a"), removed(kB)}},
        PollCase{"AbsenceNeverTwiceInARow",
                 {{}, {drive(kA, "/m/a")}, {}, {}, {drive(kB, "/m/b")}, {}, {}},
                 {kNone, arrived(kA, "/m/a"), removed(kA), kNone, arrived(kB, "/m/b"), removed(kB), kNone}}),
    [](const testing::TestParamInfo<PollCase>& info) { return info.param.name; });

TEST(PollingWorker, LeavesOutCallbacksThatAreNotSet)
{
    auto script = std::make_shared<ProbeScript>();
    std::vector<std::uint64_t> arrivals;
    auto config = std::make_unique<ScoutlineImpl::DiscoveryConfig>();
    // Only arrivals have a callback. The polls below also bring absences and the removal of kA,
    // which must pass without a call to an empty function.
    config->setDeviceArrivedCallback([&](const DeviceProperties& device) { arrivals.push_back(device.id); });
    PollingWorker worker(std::make_unique<ScriptedVisitor>(std::move(config), script), 1000);
    // The first element spells out its type because the bare braced lists after it cannot be
    // deduced on their own.
    for (const auto& poll : {std::vector<DeviceProperties>{}, {drive(kA, "/m/a")}, {}, {drive(kB, "/m/b")}}) {
        script->polls.push_back(poll);
        worker.onPollingTimeout();
    }
    EXPECT_EQ(arrivals, (std::vector<std::uint64_t>{kA, kB}));
}

TEST(PollingWorker, StopsOnceAndCallsTheProbesStopHook)
{
    Worker w;
    QSignalSpy stopped(w.worker.get(), &PollingWorker::stopped);
    w.worker->onStopInternal(); // not started: nothing to stop
    EXPECT_EQ(stopped.count(), 0);
    // Two starts followed by two stops must count as one run: one signal and one call of the
    // probe's stop(). These calls act at once, so no event loop is needed before the counts are
    // checked.
    w.worker->onStartInternal();
    w.worker->onStartInternal();
    w.worker->onStopInternal();
    w.worker->onStopInternal();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(w.script->stops, 1);
}

TEST(PollingWorker, StartAndStopRequestsRunFromTheEventQueue)
{
    Worker w(10);
    QSignalSpy stopped(w.worker.get(), &PollingWorker::stopped);
    w.worker->onStart();
    // Still 0 because onStart() only queues the request; waitUntil() below runs the events that
    // carry it out. Waiting for two visits shows that polling repeats.
    EXPECT_EQ(w.script->visitCount(), 0);
    ASSERT_TRUE(ScoutlineTesting::waitUntil([&] { return w.script->visitCount() >= 2; }));
    w.worker->onStop();
    EXPECT_EQ(stopped.count(), 0);
    ASSERT_TRUE(ScoutlineTesting::waitUntil([&] { return stopped.count() == 1; }));
    const int visits = w.script->visitCount();
    // The condition never holds, so this just runs events for 50 ms, time for about five polls at
    // 10 ms. A timer that was still running would raise the count.
    ScoutlineTesting::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(w.script->visitCount(), visits);
}

TEST(PollingWorker, AnIntervalOfZeroDoesNotSpin)
{
    Worker w(0);
    EXPECT_EQ(w.worker->intervalMs(), PollingWorker::kMinimumIntervalMs);
    w.worker->onStartInternal();
    ASSERT_TRUE(ScoutlineTesting::waitUntil([&] { return w.script->visitCount() >= 1; }));
    // Counting starts after the first poll, so the time needed to get going does not matter. A
    // slow machine can only lower the difference.
    const int before = w.script->visitCount();
    ScoutlineTesting::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    w.worker->onStopInternal();
    // At 10 ms a poll, about 20; a timer of 0 ms would have polled thousands of times.
    EXPECT_LE(w.script->visitCount() - before, 40);
}

} // namespace
