// The map management screen's full-map rows and download reports, its answers to the message
// pages, its following of the application state and the software-update offer.
#include "ui/screens/NdsMapManagementScreen.h"

#include "MapScreenFixture.h"
#include "MapScreenProbe.h"
#include "Screenshots.h"
#include "UrlCapture.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/preferences/NdsPreferencesScreen.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using State = ApplicationState;
using Message = NdsMessageScreen::MessageScreenType;
using MapState = NWholechart::MapInfo::State;
using Result = NWholechart::IManager::Result;

// Larger than 2,147,483,647, the signed 32-bit maximum, so a size passed through a plain int on
// its way to the screen would come out changed.
constexpr qint64 kMapSize = 4'000'000'000LL; // beyond 32 bits

// Adds the shared steps for driving a screen that has a full-map manager. The helpers look up
// iScreen, iSupervisor and iManager when they are called, so they keep working after a test has
// replaced these objects, but the ones they use must exist by then.
class FullMapActions : public MapScreenFixture
{
protected:
    // A shown screen on "Add maps", with a manager that offers "EU-1".
    NdsMapManagementScreen& screenWithOffer()
    {
        // The offered map, the projected space and the device state are all in place before the
        // screen is created, so its first showing already works from them. The closing press on
        // "Add maps" leaves the maps stack on page 2, where the row of "EU-1" is.
        withFullMapManager().addMap(
            FakeFullMapManager::map(QStringLiteral("EU-1"), MapState::MapAvailable, kMapSize));
        iSupervisor->setProjectedMapSpace(10'000'000'000LL, 0);
        iSupervisor->enterState(State::DeviceIsUpToDate);
        NdsMapManagementScreen& screen = shownScreen();
        screen.showScreen();
        screen.onAddMapsButtonPressed();
        return screen;
    }

    // Message page inside the maps area, shown as page 3 of stackedWidgetManageMaps. A new probe
    // is built on each call, so the result belongs to the current screen and must not be kept
    // beyond iScreen.
    NdsMessageScreen* mapsMessage() { return MapScreenProbe(*iScreen).mapsMessageScreen(); }
    // Message page of the whole window, shown as page 2 of stackedWidgetMainWindow. The quit and
    // unsaved-settings questions appear here, not on the maps message page.
    NdsMessageScreen* windowMessage() { return MapScreenProbe(*iScreen).messageScreen(); }

    // Presses a button of a message page as the user does.
    static void press(NdsMessageScreen* message, const char* button)
    {
        auto* pushButton = message->findChild<QPushButton*>(QLatin1String(button));
        // A fatal assertion leaves only this helper, not the calling test. It prevents the null
        // dereference below, while the test itself goes on and reports its own failed
        // expectations.
        ASSERT_NE(pushButton, nullptr) << button;
        // isVisible() also needs all the parents to be shown, so this fails when the message page
        // is not the current page of its stack. Without the check, click() would do nothing on a
        // disabled button and would still fire on a hidden one.
        ASSERT_TRUE(pushButton->isVisible() && pushButton->isEnabled()) << button;
        pushButton->click();
    }

    // Waits until the manager, in its own thread, has received the requests.
    bool requested(const char* operation, const QStringList& mapIds)
    {
        // Compares the whole list recorded for the operation, not just its newest entry. After a
        // start and a resume of the same map the expected list is therefore {"EU-1", "EU-1"}. The
        // wait keeps processing events, so reports queued for the screen can be delivered
        // meanwhile.
        return QTest::qWaitFor([&] { return iManager->requested(QLatin1String(operation)) == mapIds; },
                               TestSupport::scaledMs(30000));
    }

    // One download report as the manager's thread delivers it; true when it refreshed both bars
    // (the head unit's at once, the stick's through the event loop).
    bool report(qint64 bytesReceived)
    {
        // The counts below must belong to this one report, so earlier calls are dropped first.
        iSupervisor->clearCalls();
        iScreen->onDownloadingProgress(QStringLiteral("EU-1"), bytesReceived, kMapSize);
        // The pending space follows every report, also one too small to refresh the bars.
        EXPECT_EQ(iSupervisor->pendingRequiredMapSpace(), bytesReceived);
        // Read before any queued call is delivered, so it shows what the report did directly.
        const bool headUnit = iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")) == 1;
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0) << "not in the same call";
        // Delivers just the calls queued for the screen, without running timers or other events,
        // so a later delayed refresh cannot be mistaken for this one.
        QCoreApplication::sendPostedEvents(iScreen.get(), QEvent::MetaCall);
        // Compares two booleans: either both bars were refreshed or neither was.
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")) == 1, headUnit);
        return headUnit;
    }
};

// ---------------------------------------------------------------------------------------------
// Download reports

TEST_F(FullMapActions, ProgressRefreshesTheBarsOnlyWhenMovedByMoreThanFiveMebibytes)
{
    makeScreen();
    // The last refresh is kept once per process: start from a known one.
    report(1'000'000'000'000'000LL);
    // The result of the report before this one is ignored, because it depends on which tests ran
    // earlier in the process. Whatever it did, the reference is now close to 10^15, so the fall to
    // 0 must refresh and leaves 0 as the reference.
    EXPECT_TRUE(report(0));

    // The limit is 5 MiB, that is 5,242,880 bytes, measured from the last refresh and not from the
    // last report. 1,000,000 and 4,000,000 are both within it from 0, so the reference stays 0 and
    // 6,000,000 then exceeds it, although it is just 2,000,000 above the report before.
    EXPECT_FALSE(report(1'000'000));
    EXPECT_FALSE(report(4'000'000));
    EXPECT_TRUE(report(6'000'000));
    // A following download: far enough below the last refresh, or not.
    EXPECT_TRUE(report(500'000));
    // 5,500,000 above the refresh at 500,000, so the reference is 6,000,000 again for the next
    // three reports.
    EXPECT_TRUE(report(6'000'000));
    // The distance counts downwards too: 6,000,000 to 1,000,000 is 5,000,000, which is 242,880
    // short of the limit.
    EXPECT_FALSE(report(1'000'000));
    EXPECT_FALSE(report(6'000'000 + 5'242'880)) << "exactly 5 MiB does not refresh";
    // One byte more than the report before is enough, because that one did not move the reference
    // away from 6,000,000.
    EXPECT_TRUE(report(6'000'000 + 5'242'881));
    EXPECT_TRUE(report(5'000'000'000LL)) << "beyond 32 bits";
}

TEST_F(FullMapActions, EachDownloadResultHasItsReaction)
{
    // One download result and what the screen must look like after it. currentTab is the tab the
    // screen remembers, while mapsPage is the page really shown in the maps stack; they differ
    // when a message covers a tab, as with tab 0 and page 3 in the mandatory-map row.
    struct Case
    {
        Result result;
        bool mandatoryMaps;
        int message; // -1: none
        int currentTab;
        int mapsPage;
        // True when both the pending required and the pending released space must be back at 0.
        bool pendingCleared;
        // True when the result queues one new reading of the stick, which happens after the
        // handler has returned.
        bool stickBarQueued;
    };
    // A failed result goes back to "Add maps" (2, 2) unless a mandatory map is on offer; then its
    // message is shown and tab 0 is remembered. Both failed rows clear the pending space. The
    // connection, checksum, metadata and space errors stay on the message page with tab 3, and the
    // metadata error puts up no message of its own.
    const Case cases[] = {
        {Result::ResultSuccess, false, -1, 0, 0, false, false},
        {Result::ResultFailed, false, -1, 2, 2, true, false},
        {Result::ResultFailed, true, NdsMessageScreen::MandatoryFullMapScreen, 0, 3, true, false},
        {Result::ResultConnectionError, false, NdsMessageScreen::DownloadConnectionLostScreen, 3, 3, false,
         false},
        {Result::ResultChecksumMismatch, false, NdsMessageScreen::FullMapDownloadFailedScreen, 3, 3, false,
         false},
        {Result::ResultMetadataError, false, -1, 3, 3, false, false},
        {Result::ResultInsufficientTotalSpace, false, NdsMessageScreen::UsbStickTooSmallScreen, 3, 3, false,
         false},
        {Result::ResultInsufficientFreeSpace, false, NdsMessageScreen::DownloadUsbStickFullScreen, 3, 3,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << (c.mandatoryMaps ? " with mandatory maps" : ""));
        // Each case needs a fresh supervisor, manager and screen, since a handled result changes
        // the tab, the page and the pending space. GoogleTest calls TearDown() once more after the
        // test, so it has to stand being run repeatedly.
        TearDown();
        iSupervisor = std::make_unique<FakeSupervisor>();
        FakeFullMapManager& manager = withFullMapManager();
        manager.addMap(FakeFullMapManager::map(QStringLiteral("EU-1"), MapState::MapAvailable, kMapSize));
        // The last argument marks "M1" as mandatory. The reported map is still "EU-1", so the
        // different reaction comes from what the manager offers and not from the map that failed.
        if (c.mandatoryMaps)
            manager.addMap(
                FakeFullMapManager::map(QStringLiteral("M1"), MapState::MapAvailable, kMapSize, true));
        iSupervisor->setProjectedMapSpace(10'000'000'000LL, 0);
        // Two different non-zero values: a reset to 0 shows up, and so would a mix-up of the two.
        iSupervisor->SetPendingRequiredMapSpace(77);
        iSupervisor->SetPendingReleasedMapSpace(88);
        NdsMapManagementScreen& screen = shownScreen();
        MapScreenProbe probe(screen);
        // On the downloading page, as during a download.
        screen.showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, QStringLiteral("EU-1"));
        // No row expects this type, so finding it after the result proves that no message was put
        // up.
        mapsMessage()->showMessage(NdsMessageScreen::QuitApplicationScreen); // a mark
        // Calls queued while the screen was being set up must run before the record is cleared;
        // otherwise their stick readings would be counted as the result's.
        QCoreApplication::sendPostedEvents(&screen, QEvent::MetaCall);
        iSupervisor->clearCalls();
        LogCapture log;

        screen.onFullMapDownloadComplete(QStringLiteral("EU-1"), c.result);

        // The log text is compared as it is written, with the result as its enumerator's number:
        // rewording the entry in the screen means changing it here as well.
        EXPECT_TRUE(
            log.contains(QStringLiteral("NdsMapManagementScreen::onFullMapDownloadComplete"),
                         QStringLiteral("Recieved onFullMapDownloadComplete for map EU-1 with result %1")
                             .arg(static_cast<int>(c.result))));
        EXPECT_EQ(mapsMessage()->currentType(),
                  c.message < 0 ? NdsMessageScreen::QuitApplicationScreen : Message(c.message));
        EXPECT_EQ(probe.currentTab(), c.currentTab);
        EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), c.mapsPage);
        EXPECT_EQ(iSupervisor->pendingRequiredMapSpace(), c.pendingCleared ? 0 : 77);
        EXPECT_EQ(iSupervisor->pendingReleasedMapSpace(), c.pendingCleared ? 0 : 88);
        // Even in the row that expects a stick reading there must be none yet; it may come only
        // with the queued calls delivered next.
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
        QCoreApplication::sendPostedEvents(&screen, QEvent::MetaCall);
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), c.stickBarQueued ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// A full-map download driven from the screen, the manager on its own thread

TEST_F(FullMapActions, ResetContinueProgressCancelNoCancelYes)
{
    NdsMapManagementScreen& screen = screenWithOffer();
    MapScreenProbe probe(screen);
    ASSERT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 2);
    // The row's widgets are named after the map identifier without its hyphen: "EU-1" gives the
    // suffix "EU1".
    auto* reset = rowWidget(screen.tableWidgetAddedMaps, "full_map_btnaction_EU1");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), QStringLiteral("Reset map"));

    reset->click();
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::FullMapResetScreen);
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 3);
    EXPECT_TRUE(iManager->requests().isEmpty()) << "nothing starts before the user confirms";
    Screenshots::save(&screen, QStringLiteral("reset"));

    // The last bar refresh is kept once per process: start this download's count from 0.
    screen.onDownloadingProgress(QStringLiteral("EU-1"), 1'000'000'000'000'000LL, kMapSize);
    screen.onDownloadingProgress(QStringLiteral("EU-1"), 0, kMapSize);
    // Showing the screen, "Add maps" and these reports refreshed the bars: the stick's next
    // reading is then the press's own.
    drainBarRefreshes();
    // Cleared after the drain, so that the single stick reading waited for further down can only
    // stem from the press.
    iSupervisor->clearCalls();

    press(mapsMessage(), "pushButtonPrimary"); // "Continue"
    EXPECT_EQ(iSupervisor->GetState(), State::FullMapDownloading);
    EXPECT_TRUE(iSupervisor->IsFullMapDownloading());
    const QStringList calls = iSupervisor->callNames();
    // The downloading flag has to be set before the new download is announced. indexOf() gives the
    // first recorded call of each name, and -1 if there is none, so a missing
    // SetNewFullMapDownload fails here too.
    EXPECT_LT(calls.indexOf(QStringLiteral("SetFullMapDownloading")),
              calls.indexOf(QStringLiteral("SetNewFullMapDownload")));
    // The request crosses to the manager's thread, so it is waited for, unlike the state above,
    // which the press changes at once.
    EXPECT_TRUE(requested("OnStartDownload", {QStringLiteral("EU-1")}));
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::FullMapDownloadingScreen);
    EXPECT_EQ(probe.currentTab(), 3);

    // Reports arrive queued from the manager's thread; only the third moves more than 5 MiB.
    // The bar refresh the state change set off (100 ms later) has read the stick.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return iSupervisor->count(QStringLiteral("GetUsbStorageInfo")) == 1; },
                        TestSupport::scaledMs(30000)));
    // Drops the reading caused by the state change, leaving the three reports to account for
    // exactly one refresh of each bar.
    iSupervisor->clearCalls();
    // Measured from the reference 0 set earlier, 1,000,000 and 4,000,000 stay below 5,242,880 and
    // 6,000,000 passes it.
    for (const qint64 bytes : {1'000'000LL, 4'000'000LL, 6'000'000LL})
        iManager->emitDownloadProgress(QStringLiteral("EU-1"), bytes, kMapSize);
    // Queued reports arrive in the order they were sent, so once the last value is seen the two
    // before it have been handled as well.
    EXPECT_TRUE(QTest::qWaitFor([this] { return iSupervisor->pendingRequiredMapSpace() == 6'000'000; },
                                TestSupport::scaledMs(30000)));
    // The third report may have just queued the stick's reading; this delivers it before the
    // counts are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 1);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 1);
    Screenshots::save(&screen, QStringLiteral("downloading"));

    // "Cancel" merely pauses the download and asks. The abort is sent when the question is
    // answered with "Yes", which lets "No" resume the same map with a second start request.
    press(mapsMessage(), "pushButtonSecondary"); // "Cancel"
    EXPECT_TRUE(requested("OnPauseDownload", {QStringLiteral("EU-1")}));
    EXPECT_EQ(iSupervisor->GetState(), State::FullMapDownloadStopped);
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::StopDownloadScreen);
    Screenshots::save(&screen, QStringLiteral("stop-download"));

    press(mapsMessage(), "pushButtonSecondary"); // "No": resumed
    EXPECT_TRUE(requested("OnStartDownload", {QStringLiteral("EU-1"), QStringLiteral("EU-1")}));
    EXPECT_EQ(iSupervisor->GetState(), State::FullMapDownloading);
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::FullMapDownloadingScreen);

    press(mapsMessage(), "pushButtonSecondary"); // "Cancel"
    ASSERT_EQ(mapsMessage()->currentType(), NdsMessageScreen::StopDownloadScreen);
    // Non-zero values make it visible that the abort itself resets both, before the manager has
    // reported the end.
    iSupervisor->SetPendingRequiredMapSpace(5);
    iSupervisor->SetPendingReleasedMapSpace(6);
    press(mapsMessage(), "pushButtonPrimary"); // "Yes"
    EXPECT_TRUE(requested("OnAbortDownload", {QStringLiteral("EU-1")}));
    EXPECT_EQ(iSupervisor->pendingRequiredMapSpace(), 0);
    EXPECT_EQ(iSupervisor->pendingReleasedMapSpace(), 0);

    // The manager's end report brings "Add maps" back.
    iSupervisor->SetFullMapDownloading(false);
    // A cancelled download ends as a failed one. No mandatory map is on offer here, so the
    // reaction is the plain return to tab 2 and page 2 without a message.
    iManager->emitDownloadComplete(QStringLiteral("EU-1"), Result::ResultFailed);
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return screen.stackedWidgetManageMaps->currentIndex() == 2; },
                                TestSupport::scaledMs(30000)));
    EXPECT_EQ(probe.currentTab(), 2);
}

TEST_F(FullMapActions, AConnectionLossPausesAndRetryResumesWithoutAskingTheManager)
{
    NdsMapManagementScreen& screen = screenWithOffer();
    // The running download is set up by hand instead of through "Continue", so no start request is
    // sent and the record stays empty for the final check.
    screen.showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, QStringLiteral("EU-1"));
    iSupervisor->enterState(State::FullMapDownloading);
    iSupervisor->SetFullMapDownloading(true);
    iManager->clearRequests();

    // The manager reports the pause by itself. With a download running, the lost connection gets
    // the download's own message instead of the general ConnectionLostScreen.
    iManager->emitDownloadPaused(QStringLiteral("EU-1"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return iSupervisor->GetState() == State::ErrorConnectionLost; },
                                TestSupport::scaledMs(30000)));
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::DownloadConnectionLostScreen);
    Screenshots::save(&screen, QStringLiteral("download-connection-lost"));

    // The flag was already set once during the setup; after clearing, the one counted call is that
    // of "Retry".
    iSupervisor->clearCalls();
    press(mapsMessage(), "pushButtonPrimary"); // "Retry"
    EXPECT_EQ(iSupervisor->GetState(), State::FullMapDownloading);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("SetFullMapDownloading")), 1);
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::FullMapDownloadingScreen);
    // The absence of a request cannot be waited for as its arrival can, so the manager's thread
    // gets a short time in which a wrongly sent one would show up.
    QTest::qWait(TestSupport::scaledMs(20));
    EXPECT_TRUE(iManager->requests().isEmpty());
}

TEST_F(FullMapActions, DiscardingADownloadedMapAsksFirstAndNoEnablesItsButtonsAgain)
{
    // A map that is already downloaded has its row in tableWidgetChartfixes, not among the added
    // maps, and offers a discard button.
    withFullMapManager().addMap(
        FakeFullMapManager::map(QStringLiteral("EU-2"), MapState::MapDownloaded, kMapSize));
    iSupervisor->setProjectedMapSpace(10'000'000'000LL, 0);
    NdsMapManagementScreen& screen = shownScreen();
    screen.showScreen();
    auto* discard = rowWidget(screen.tableWidgetChartfixes, "full_map_btndiscard_EU2");
    ASSERT_NE(discard, nullptr);
    EXPECT_EQ(discard->text(), QStringLiteral("Cancel update"));

    discard->click();
    // Disabled while the question is open, so the same discard cannot be asked for twice. "No"
    // must enable it again.
    EXPECT_FALSE(discard->isEnabled());
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::DiscardUpdateScreen);
    Screenshots::save(&screen, QStringLiteral("discard-update"));

    press(mapsMessage(), "pushButtonSecondary"); // "No"
    // Looked up again instead of reusing the old pointer, which would dangle if the answer had
    // rebuilt the table's rows.
    discard = rowWidget(screen.tableWidgetChartfixes, "full_map_btndiscard_EU2");
    ASSERT_NE(discard, nullptr);
    EXPECT_TRUE(discard->isEnabled());
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 0);

    discard->click();
    press(mapsMessage(), "pushButtonPrimary"); // "Yes"
    EXPECT_TRUE(requested("OnAbortDownload", {QStringLiteral("EU-2")}));
    EXPECT_TRUE(iSupervisor->IsFullMapDownloading()) << "until the manager reports the end";
}

// ---------------------------------------------------------------------------------------------
// Answers to the other messages

TEST_F(FullMapActions, AnswersThatOnlyAskTheSupervisorOrChangeTheTab)
{
    // One answer to a message page, with the supervisor call and the tab that must follow from it.
    struct Case
    {
        Message type;
        bool primary;
        const char* call; // the supervisor's operation, or nullptr
        int currentTab;   // afterwards; -1: as before (1)
    };
    // The connection and reconnect answers are passed to the supervisor and leave the page to the
    // state change that may follow. The space and failure messages lead to a tab: 1 for the full
    // head unit, 0 for the others. The primary answer on the downloading page does nothing.
    const Case cases[] = {
        {NdsMessageScreen::ConnectionLostScreen, true, "onUserRetry", -1},
        {NdsMessageScreen::ConnectionLostScreen, false, "onUserDismiss", -1},
        {NdsMessageScreen::UsbStickFullScreen, true, "onUserReconnectAttempt", -1},
        {NdsMessageScreen::HeadUnitFullScreen, true, nullptr, 1},
        {NdsMessageScreen::UsbStickTooSmallScreen, true, nullptr, 0},
        {NdsMessageScreen::DownloadUsbStickFullScreen, true, nullptr, 0},
        {NdsMessageScreen::FullMapDownloadFailedScreen, true, nullptr, 0},
        {NdsMessageScreen::FullMapDownloadingScreen, true, nullptr, -1},
    };
    withFullMapManager();
    iSupervisor->setProjectedMapSpace(1000, 0);
    NdsMapManagementScreen& screen = shownScreen();
    MapScreenProbe probe(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.primary ? " primary" : " secondary"));
        // Starts on a tab other than the expected one, so that a switch is visible: a row
        // expecting 1 starts on 2, the rest start on 1.
        probe.currentTab() = c.currentTab == 1 ? 2 : 1;
        const int before = probe.currentTab();
        screen.showMessageScreen(c.type, QStringLiteral("EU-1"));
        iSupervisor->clearCalls();
        // The signals are emitted directly, so the answer is handled the same whether or not the
        // page shows a button for it.
        if (c.primary)
            emit mapsMessage()->sendMessageScreenPrimaryButton(c.type, QStringLiteral("EU-1"), -1);
        else
            emit mapsMessage()->sendMessageScreenSecondaryButton(c.type, QStringLiteral("EU-1"), -1);
        if (c.call) {
            EXPECT_EQ(iSupervisor->count(QLatin1String(c.call)), 1);
        }
        if (c.currentTab < 0) {
            // Tab 3 comes from showing the downloading page just before, not from the answer; for
            // the other messages the tab is still the one set at the start.
            EXPECT_EQ(probe.currentTab(), c.type == NdsMessageScreen::FullMapDownloadingScreen ? 3 : before);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 3) << "the page stays";
        } else {
            EXPECT_EQ(probe.currentTab(), c.currentTab);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), c.currentTab);
        }
        // The record is never cleared in this loop, so it covers the answers of the earlier rows
        // too.
        EXPECT_TRUE(iManager->requests().isEmpty());
    }
}

TEST_F(FullMapActions, QuitNoReturnsToTheTabOrClosesAWindowShownOnlyForTheQuestion)
{
    // The screen must tell a window the user already had open from one opened for the question
    // alone. The first gets an extra showScreen() before the one made by the main window.
    for (const bool wasVisible : {true, false}) {
        SCOPED_TRACE(wasVisible);
        NdsMapManagementScreen& screen = makeScreen();
        MapScreenProbe probe(screen);
        probe.currentTab() = 1;
        if (wasVisible)
            screen.showScreen();
        screen.showScreen(); // as the main window does before it asks
        screen.showQuitApplicationScreen();
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 2);
        Screenshots::save(&screen, QString::fromLatin1(wasVisible ? "quit" : "quit-hidden-before"));
        QSignalSpy exits(&screen, &NdsMapManagementScreen::exitApplication);

        // On this page the primary button is the refusal and the secondary one quits.
        press(windowMessage(), "pushButtonPrimary"); // "No"
        EXPECT_EQ(screen.isVisible(), wasVisible);
        if (wasVisible) {
            EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 0);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 1);
        }
        EXPECT_TRUE(exits.isEmpty());

        // In the second round the window was closed by "No", so it has to be shown again before
        // its buttons can be pressed. The spy still runs, so the count of 1 covers both answers.
        screen.showScreen();
        screen.showQuitApplicationScreen();
        press(windowMessage(), "pushButtonSecondary"); // "Yes"
        EXPECT_EQ(exits.count(), 1);
        // The next round needs a screen that has never been shown. From here on screen and probe
        // refer to a destroyed object, so this must stay the last step of the round.
        iScreen.reset();
    }
}

TEST_F(FullMapActions, UnsavedSettingsDiscardShowsTheAskedTabOrClosesAndGoBackKeepsThePreferences)
{
    for (const bool deviceReady : {true, false}) {
        SCOPED_TRACE(deviceReady);
        // With the device up to date there is a tab to go to after discarding; while the stick is
        // still being checked there is none, and the window closes instead.
        iSupervisor->enterState(deviceReady ? State::DeviceIsUpToDate : State::CheckingUsb);
        NdsMapManagementScreen& screen = shownScreen();
        MapScreenProbe probe(screen);
        screen.onPreferencesButtonPressed();
        ASSERT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 1);
        // An edit on the page.
        ASSERT_TRUE(QMetaObject::invokeMethod(probe.preferencesScreen(), "on_checkBoxAutoStart_toggled",
                                              Q_ARG(bool, true)));
        // The slot is invoked by its name, so renaming it makes the assertion above fail at run
        // time. The edit must really count as a change, or leaving the page would ask nothing.
        ASSERT_TRUE(probe.preferencesScreen()->hasUnsavedChanges());

        // "Installed maps" asks first and remembers the tab.
        screen.onInstalledMapsButtonPressed();
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 2);
        EXPECT_EQ(windowMessage()->currentType(), NdsMessageScreen::UnsavedSettingsScreen);
        // The wanted tab is stored while the question is still open; "Yes, discard" later uses it
        // to choose the page.
        EXPECT_EQ(probe.currentTab(), 1);
        Screenshots::save(&screen, QString::fromLatin1(deviceReady ? "unsaved" : "unsaved-not-ready"));
        press(windowMessage(), "pushButtonSecondary"); // "No, go back"
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 1);
        EXPECT_TRUE(probe.preferencesScreen()->hasUnsavedChanges());

        screen.onInstalledMapsButtonPressed();
        press(windowMessage(), "pushButtonPrimary"); // "Yes, discard"
        EXPECT_FALSE(probe.preferencesOpen());
        // The edit has to be dropped along with the page, or the next visit to the preferences
        // would start with unsaved changes.
        EXPECT_FALSE(probe.preferencesScreen()->hasUnsavedChanges());
        EXPECT_EQ(screen.isVisible(), deviceReady);
        if (deviceReady) {
            EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 0);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 1);
        }
        iScreen.reset();
    }
}

TEST_F(FullMapActions, LaterRestoresTheLastDerivedStateAndIsNotOfferedAgain)
{
    withFullMapManager();
    iSupervisor->setProjectedMapSpace(1000, 0);
    // The current state and the last derived one differ on purpose, so going back to
    // ChartfixesAvailable can be told from staying in ToolUpdateAvailable.
    iSupervisor->enterState(State::ToolUpdateAvailable);
    iSupervisor->SetToolUpdateAvailable(true);
    iSupervisor->setLastDerivedState(State::ChartfixesAvailable);
    NdsMapManagementScreen& screen = shownScreen();
    MapScreenProbe probe(screen);
    // Showing the update screen opens the web shop page, so the capture has to exist before that
    // call.
    UrlCapture urls;
    screen.showNewUpdateScreen();
    ASSERT_EQ(mapsMessage()->currentType(), NdsMessageScreen::SoftwareUpdateAvailableScreen);
    ASSERT_EQ(probe.currentTab(), 3);
    Screenshots::save(&screen, QStringLiteral("software-update"));

    press(mapsMessage(), "pushButtonSecondary"); // "Later"
    EXPECT_TRUE(screen.isSoftwareUpdateDeferred());
    EXPECT_EQ(iSupervisor->GetState(), State::ChartfixesAvailable);
    EXPECT_FALSE(iSupervisor->IsToolUpdateAvailable());
    EXPECT_EQ(probe.currentTab(), 0);
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 0);

    // A new offer while deferred: the tabs do not ask again.
    iSupervisor->SetToolUpdateAvailable(true);
    // Without the deferral the renewed offer would bring up the message on page 3; page 1 shows
    // that the screen remembers "Later" on its own, although the supervisor's flag is set again.
    screen.showSelectedMapsTab(1);
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 1);
}

TEST_F(FullMapActions, TheSoftwareUpdateOfferOpensTheWebShopInTheUsersLanguage)
{
    withFullMapManager();
    NdsMapManagementScreen& screen = shownScreen();
    MapScreenProbe probe(screen);
    Preferences::instance().setLanguage(QStringLiteral("nb_NO"));
    // The shop's path is not simply the language code in lower case: "nb_NO" leads to "/no_no/".
    const QString shop = ApplicationConfig::instance().webShopOrigin() + QStringLiteral("/no_no/");
    UrlCapture urls;

    screen.showNewUpdateScreen(); // no newer application: only the page
    ASSERT_EQ(urls.urls().size(), 1);
    EXPECT_EQ(urls.urls().first(), QUrl(shop));
    EXPECT_EQ(probe.currentTab(), 0);

    iSupervisor->SetToolUpdateAvailable(true);
    screen.showNewUpdateScreen();
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::SoftwareUpdateAvailableScreen);
    EXPECT_EQ(probe.currentTab(), 3);
    press(mapsMessage(), "pushButtonPrimary"); // "Download"
    // Three openings in all: the page without an offer, the page behind the offer, and the press
    // on "Download".
    EXPECT_EQ(urls.urls().size(), 3);
    EXPECT_EQ(urls.urls().last(), QUrl(shop));
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::SoftwareUpdateAvailableScreen) << "it stays";
    // The preferences are one instance for the whole process, so the language would otherwise
    // carry over to later tests.
    Preferences::instance().setLanguage(QStringLiteral("en_GB"));
}

// ---------------------------------------------------------------------------------------------
// Application states

TEST_F(FullMapActions, AVisibleScreenFollowsTheApplicationState)
{
    // One state change, the situation it meets and the pages that must be showing afterwards.
    struct Case
    {
        const char* what;
        State state;
        bool visible;
        bool preferencesOpen;
        bool checkComplete;
        int message; // -1: none
        int mainPage, mapsPage;
        bool headUnitBar;
    };
    // Main page 2 with maps page 4 is the starting position, so rows expecting that pair require
    // the pages to be left alone. A lost connection over open preferences waits for the end of the
    // device check before it covers them, yet refreshes the head unit's bar in both cases. A full
    // stick shows its message without that refresh.
    const Case cases[] = {
        {"a hidden window ignores it", State::ErrorUsbFull, false, false, true, -1, 2, 4, false},
        {"a corrupt stick", State::ErrorUsbCorrupt, true, false, true, -1, 2, 4, false},
        {"a corrupt configuration", State::ErrorApplicationConfigCorrupt, true, false, true, -1, 2, 4, false},
        {"connection lost", State::ErrorConnectionLost, true, false, true,
         NdsMessageScreen::ConnectionLostScreen, 0, 3, true},
        {"connection lost over the preferences while the stick is checked", State::ErrorConnectionLost, true,
         true, false, -1, 2, 4, true},
        {"connection lost over the preferences after the check", State::ErrorConnectionLost, true, true, true,
         NdsMessageScreen::ConnectionLostScreen, 0, 3, true},
        {"a full stick", State::ErrorUsbFull, true, false, true, NdsMessageScreen::UsbStickFullScreen, 0, 3,
         false},
        {"any other state: the remembered tab", State::PendingUpdates, true, false, true, -1, 0, 1, true},
    };
    withFullMapManager();
    iSupervisor->setProjectedMapSpace(1000, 0);
    NdsMapManagementScreen& screen = makeScreen();
    MapScreenProbe probe(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One screen serves all the rows, so everything a state change may alter is set again
        // here: visibility, tab, preferences flag, both stacks and the message.
        screen.setVisible(c.visible);
        probe.currentTab() = 1;
        probe.preferencesOpen() = c.preferencesOpen;
        iSupervisor->setDeviceCheckComplete(c.checkComplete);
        screen.stackedWidgetMainWindow->setCurrentIndex(2);
        screen.stackedWidgetManageMaps->setCurrentIndex(4);
        mapsMessage()->showMessage(NdsMessageScreen::QuitApplicationScreen);
        // Comes last in the preparation, as showing the window or switching pages could read the
        // space too.
        iSupervisor->clearCalls();

        // The screen reacts within this call; the checks below run without delivering any events.
        iSupervisor->enterState(c.state);

        EXPECT_EQ(mapsMessage()->currentType(),
                  c.message < 0 ? NdsMessageScreen::QuitApplicationScreen : Message(c.message));
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), c.mainPage);
        EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), c.mapsPage);
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), c.headUnitBar ? 1 : 0);
        if (c.message == NdsMessageScreen::ConnectionLostScreen)
            Screenshots::save(&screen, QStringLiteral("connection-lost"));
    }
}

} // namespace
