// The map management screen's free-space bars (head unit and stick) and its two notification
// banners.
#include "ui/screens/NdsMapManagementScreen.h"

#include "MapScreenFixture.h"
#include "MapScreenProbe.h"
#include "PackageBuilder.h"
#include "Screenshots.h"

#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <functional>
#include <limits>
#include <stdexcept>

namespace {

using MapState = NWholechart::MapInfo::State;

// The suffix on the first factor makes the whole product 64 bits wide. Multiples such as 3 * kGiB
// no longer fit a signed 32-bit integer.
constexpr quint64 kGiB = 1024ULL * 1024 * 1024;

// The value is the minimum plus the used share of the range. One used and three free of kGiB is a
// quarter, so 25 of 0 to 100; equal parts in the range 10 to 20 give 10 + 5 = 15.
TEST(UsedSpaceProgress, IsTheUsedShareOfTheBarsRangeRoundedHalfAwayFromZero)
{
    const struct
    {
        // Free space is passed rather than the total, so the function has to add the two itself,
        // and that sum is where an overflow could arise. A range of one value, 7 to 7, is allowed
        // and gives 7.
        quint64 used, free, minimum, maximum;
        int value;
    } cases[] = {
        {kGiB, 3 * kGiB, 0, 100, 25},
        {1, 2, 0, 100, 33},
        {1, 7, 0, 100, 13}, // 12.5
        {1, 1, 0, 100, 50},
        {0, 5, 0, 100, 0},
        {5, 0, 0, 100, 100},
        {1, 1, 10, 20, 15},
        {1, 3, 7, 7, 7},
        // A sum beyond 64 bits must not wrap to a small total.
        {quint64(1) << 63, quint64(1) << 63, 0, 100, 50},
        {std::numeric_limits<quint64>::max(), 1, 0, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " used, " << c.free << " free");
        EXPECT_EQ(NdsMapManagementScreen::UsedSpaceProgress(c.used, c.free, c.minimum, c.maximum), c.value);
    }
}

// An inverted range and a total of zero are errors the caller has to handle; the bar updates
// tested below log the second one and show 0.
TEST(UsedSpaceProgress, ThrowsForAnInvertedRangeAndForNoSpace)
{
    // The last row is wrong in both ways and expects the range message, which fixes the order of
    // the two checks.
    const struct
    {
        quint64 used, free, minimum, maximum;
        const char* text;
    } cases[] = {
        {1, 1, 5, 4, "Minimum greater than maximum."},
        {0, 0, 0, 100, "Total space is zero."},
        {0, 0, 5, 4, "Minimum greater than maximum."},
    };
    for (const auto& c : cases) {
        try {
            NdsMapManagementScreen::UsedSpaceProgress(c.used, c.free, c.minimum, c.maximum);
            // Reached only if the call returns. The handler takes std::invalid_argument alone, so
            // another exception type escapes it and fails the test as well.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

// Tests of the footer's bars and labels, run against the fixture's fake supervisor, which supplies
// the space figures and counts the calls made to it.
class SpaceBars : public MapScreenFixture
{
protected:
    static QString markup(const char* colour, const char* free, const char* total)
    {
        // The expected text is built independently of freeSpaceText(). The three values go into
        // one arg() call, which replaces the markers in a single pass; chained calls would fill a
        // "%2" that came in with the colour.
        return QStringLiteral("<font color=\"%1\" valign=\"center\">%2</font> free of %3")
            .arg(QLatin1String(colour), QLatin1String(free), QLatin1String(total));
    }
};

// The colour follows the free bytes, not the bar: 1 free and 1023 used rounds to 100 like a full
// head unit, yet stays white.
TEST_F(SpaceBars, TheHeadUnitBarShowsTheProjectionRedWhenNothingIsLeft)
{
    NdsMapManagementScreen& screen = makeScreen();
    const Ui::NdsFooterWidget* footer = screen.getFooter();
    const struct
    {
        const char* what;
        // Both are signed because a projection can drop below zero when pending changes are
        // counted in.
        qint64 free, used;
        int value;
        const char* colour;
        // True where free and used add up to zero. UsedSpaceProgress() throws in that case, and
        // the screen is expected to log its message and set the bar to 0.
        bool logged;
    } cases[] = {
        {"a quarter used", 3 * qint64(kGiB), qint64(kGiB), 25, "#ffffff", false},
        {"one byte left", 1, 1023, 100, "#ffffff", false},
        {"nothing left", 0, 2048, 100, "#ff0000", false},
        // More pending than the head unit holds: shown as nothing left, not as "-2.00 B".
        {"a projection below zero", -2, 2048, 100, "#ff0000", false},
        {"a used projection below zero", 1024, -5, 0, "#ffffff", false},
        {"no space at all", 0, 0, 0, "#ff0000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iSupervisor->setProjectedMapSpace(c.free, c.used);
        // 77 is none of the expected values, so a bar the update failed to touch can't pass by
        // accident.
        footer->NavigationDeviceProgressBar->setValue(77);
        // A new capture for each case keeps the records of an earlier case from satisfying the
        // checks below.
        LogCapture log;
        screen.UpdateNavigationDeviceFreeSpace();
        EXPECT_EQ(footer->NavigationDeviceProgressBar->value(), c.value);
        EXPECT_EQ(footer->NavigationDeviceProgressBar->styleSheet(),
                  QStringLiteral("::chunk{ background: %1; }").arg(QLatin1String(c.colour)));
        // Negative figures are raised to 0 before the total is formed. For -2 free and 2048 used
        // the label reads 0 of 2048; for 1024 free and -5 used it reads 1024 of 1024 and the bar
        // stands at 0.
        const qint64 free = qMax<qint64>(0, c.free);
        const qint64 total = free + qMax<qint64>(0, c.used);
        // This compares with the function that builds the label; its format is checked on its own
        // further down.
        EXPECT_EQ(footer->labelHeadUnitSpace->text(),
                  NdsMapManagementScreen::freeSpaceText(QLatin1String(c.colour), free, total));
        EXPECT_FALSE(footer->labelHeadUnitSpace->text().contains(QLatin1Char('-')));
        EXPECT_EQ(log.contains(QStringLiteral("NdsMapManagementScreen::UpdateNavigationDeviceFreeSpace"),
                               QStringLiteral("UsedSpaceProgress: Total space is zero.")),
                  c.logged);
        // The log keeps the projection as it was delivered, so the case with -2 logs -2 while the
        // label shows 0.
        EXPECT_TRUE(log.contains(QStringLiteral("NdsMapManagementScreen::UpdateNavigationDeviceFreeSpace"),
                                 QStringLiteral("HeadUnit free space: %1").arg(c.free)));
    }
}

// Unlike the head unit's bar, which turns red at nothing left, this one warns early: the limit
// itself is already red.
TEST_F(SpaceBars, TheStickBarTurnsRedAtOneHundredMebibytesFree)
{
    NdsMapManagementScreen& screen = makeScreen();
    const Ui::NdsFooterWidget* footer = screen.getFooter();
    // 100 * 1024 * 1024 bytes.
    const qint64 full = 104'857'600;
    const struct
    {
        const char* what;
        StickStorage storage;
        int value;
        // The colour is what separates the first two cases: one byte more leaves the bar at 75 and
        // the text at 100.00 MB, because both are rounded. The stick that is not ready has 5 of 8
        // parts free, yet its figures must be ignored and shown as 0 of 0.
        const char* colour;
        const char* text;
    } cases[] = {
        {"exactly 100 MiB free",
         {true, true, "/media/stick", full, 4 * full},
         75,
         "#ff0000",
         "100.00 MB</font> free of 400.00 MB"},
        {"one byte more",
         {true, true, "/media/stick", full + 1, 4 * full},
         75,
         "#ffffff",
         "100.00 MB</font> free of 400.00 MB"},
        {"a stick that is not ready",
         {true, false, "/media/stick", 5 * full, 8 * full},
         0,
         "#ff0000",
         "0.00 B</font> free of 0.00 B"},
        {"no checked stick", {}, 0, "#ff0000", "0.00 B</font> free of 0.00 B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iSupervisor->setUsbStorageInfo(c.storage);
        // Again a value that no case expects, so an untouched bar is noticed.
        footer->MemoryDriveProgressBar->setValue(33);
        LogCapture log;
        screen.OnUpdateMemoryDriveFreeSpace();
        EXPECT_EQ(footer->MemoryDriveProgressBar->value(), c.value);
        EXPECT_EQ(footer->MemoryDriveProgressBar->styleSheet(),
                  QStringLiteral("::chunk{ background: %1; }").arg(QLatin1String(c.colour)));
        // The label is checked from both ends: the colour markup at the start and the figures at
        // the end.
        EXPECT_TRUE(footer->labelUSBDriveSpace->text().startsWith(
            QStringLiteral("<font color=\"%1\" valign=\"center\">").arg(QLatin1String(c.colour))));
        EXPECT_TRUE(footer->labelUSBDriveSpace->text().endsWith(QLatin1String(c.text)))
            << footer->labelUSBDriveSpace->text().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace"),
                                 QStringLiteral("device location: %1").arg(c.storage.stickPath)));
        // A bar at 0 appears here in the cases without usable figures. Their total is zero, so the
        // message must be logged for them and for no other case.
        EXPECT_EQ(log.contains(QStringLiteral("NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace"),
                               QStringLiteral("UsedSpaceProgress: Total space is zero.")),
                  c.value == 0);
    }
}

// Until the stick's first reading has answered the footer shows no stick figures at all: neither
// the form's sample figures nor zeros; its answer then shows, an unreadable stick as 0 of 0 in red.
TEST_F(SpaceBars, NoStickFiguresBeforeTheSticksFirstReading)
{
    // The path is known but no reading has come back yet. The pending mark is what tells this from
    // a stick that was read and gave nothing.
    StickStorage pending;
    pending.stickPath = QStringLiteral("/media/stick");
    pending.pending = true;
    iSupervisor->setUsbStorageInfo(pending);
    NdsMapManagementScreen& screen = makeScreen();
    const Ui::NdsFooterWidget* footer = screen.getFooter();
    // Checked before the screen is shown: both labels must already be empty and both bars at 0.
    for (const QLabel* label : {footer->labelHeadUnitSpace, footer->labelUSBDriveSpace})
        EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
    for (const QProgressBar* bar : {footer->NavigationDeviceProgressBar, footer->MemoryDriveProgressBar})
        EXPECT_EQ(bar->value(), 0);

    shownScreen().showScreen();
    // Waiting until the reading has been requested gives the next checks their meaning: the labels
    // are empty because the answer is outstanding, not because nobody has asked yet.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return iSupervisor->count(QStringLiteral("RefreshUsbStorageInfo")) == 1; },
                        TestSupport::scaledMs(30000)));
    EXPECT_TRUE(footer->labelUSBDriveSpace->text().isEmpty())
        << footer->labelUSBDriveSpace->text().toStdString();
    EXPECT_EQ(footer->MemoryDriveProgressBar->value(), 0);
    // The pending stick must not hold back the other half of the footer.
    EXPECT_FALSE(footer->labelHeadUnitSpace->text().isEmpty()) << "the head unit's figures are at hand";
    Screenshots::save(&screen, QStringLiteral("footer-before-the-sticks-first-reading"));

    // From here on a reading is answered. Its result has a path but neither the pending mark nor
    // any figures, which stands for a stick that can't be read.
    iSupervisor->setUsbStorageReading([] {
        StickStorage unreadable;
        unreadable.stickPath = QStringLiteral("/media/stick");
        return unreadable;
    });
    screen.OnUpdateMemoryDriveFreeSpace();
    // The answer may arrive after the call has returned, so the test waits for the label to fill
    // instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([footer] { return !footer->labelUSBDriveSpace->text().isEmpty(); },
                                TestSupport::scaledMs(30000)));
    EXPECT_EQ(footer->labelUSBDriveSpace->text(),
              NdsMapManagementScreen::freeSpaceText(QStringLiteral("#ff0000"), 0, 0));
}

// A download fills the stick: every refresh of the stick's bar asks for a new reading, and the
// footer shows each answer as it comes (not the figure read when the stick was checked).
TEST_F(SpaceBars, TheStickFiguresFollowADownload)
{
    const qint64 total = 128'000'000'000;
    qint64 free = 78'530'000'000;
    iSupervisor->setUsbStorageInfo({true, true, QStringLiteral("/media/stick"), free, total});
    // Each reading takes 70,000,000 bytes off the free space, enough to change the second decimal:
    // 78,530,000,000 bytes are 73.14 units of 1024^3 bytes and 78,460,000,000 are 73.07. A much
    // smaller step could leave the text the same, and the waits below would run out.
    iSupervisor->setUsbStorageReading([&free, total] {
        free -= 70'000'000;
        return StickStorage{true, true, QStringLiteral("/media/stick"), free, total};
    });
    NdsMapManagementScreen& screen = shownScreen();
    screen.showScreen();
    const QLabel* stickText = screen.getFooter()->labelUSBDriveSpace;
    // Reads free when called, so it is true only if the label shows the most recent reading. White
    // is expected because tens of gigabytes remain, far above the stick's red limit.
    const auto shows = [&] {
        return stickText->text() ==
               NdsMapManagementScreen::freeSpaceText(QStringLiteral("#ffffff"), free, total);
    };
    // Showing the screen read the stick once.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return free < 78'530'000'000 && shows(); }, TestSupport::scaledMs(30000)));
    const auto package = PackageBuilder(InstalledPackageWithState::StateFetching).build();
    const struct
    {
        const char* what;
        // Sends one progress report; the step is there for downloads whose reports must differ
        // from one another.
        std::function<void(int)> report;
    } downloads[] = {
        // Far from any count an earlier download reported, 6 MiB apart: each refreshes the bars.
        {"a full map",
         [&screen](int step) {
             // Step 1 reports 3,006,291,456 bytes and step 2 reports 3,012,582,912, so the count
             // keeps growing within the total of 8,000,000,000.
             screen.onDownloadingProgress(QStringLiteral("EU-1"), 3'000'000'000 + step * 6'291'456,
                                          8'000'000'000);
         }},
        {"a package", [this, &package](int) { emit iSupervisor->sendUpdateProgress(package, true); }},
    };
    for (const auto& download : downloads) {
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(testing::Message() << download.what << ", report " << step);
            // Copied before the report goes out, because a refresh that ran at once would
            // otherwise become the starting point and the wait would never see a change.
            const QString before = stickText->text();
            download.report(step);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return stickText->text() != before; }, TestSupport::scaledMs(30000)));
            // A changed text is not enough; it must be the figure of the latest reading.
            EXPECT_TRUE(shows()) << stickText->text().toStdString();
        }
    }
    Screenshots::save(&screen, QStringLiteral("footer-during-a-download"));
}

TEST_F(SpaceBars, OnlyTheFreePartIsColouredAndNothingInItIsTakenForAPlaceholder)
{
    // 1536 bytes are 1.5 * 1024, so 1.50 KB: the units step by 1024 and carry two decimals.
    EXPECT_EQ(NdsMapManagementScreen::freeSpaceText(QStringLiteral("#ff0000"), 1536, 3 * 1024 * 1024),
              markup("#ff0000", "1.50 KB", "3.00 MB"));
    // A colour text with "%2" in it stays as it is.
    EXPECT_EQ(NdsMapManagementScreen::freeSpaceText(QStringLiteral("%2"), 0, 0),
              markup("%2", "0.00 B", "0.00 B"));
}

TEST_F(SpaceBars, AfterAStateChangeTheHeadUnitBarFollowsAtOnceAndTheStickBarAfter100Ms)
{
    NdsMapManagementScreen& screen = shownScreen();
    // Refreshes still waiting from showing the screen would be counted with those of the state
    // change, so they run out first and the call list is cleared after them.
    drainBarRefreshes(); // what showing the screen set off
    iSupervisor->clearCalls();
    QElapsedTimer clock;
    // Started before the state change so that the whole delay is measured.
    clock.start();
    iSupervisor->enterState(ApplicationState::DeviceIsUpToDate);
    // No event loop has run since the state change, so this count shows that the head unit's bar
    // is updated within the call, while the stick's is still to come.
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 1);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return iSupervisor->count(QStringLiteral("GetUsbStorageInfo")) == 1; },
                        TestSupport::scaledMs(30000)));
    // The bound lies a little under 100 because a coarse Qt timer may fire up to 5 percent early.
    // The wait above limits the other side.
    EXPECT_GE(clock.elapsed(), 90);
    Q_UNUSED(screen);
}

// ---------------------------------------------------------------------------------------------
// The notification banners

class Banners : public MapScreenFixture
{};

// Runs each combination of download, waiting package and downloaded full map on each of five
// pages, 3 * 2 * 2 * 5 = 60 cases on one screen.
TEST_F(Banners, ShowWhatIsPendingOnlyOnTheMapTabsAndThePreferencesPage)
{
    FakeFullMapManager& manager = withFullMapManager();
    NdsMapManagementScreen& screen = makeScreen();
    // Gives access to the screen's own transfer list, so a waiting package can be put there
    // without going through the supervisor.
    MapScreenProbe probe(screen);
    // Packages and full maps are downloaded separately and reported by separate flags; either one
    // must count as a download for the banner.
    enum class Download
    {
        None,
        Packages,
        FullMap,
    };
    const struct
    {
        const char* page;
        // Indexes of the outer stack and of the maps stack inside it. Both matter: the full-window
        // message keeps the maps stack on 0, a banner page by itself, and still expects no banner.
        int mainPage, mapsPage;
        bool bannerPage;
    } pages[] = {
        {"map updates", 0, 0, true},          {"add maps", 0, 2, true},
        {"preferences", 1, 1, true},          {"map-area message", 0, 3, false},
        {"full-window message", 2, 0, false},
    };
    for (const Download download : {Download::None, Download::Packages, Download::FullMap}) {
        for (const bool waiting : {false, true}) {
            for (const bool downloaded : {false, true}) {
                for (const auto& page : pages) {
                    SCOPED_TRACE(testing::Message()
                                 << "download " << static_cast<int>(download) << ", waiting " << waiting
                                 << ", downloaded " << downloaded << ", " << page.page);
                    // The screen is reused, so every input is set again in each case; clearing the
                    // list and the maps keeps an earlier case's package or map from counting here.
                    iSupervisor->setDownloading(download == Download::Packages);
                    iSupervisor->SetFullMapDownloading(download == Download::FullMap);
                    probe.packagesToTransfer().clear();
                    if (waiting)
                        probe.packagesToTransfer().append(
                            PackageBuilder(InstalledPackageWithState::StateUpdateFetched).build());
                    manager.setMaps({});
                    if (downloaded)
                        manager.addMap(
                            FakeFullMapManager::map(QStringLiteral("D1"), MapState::MapDownloaded));
                    // The stacks are switched directly, which leaves the tab rules out of this
                    // test.
                    screen.stackedWidgetMainWindow->setCurrentIndex(page.mainPage);
                    screen.stackedWidgetManageMaps->setCurrentIndex(page.mapsPage);

                    screen.ShowNotificationBanner();

                    const bool downloading = download != Download::None;
                    const bool shown = page.bannerPage && (downloading || waiting || downloaded);
                    // isHidden() tells whether the widget itself was hidden. isVisible() would
                    // also be false for as long as its window is not on screen.
                    EXPECT_EQ(!screen.widgetNotificationBannerPlaceholder->isHidden(), shown);
                    EXPECT_EQ(!screen.widgetPreferencesNotificationBannerPlaceholder->isHidden(), shown);
                    if (!shown)
                        continue;
                    // Both banners carry the same content whichever page is in front, so changing
                    // to the preferences never uncovers an old text.
                    for (const Ui::NotificationBanner* banner :
                         {screen.getNotificationBanner(), screen.getPreferencesNotificationBanner()}) {
                        EXPECT_EQ(banner->labelNotificationTitle->text(),
                                  downloading
                                      ? QStringLiteral("Accessing information on the USB stick")
                                      : QStringLiteral(
                                            "Map updates ready to be installed on the navigation system"));
                        EXPECT_EQ(
                            banner->labelNotificationText->text(),
                            downloading
                                ? QStringLiteral("Please do not disconnect your USB stick from the computer")
                                : QStringLiteral("To complete installation of updates, connect your USB "
                                                 "stick to your vehicle and follow the\ninstructions on "
                                                 "the display."));
                        // Only the rule that depends on the state is looked for, which leaves the
                        // rest of the style sheet free to change.
                        EXPECT_TRUE(banner->widgetNotificationBannerBackground->styleSheet().contains(
                            downloading ? QStringLiteral("background-color: rgba(195, 0, 47, 15%);")
                                        : QStringLiteral("background-color: rgba(255, 113, 16, 15%);")));
                        EXPECT_TRUE(banner->frameNotificationIcon->styleSheet().contains(
                            downloading ? QStringLiteral("url(:/MainWindow/notification-downloading.png)")
                                        : QStringLiteral("url(:/MainWindow/notification-pending.png)")));
                    }
                }
            }
        }
    }
}

// The message row's position depends on what is listed before it, so its height has to be set on
// the row found, not on a fixed number.
TEST_F(Banners, StretchTheAddMapsMessageRowWhereverItStands)
{
    // On a full-map-only device a downloaded map comes first: title, map, title, then the message.
    FakeFullMapManager& manager = withFullMapManager();
    manager.setFullMapOnly(true);
    manager.addMap(FakeFullMapManager::map(QStringLiteral("D1"), MapState::MapDownloaded, 1000));
    iSupervisor->setProjectedMapSpace(1'000'000, 0);
    iSupervisor->enterState(ApplicationState::ChartfixesAvailable);
    NdsMapManagementScreen& screen = shownScreen();
    screen.showScreen();
    screen.onAddMapsButtonPressed();
    QTableWidget* table = screen.tableWidgetAddedMaps;
    // These stop the test on failure, since the lines after them read row 3 and its widget.
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_NE(table->cellWidget(3, 0), nullptr);
    ASSERT_EQ(table->cellWidget(3, 0)->objectName(), QStringLiteral("TableViewMessageRow"));
    // Taken before the banner changes, to show below that the full map's row keeps its height
    // while the message row is resized.
    const int fullMapRowHeight = table->rowHeight(1);

    // The download comes first, so the second pass also shows the row growing back from 227 to
    // 301.
    for (const bool downloading : {true, false}) {
        SCOPED_TRACE(downloading ? "downloading" : "idle");
        iSupervisor->setDownloading(downloading);
        screen.ShowNotificationBanner();
        EXPECT_EQ(table->rowHeight(3), downloading ? 227 : 301);
        EXPECT_EQ(table->rowHeight(1), fullMapRowHeight);
    }
}

TEST_F(Banners, FollowTheDownloadStatusAndTheTabs)
{
    NdsMapManagementScreen& screen = shownScreen();
    EXPECT_TRUE(screen.widgetNotificationBannerPlaceholder->isHidden());
    // With the second argument the supervisor also announces the change: nothing calls the screen
    // between this line and the check, so the banner has to follow by itself.
    iSupervisor->setDownloading(true, true);
    EXPECT_FALSE(screen.widgetNotificationBannerPlaceholder->isHidden());
    Screenshots::save(&screen, QStringLiteral("banner-downloading"));

    // A message on the map area hides it; a tab brings it back.
    screen.showMessageScreen(NdsMessageScreen::HeadUnitFullScreen, QString());
    EXPECT_TRUE(screen.widgetNotificationBannerPlaceholder->isHidden());
    // The download is still running, so leaving the message for a tab must bring the banner back
    // without another status change.
    screen.showSelectedMapsTab(1);
    EXPECT_FALSE(screen.widgetNotificationBannerPlaceholder->isHidden());

    // The download ends with nothing waiting, so there is no "ready" banner to take its place.
    iSupervisor->setDownloading(false, true);
    EXPECT_TRUE(screen.widgetNotificationBannerPlaceholder->isHidden());
    // The probe changes the screen's own list, so the package stays after this temporary probe is
    // gone. The screen is not told about it; the next call makes it look again.
    MapScreenProbe(screen).packagesToTransfer().append(
        PackageBuilder(InstalledPackageWithState::StateNewMapFetched).build());
    screen.OnDownloadStatusChanged();
    EXPECT_EQ(screen.getNotificationBanner()->labelNotificationTitle->text(),
              QStringLiteral("Map updates ready to be installed on the navigation system"));
    Screenshots::save(&screen, QStringLiteral("banner-pending"));
}

} // namespace
