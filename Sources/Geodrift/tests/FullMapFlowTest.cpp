// The full-map flow's state changes on the supervisor's seam, without a screen: each operation
// makes the same calls in the same order whichever supervisor stands behind the seam.
#include "supervisor/ScreenSupervisor.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace {

using State = ApplicationState;

// Builds the timeline line for a state change. Both the recorder and the expected lists call it,
// so the two sides cannot drift apart in format. The number is the enum's value; the suffix tells
// a change made while the tool-update flag was set from one made without it.
QString stateEntry(State state, bool toolUpdate = false)
{
    return QStringLiteral("state %1%2").arg(static_cast<int>(state)).arg(toolUpdate ? " (tool update)" : "");
}

// One line per step, in order: the supervisor's state changes and the calls of the flow.
using Timeline = QStringList;

// The fake supervisor, writing the flow's calls into the timeline before it records them.
class TimelineSupervisor : public FakeSupervisor
{
public:
    // Keeps only a reference, so the timeline must outlive the supervisor.
    explicit TimelineSupervisor(Timeline& timeline) : iTimeline(timeline)
    {
        // The slot runs inside the emit, since sender and receiver are the same object, so the
        // entry lands between the calls made before and after the change. It asks for the flag at
        // that moment and not later, which is what lets a case prove that a state changed before
        // the flag was cleared.
        connect(this, &StewardManager::applicationStateChanged, this,
                [this](State state) { iTimeline << stateEntry(state, IsToolUpdateAvailable()); });
    }

    // This override and the ones below write first and forward second, so whatever the base does
    // during the call, a state change included, comes after the call's own line. The flag is
    // printed as a number: true gives "SetFullMapDownloading 1".
    void SetFullMapDownloading(bool downloading) override
    {
        iTimeline << QStringLiteral("SetFullMapDownloading %1").arg(downloading);
        FakeSupervisor::SetFullMapDownloading(downloading);
    }
    void SetNewFullMapDownload(bool aNew) override
    {
        iTimeline << QStringLiteral("SetNewFullMapDownload %1").arg(aNew);
        FakeSupervisor::SetNewFullMapDownload(aNew);
    }
    void SetPendingRequiredMapSpace(qint64 aBytes) override
    {
        iTimeline << QStringLiteral("SetPendingRequiredMapSpace %1").arg(aBytes);
        FakeSupervisor::SetPendingRequiredMapSpace(aBytes);
    }
    void SetPendingReleasedMapSpace(qint64 aBytes) override
    {
        iTimeline << QStringLiteral("SetPendingReleasedMapSpace %1").arg(aBytes);
        FakeSupervisor::SetPendingReleasedMapSpace(aBytes);
    }
    // The error is printed by its enum value and the flag as 0 or 1, so "onNdsFileTreeFinalized 10
    // 0" is error 10 with the download not cleared.
    void onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownload) override
    {
        iTimeline << QStringLiteral("onNdsFileTreeFinalized %1 %2")
                         .arg(static_cast<int>(aError))
                         .arg(aClearDownload);
        FakeSupervisor::onNdsFileTreeFinalized(aError, aClearDownload);
    }

private:
    Timeline& iTimeline;
};

// The fake manager, writing its download requests into the timeline.
class TimelineManager : public FakeFullMapManager
{
public:
    explicit TimelineManager(Timeline& timeline) : iTimeline(timeline) {}

    // Unlike the supervisor's overrides, these three do not forward to the base; the timeline line
    // is the only trace a request leaves.
    void OnStartDownload(const QString& mapId) override { note("OnStartDownload", mapId); }
    void OnPauseDownload(const QString& mapId) override { note("OnPauseDownload", mapId); }
    void OnAbortDownload(const QString& mapId) override { note("OnAbortDownload", mapId); }

private:
    void note(const char* operation, const QString& mapId)
    {
        iTimeline << QLatin1String(operation) + ' ' + mapId;
    }

    Timeline& iTimeline;
};

// One operation, the set-up it needs and what it must leave behind. A new case is a new entry in
// the list at the end; the test body stays as it is.
struct FlowCase
{
    // Also becomes part of the test's name, so it must be unique in the list and made of
    // characters GoogleTest accepts there: no spaces or punctuation.
    const char* name;
    std::function<void(ScreenSupervisor&)> operation;
    bool withManager;
    // Compared as a whole; an empty list demands that the operation neither changes the state nor
    // makes a recorded call.
    Timeline expected;
    // ChartfixesAvailable, the state the test enters first, means that the operation must leave
    // the state alone.
    State stateAfter;
};

// GoogleTest finds this by the argument's type and prints the case name in a failure instead of
// the bytes of the struct. It has to stay in the namespace of FlowCase for that.
void PrintTo(const FlowCase& flowCase, std::ostream* out)
{
    *out << flowCase.name;
}

class FullMapFlow : public testing::TestWithParam<FlowCase>
{};

TEST_P(FullMapFlow, MakesItsCallsInOrder)
{
    const FlowCase& c = GetParam();
    // Declared before the supervisor, so it is destroyed after it; supervisor and manager both
    // hold references to it.
    Timeline timeline;
    TimelineSupervisor supervisor(timeline);
    if (c.withManager)
        supervisor.setFullMapManager(std::make_shared<TimelineManager>(timeline));
    supervisor.enterState(State::ChartfixesAvailable);
    // Set for each case, which is why the expected state entries carry the tool-update mark.
    supervisor.SetToolUpdateAvailable(true);
    // Differs from the state entered above, so the deferral case can show that it goes back to
    // this one and does not just stay where it was.
    supervisor.setLastDerivedState(State::DeviceIsUpToDate);
    // Drops the lines that the set-up itself wrote, such as the entry into ChartfixesAvailable.
    timeline.clear();

    c.operation(supervisor);
    EXPECT_EQ(timeline, c.expected);
    EXPECT_EQ(supervisor.GetState(), c.stateAfter);
}

// Has static storage, so the lambdas below use it without a capture. It stands before the suite
// because namespace-scope objects of one source are initialised from top to bottom.
const QString kMap = QStringLiteral("EU-1");

// The cases come in pairs that differ in one input. A new download and a resumed one differ only
// in the last line, SetNewFullMapDownload; without a manager, start and stop do nothing at all,
// while abort still clears both pending sizes.
INSTANTIATE_TEST_SUITE_P(
    Operations, FullMapFlow,
    testing::Values(FlowCase{"StartANewDownload",
                             [](ScreenSupervisor& s) { s.StartFullMapDownload(kMap, true); },
                             true,
                             {stateEntry(State::FullMapDownloading, true), "OnStartDownload EU-1",
                              "SetFullMapDownloading 1", "SetNewFullMapDownload 1"},
                             State::FullMapDownloading},
                    FlowCase{"ResumeAStoppedDownload",
                             [](ScreenSupervisor& s) { s.StartFullMapDownload(kMap, false); },
                             true,
                             {stateEntry(State::FullMapDownloading, true), "OnStartDownload EU-1",
                              "SetFullMapDownloading 1"},
                             State::FullMapDownloading},
                    FlowCase{"StartWithoutAManager",
                             [](ScreenSupervisor& s) { s.StartFullMapDownload(kMap, true); },
                             false,
                             {},
                             State::ChartfixesAvailable},
                    FlowCase{"Stop",
                             [](ScreenSupervisor& s) { s.StopFullMapDownload(kMap); },
                             true,
                             {"OnPauseDownload EU-1", stateEntry(State::FullMapDownloadStopped, true)},
                             State::FullMapDownloadStopped},
                    FlowCase{"StopWithoutAManager",
                             [](ScreenSupervisor& s) { s.StopFullMapDownload(kMap); },
                             false,
                             {},
                             State::ChartfixesAvailable},
                    FlowCase{"Abort",
                             [](ScreenSupervisor& s) { s.AbortFullMapDownload(kMap); },
                             true,
                             {"OnAbortDownload EU-1", "SetFullMapDownloading 1",
                              "SetPendingRequiredMapSpace 0", "SetPendingReleasedMapSpace 0"},
                             State::ChartfixesAvailable},
                    FlowCase{"AbortWithoutAManager",
                             [](ScreenSupervisor& s) { s.AbortFullMapDownload(kMap); },
                             false,
                             {"SetPendingRequiredMapSpace 0", "SetPendingReleasedMapSpace 0"},
                             State::ChartfixesAvailable},
                    FlowCase{"ResumeAfterALostConnectionAsksNoManager",
                             [](ScreenSupervisor& s) { s.ResumeFullMapDownloadAfterLostConnection(); },
                             true,
                             {stateEntry(State::FullMapDownloading, true), "SetFullMapDownloading 1"},
                             State::FullMapDownloading},
                    FlowCase{"APauseOfTheManager",
                             [](ScreenSupervisor& s) { s.ReportFullMapDownloadPaused(); },
                             true,
                             {stateEntry(State::ErrorConnectionLost, true)},
                             State::ErrorConnectionLost},
                    FlowCase{"PendingSpaceCleared",
                             [](ScreenSupervisor& s) { s.ClearPendingMapSpace(); },
                             true,
                             {"SetPendingRequiredMapSpace 0", "SetPendingReleasedMapSpace 0"},
                             State::ChartfixesAvailable},
                    FlowCase{"AFullStickAsTheFinalisationReportsIt",
                             [](ScreenSupervisor& s) { s.ReportStickFull(); },
                             true,
                             {"onNdsFileTreeFinalized 10 0"},
                             State::ChartfixesAvailable},
                    FlowCase{"ToolUpdateDeferredLeavesItsStateBeforeTheFlagIsCleared",
                             [](ScreenSupervisor& s) {
                                 s.DeferToolUpdate();
                                 // Checked within the operation, because the timeline has no line
                                 // for the flag. Together with the expected entry, which still
                                 // carries the mark, it fixes the order: first the state, then the
                                 // flag.
                                 EXPECT_FALSE(s.IsToolUpdateAvailable());
                             },
                             true,
                             {stateEntry(State::DeviceIsUpToDate, true)},
                             State::DeviceIsUpToDate}),
    [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

} // namespace
