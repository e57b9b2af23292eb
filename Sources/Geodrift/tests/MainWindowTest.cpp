// The hidden main window with the tray icon: picture and tooltip by state and downloads, the
// menu and its "Open application" entry, the pop-up's creation and clicks, the entries into the
// map management screen, quitting, language changes and the menu's style.
#include "ui/tray/MainWindow.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "state/StewardManager.h"
#include "ui/popup/NdsPopupDialog.h"
#include "ui/screens/NdsMapManagementScreen.h"
#include "ui/tray/MenuProxyStyle.h"

#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "MapScreenProbe.h"
#include "RecordingDesktopPlatform.h"
#include "Screenshots.h"

#include "ui_NdsFooterWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>

namespace {

using State = ApplicationState;

// The pictures are compared by their pixels, not by path, since an icon does not tell which
// resource it came from.
const QString kDefault = QStringLiteral(":/GlobalIcons/ic_win_default.png");
const QString kFinished = QStringLiteral(":/GlobalIcons/ic_win_finished.png");
const QString kAttention = QStringLiteral(":/GlobalIcons/ic_win_attention.png");
const QString kProgress = QStringLiteral(":/GlobalIcons/ic_win_progress.png");

// Renders at one fixed size and pixel format, so that comparing two images compares what is seen.
// Icons themselves have no equality operator.
QImage pictureOf(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Takes the same way through QIcon as the tray's icon, so scaling and conversion affect the
// expected and the actual picture alike.
QImage pictureOf(const QString& path)
{
    return pictureOf(QIcon(path));
}

// Ownership runs in one chain: iParent owns the window and the window owns the supervisor, so
// resetting iParent takes all of them down. The raw pointers below are only views into that chain
// and must not be used after the reset.
class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against missing pictures.
        ASSERT_TRUE(GuiTest::loadBrandResources());
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        iParent = std::make_unique<QMainWindow>();
        iWindow = new MainWindow(iSupervisor, true, iTranslator, iParent.get());
    }

    void TearDown() override
    {
        // The window has to go before the posted deletions are delivered: its destruction may
        // itself leave objects waiting for deleteLater. No event loop runs between tests, so they
        // are flushed by hand here.
        iParent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The language and the default locale belong to the whole process. Without this reset a
        // test after a language test would find Hebrew or German texts.
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    }

    // What MainWindow::onStart makes, without the 500 ms wait.
    void startWindow()
    {
        iWindow->onStart();
        // Looked up after onStart because the icon does not exist earlier; menu() and the helpers
        // built on it depend on this pointer.
        iTray = iWindow->findChild<QSystemTrayIcon*>();
        ASSERT_NE(iTray, nullptr);
    }

    // Asked anew on each use and not cached, since a language change deletes the menu and builds
    // another one.
    QMenu* menu() const { return iTray ? iTray->contextMenu() : nullptr; }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction* action : menu()->actions())
            texts << action->text();
        return texts;
    }

    // The positions follow the menu's order: 0 is "Open application", 1 is "Settings" and 2 is
    // "Quit". Tests use the index because the texts change with the language.
    QAction* menuEntry(int index) const { return menu()->actions().at(index); }

    // Declared first, so it is constructed before the supervisor and destroyed after the other
    // members.
    RecordingDesktopPlatform iPlatform;
    FakeSupervisor* iSupervisor = new FakeSupervisor(); // the window's child
    // A child of the application and not of the window, so it stays alive when iParent is reset.
    QTranslator* iTranslator = new QTranslator(QCoreApplication::instance());
    std::unique_ptr<QMainWindow> iParent;
    MainWindow* iWindow = nullptr;
    QSystemTrayIcon* iTray = nullptr;
};

TEST_F(MainWindowTest, StartsThe500MsTimerThenBuildsScreenAndMenuBeforeStartingTheSupervisor)
{
    // The three flags start with the opposite of what is expected. If the hook were never run,
    // each of the checks on them would fail.
    bool screenAtStart = false;
    bool menuAtStart = false;
    bool trayAtStart = true;
    // Runs within the supervisor's Start and looks at what the window has built by then; looking
    // after the start could not tell the order.
    iSupervisor->setStartHook([&] {
        screenAtStart = iWindow->mapManagementScreen() != nullptr;
        menuAtStart = iWindow->findChild<QMenu*>() != nullptr;
        trayAtStart = iWindow->findChild<QSystemTrayIcon*>() != nullptr;
    });
    LogCapture log;
    iWindow->start();
    // Long enough for a timer without delay to fire, yet well below 500 ms, so a start made too
    // early shows up as a count of 1.
    QTest::qWait(100);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("Start")), 0) << "not before 500 ms";
    // Runs the event loop until the count is reached. The long limit only gives slow machines
    // room; a normal run goes on as soon as the start is seen.
    QTRY_COMPARE_WITH_TIMEOUT(iSupervisor->count(QStringLiteral("Start")), 1, TestSupport::scaledMs(30000));

    EXPECT_TRUE(screenAtStart);
    EXPECT_TRUE(menuAtStart);
    EXPECT_FALSE(trayAtStart) << "the tray icon comes after the supervisor's start";
    QSystemTrayIcon* tray = iWindow->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->contextMenu(), iWindow->findChild<QMenu*>());
    EXPECT_TRUE(log.contains(
        QStringLiteral("MainWindow::onStart"),
        QStringLiteral("Starting (version %1 build on: ").arg(ApplicationConfig::instance().version())));
    // The tray showed the icon at once: the pop-up exists, hidden until a state asks for it.
    ASSERT_NE(iWindow->popup(), nullptr);
    EXPECT_FALSE(iWindow->popup()->isVisible());
    EXPECT_EQ(iWindow->popup()->state(), State::CheckingForChartfixes);
}

// The pop-up is built to the end when it is made, right after the tray icon shows: its native
// window, its content for the state and its place. The state that first shows it (during a
// stick's check) then only shows it.
TEST_F(MainWindowTest, ThePopupIsBuiltToTheEndWhenItIsMadeNotWhenAStateFirstShowsIt)
{
    // Entered before the window starts, so the pop-up has to take its content from the current
    // state at creation and not from a later state change.
    iSupervisor->enterState(State::NoDeviceConnected);
    startWindow();
    NdsPopupDialog* popup = iWindow->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    // A hidden widget normally gets its native window on its first show, so a handle at this point
    // proves that it was created ahead.
    EXPECT_NE(popup->windowHandle(), nullptr) << "no native window yet";
    EXPECT_TRUE(popup->testAttribute(Qt::WA_WState_Polished));
    const auto* content = popup->findChild<QLabel*>(QStringLiteral("labelContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->text().startsWith(QStringLiteral("Connect a USB stick to your computer")))
        << content->text().toStdString();
    // Placed: a tray without a rectangle (offscreen) puts it into the bottom-right corner.
    EXPECT_EQ(popup->geometry().bottomRight(),
              QGuiApplication::primaryScreen()->availableGeometry().bottomRight());

    // Kept to compare after the first show: the same pointer means the native window was reused
    // and not built a second time.
    const QWindow* window = popup->windowHandle();
    iSupervisor->enterState(State::ChartfixesAvailable);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowHandle(), window);
}

TEST_F(MainWindowTest, TrayPictureToolTipAndOpenEntryFollowStateAndDownloads)
{
    startWindow();
    // A precondition for the whole table: if two pictures were alike, a wrong one would pass the
    // comparison. Four pictures make six pairs.
    const QImage images[] = {pictureOf(kDefault), pictureOf(kFinished), pictureOf(kAttention),
                             pictureOf(kProgress)};
    for (int first = 0; first < 4; ++first) {
        for (int second = first + 1; second < 4; ++second)
            ASSERT_NE(images[first], images[second]) << "the four tray pictures must differ";
    }

    const struct
    {
        State state;
        QString picture; // without downloads
        // Null stands for a tooltip of the application's name alone, without a second line.
        const char* toolTip;
        // Decides whether "Open application" can be used; the other two entries stay enabled in
        // each state.
        bool deviceReady;
    } cases[] = {
        {State::NoDeviceConnected, kDefault, "Connect USB stick", false},
        {State::CheckingUsb, kFinished, "Checking data on USB stick", false},
        {State::NoMetaData, kAttention, "Connect USB to your vehicle", false},
        {State::ErrorApplicationConfigCorrupt, kAttention, "Reinstall the application", false},
        {State::ErrorUsbCorrupt, kAttention, "Can't read USB stick", false},
        {State::ErrorConnectionLost, kAttention, "Please check your internet connection", false},
        {State::ErrorUsbFull, kAttention, "Can't write USB stick", false},
        {State::ErrorUsbRemoved, kAttention, "The USB stick was removed while the system was accessing it",
         false},
        {State::CheckingForChartfixes, kFinished, "Checking for map updates", false},
        {State::NoMapsInstalled, kAttention, "No maps installed", true},
        {State::WholechartRequired, kAttention, "Full map update required", true},
        {State::ChartfixesAvailable, kDefault, "Updates available", true},
        {State::PendingUpdates, kDefault, "Updates ready on USB stick", true},
        {State::DeviceIsUpToDate, kDefault, "Your vehicle's navigation system is up to date", true},
        {State::FullMapDownloading, kProgress, "Downloading full map", true},
        {State::FullMapDownloadStopped, kDefault, nullptr, false},
        {State::ToolUpdateAvailable, kDefault, "New version Updates available", true},
    };
    // 17 states with both download flags on and off make 68 combinations.
    for (const auto& c : cases) {
        for (const bool downloading : {false, true}) {
            for (const bool fullMapDownloading : {false, true}) {
                SCOPED_TRACE(testing::Message() << StewardManager::stateName(c.state).toStdString() << " ("
                                                << static_cast<int>(c.state) << ") downloading "
                                                << downloading << " full map " << fullMapDownloading);
                // Both flags are set before the state is entered, so the picture painted for the
                // state change can already take them into account.
                iSupervisor->setDownloading(downloading);
                iSupervisor->SetFullMapDownloading(fullMapDownloading);
                iSupervisor->enterState(c.state);

                // Attention beats progress; progress while either download runs.
                const bool progress = c.picture != kAttention && (downloading || fullMapDownloading);
                // With a package download running, ChartfixesAvailable turns from the default to
                // the progress picture, while NoMapsInstalled keeps attention. FullMapDownloading
                // shows progress even with both flags off, because its own picture is that one.
                EXPECT_EQ(pictureOf(iTray->icon()), pictureOf(progress ? kProgress : c.picture));
                EXPECT_EQ(iTray->toolTip(), c.toolTip
                                                ? QStringLiteral("Geodrift\r\n") + QLatin1String(c.toolTip)
                                                : QStringLiteral("Geodrift"));
                EXPECT_EQ(menuEntry(0)->isEnabled(), c.deviceReady);
                EXPECT_TRUE(menuEntry(1)->isEnabled());
                EXPECT_TRUE(menuEntry(2)->isEnabled());
            }
        }
    }
}

TEST_F(MainWindowTest, ADownloadStatusChangeRepaintsTheTrayIcon)
{
    startWindow();
    iSupervisor->enterState(State::ChartfixesAvailable);
    EXPECT_EQ(pictureOf(iTray->icon()), pictureOf(kDefault));
    // No state change follows, so the new picture can only come from the download status itself.
    // Switching back off must bring back the picture of the state that still holds.
    iSupervisor->setDownloading(true, true);
    EXPECT_EQ(pictureOf(iTray->icon()), pictureOf(kProgress));
    iSupervisor->setDownloading(false, true);
    EXPECT_EQ(pictureOf(iTray->icon()), pictureOf(kDefault));
}

TEST_F(MainWindowTest, TwoClicksToggleThePopupAndOtherActivationsDoNothing)
{
    startWindow();
    NdsPopupDialog* popup = iWindow->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->isVisible());

    // The slot is called directly, since a test cannot click a real tray icon.
    iWindow->onActivatedTrayIcon(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(iPlatform.count(QStringLiteral("SetTopMost"), popup), 1) << "the screen is hidden";
    iWindow->onActivatedTrayIcon(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(popup->isVisible());
    // Run while the pop-up is hidden, so an unwanted show would be seen. The trigger afterwards
    // must open it again, which shows that the ignored activations did not upset the toggle.
    for (const auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                              QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        iWindow->onActivatedTrayIcon(reason);
    EXPECT_FALSE(popup->isVisible());
    iWindow->onActivatedTrayIcon(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(MainWindowTest, PopupStaysHiddenInTheFirstThreeStatesAndShowsInTheOthers)
{
    startWindow();
    NdsPopupDialog* popup = iWindow->popup();
    ASSERT_NE(popup, nullptr);
    // The values 0 to 16 are the 17 states. They run upwards from a hidden pop-up, so 0, 1 and 2
    // are checked before the first state that shows it; the loop does not tell what they do to a
    // pop-up already open.
    for (int value = 0; value <= 16; ++value) {
        const auto state = static_cast<State>(value);
        SCOPED_TRACE(value);
        iSupervisor->enterState(state);
        EXPECT_EQ(popup->state(), state);
        EXPECT_EQ(popup->isVisible(), value > 2);
    }
    // With the screen open the pop-up is shown but not put above the other windows.
    iWindow->mapManagementScreen()->show();
    // The states above have already put the pop-up on top while the screen was hidden. Those calls
    // must go, or the count of 0 below would mean nothing.
    iPlatform.clearCalls();
    iSupervisor->enterState(State::DeviceIsUpToDate);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(iPlatform.count(QStringLiteral("SetTopMost"), popup), 0);
}

TEST_F(MainWindowTest, APopupIsMadeWhenTheTrayComesLateWhateverTheState)
{
    // A stick found at start: the state has left 0 and 11 before the tray shows the icon.
    iPlatform.setSystemTrayAvailable(false);
    // State and missing tray are both set before the start, so the window finds this situation
    // from its first step on.
    iSupervisor->enterState(State::CheckingUsb);
    startWindow();
    EXPECT_EQ(iWindow->popup(), nullptr);
    // Found by its object name, which therefore has to match the name the window gives its timer.
    const QTimer* retry = iWindow->findChild<QTimer*>(QStringLiteral("startMainDialogTimer"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(retry->interval(), 1000);

    // Still no tray: the retry goes on.
    QMetaObject::invokeMethod(iWindow, "onStartMainDialog");
    EXPECT_EQ(iWindow->popup(), nullptr);
    EXPECT_TRUE(retry->isActive());

    iPlatform.setSystemTrayAvailable(true);
    // Changes the state while there is no pop-up to hear of it. The pop-up made next has to ask
    // for the current state, or it would still report CheckingUsb.
    iSupervisor->enterState(State::ErrorUsbCorrupt);
    QMetaObject::invokeMethod(iWindow, "onStartMainDialog");
    ASSERT_NE(iWindow->popup(), nullptr);
    EXPECT_FALSE(iWindow->popup()->isVisible()) << "making the pop-up shows nothing";
    EXPECT_NE(iWindow->popup()->windowHandle(), nullptr) << "built to the end as at start";
    EXPECT_EQ(iWindow->popup()->state(), State::ErrorUsbCorrupt);
    // With the pop-up made, the timer has no more work; left running it would call the slot each
    // second.
    EXPECT_FALSE(retry->isActive());
}

TEST_F(MainWindowTest, TheMenuEntriesOpenTheScreenWithTheirFlags)
{
    startWindow();
    NdsMapManagementScreen* screen = iWindow->mapManagementScreen();
    ASSERT_NE(screen, nullptr);
    // onShowWholechart stands here twice because the state picks the operation: WholechartRequired
    // leads to the updates, a running full-map download to its own screen.
    const struct
    {
        const char* slot;
        State state;
        bool skip;
        // The deferral is set to true before each entry, so only the way to the new-update screen
        // is expected to take it back.
        bool deferredAfter;
        const char* screenOperation;
    } cases[] = {
        {"onContextMenuOpenApp", State::ChartfixesAvailable, true, true, "onChartfixesButtonPressed"},
        {"onContextMenuOpenSettings", State::ChartfixesAvailable, true, true, "onPreferencesButtonPressed"},
        {"onShowWholechart", State::WholechartRequired, true, true, "onChartfixesButtonPressed"},
        {"onShowWholechart", State::FullMapDownloading, true, true, "showMandatoryFullMapDownloadingScreen"},
        {"onShowNewUpdate", State::ToolUpdateAvailable, false, false, "showNewUpdateScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        screen->hide();
        // Starts from the opposite of the expected value, so the check passes only when the slot
        // really sets the flag.
        screen->setSkipSoftwareUpdateQuestion(!c.skip);
        screen->setSoftwareUpdateDeferred(true);
        iSupervisor->enterState(c.state);
        LogCapture log;
        // Returns false when no slot has this name, so a renamed slot fails here and not as a
        // confusing later check.
        ASSERT_TRUE(QMetaObject::invokeMethod(iWindow, c.slot));
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->skipsSoftwareUpdateQuestion(), c.skip);
        EXPECT_EQ(screen->isSoftwareUpdateDeferred(), c.deferredAfter);
        // The log's "Enter." line is the evidence of which operation ran, so those log lines are
        // part of what this test relies on.
        EXPECT_TRUE(
            log.contains(QStringLiteral("NdsMapManagementScreen::%1").arg(QLatin1String(c.screenOperation)),
                         QStringLiteral("Enter.")));
    }
}

TEST_F(MainWindowTest, QuitWhileADownloadRunsAsksTheScreensQuitQuestion)
{
    startWindow();
    NdsMapManagementScreen* screen = iWindow->mapManagementScreen();
    MapScreenProbe probe(*screen);
    for (const auto& [downloading, fullMapDownloading] : {std::pair{true, false}, std::pair{false, true}}) {
        // The question of the first pass leaves the screen open. The second must start from a
        // hidden one, or the check of wasVisible would see the first pass.
        screen->hide();
        iSupervisor->setDownloading(downloading);
        iSupervisor->SetFullMapDownloading(fullMapDownloading);
        menuEntry(2)->trigger();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->stackedWidgetMainWindow->currentIndex(), 2);
        EXPECT_EQ(probe.messageScreen()->currentType(), NdsMessageScreen::QuitApplicationScreen);
        EXPECT_FALSE(probe.wasVisible()) << "the screen was shown only for the question";
        // The icon still being there shows that asking has not yet begun to quit.
        EXPECT_TRUE(iTray->isVisible());
    }
    Screenshots::save(screen, QStringLiteral("quit-question"));
}

TEST_F(MainWindowTest, QuitWithoutDownloadsEndsTheEventLoopWithZero)
{
    startWindow();
    // Turns null when the object is deleted, whereas the fixture's raw pointer would dangle and
    // could not be asked.
    const QPointer<FakeSupervisor> supervisor(iSupervisor);
    // Queued so that the click happens inside the loop started below; asking an event loop to exit
    // before it runs has no effect.
    QTimer::singleShot(0, menuEntry(2), &QAction::trigger);
    // A safety net: a test that never ends its loop fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    const int exitCode = QApplication::exec();

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(supervisor.isNull()) << "the supervisor is stopped and deleted";
    EXPECT_EQ(iWindow->findChild<QSystemTrayIcon*>(), nullptr);
    EXPECT_EQ(iWindow->popup(), nullptr);
}

TEST_F(MainWindowTest, LanguageChangesRebuildTheMenuAndRetranslateTheScreen)
{
    startWindow();
    iSupervisor->enterState(State::DeviceIsUpToDate);
    NdsMapManagementScreen* screen = iWindow->mapManagementScreen();
    MapScreenProbe probe(*screen);
    QTimer* startTimer = iWindow->findChild<QTimer*>(QStringLiteral("startMainDialogTimer"));
    ASSERT_NE(startTimer, nullptr);
    // Stopped before the first change, so that an active timer in the loop can only have been
    // started by the change under test.
    startTimer->stop();

    // English comes first and last: the last step shows that texts and layout direction also
    // return from right-to-left Hebrew. The three middle texts come from different translation
    // contexts, so one missing context is noticed.
    const struct
    {
        const char* locale;
        QStringList menu;
        const char* toolTip;
        const char* manageMaps; // context NdsMapManagementScreen
        const char* navigation; // context NdsFooterWidget
        const char* mapUpdates; // context ZephNdsHeaderWidget
        Qt::LayoutDirection direction;
    } steps[] = {
        {"en_GB",
         {"Open application", "Settings", "Quit"},
         "Your vehicle's navigation system is up to date",
         "Manage maps",
         "Navigation System",
         "Map updates",
         Qt::LeftToRight},
        {"de_DE",
         {"Anwendung öffnen", "Einstellungen", "Beenden"},
         "Das Navigationssystem Ihres Fahrzeugs ist auf dem neuesten Stand",
         "Karten verwalten",
         "Navigationssystem",
         "Kartenaktualisierungen",
         Qt::LeftToRight},
        {"he_IL",
         {"פתיחת היישום", "הגדרות", "יציאה"},
         "מערכת הניווט ברכב שלך מעודכנת",
         "ניהול מפות",
         "מערכת ניווט",
         "עדכוני מפות",
         Qt::RightToLeft},
        {"en_GB",
         {"Open application", "Settings", "Quit"},
         "Your vehicle's navigation system is up to date",
         "Manage maps",
         "Navigation System",
         "Map updates",
         Qt::LeftToRight},
    };
    bool first = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.locale);
        // Taken before the change, since only the old menu's deletion tells a rebuild from a menu
        // whose texts were merely replaced.
        const QPointer<QMenu> oldMenu(menu());
        // As the preferences screen does on Save.
        Preferences::instance().setLanguage(QLatin1String(step.locale));
        emit iSupervisor->localeChanged(QLatin1String(step.locale));
        QCoreApplication::processEvents(); // the language-change events

        EXPECT_TRUE(oldMenu.isNull()) << "the menu is rebuilt";
        EXPECT_EQ(menuTexts(), step.menu);
        // The state does not change between the steps, so the rebuilt menu has to take over the
        // enabled state by itself instead of waiting for the next state change.
        EXPECT_TRUE(menuEntry(0)->isEnabled()) << "a ready device keeps \"Open application\" usable";
        EXPECT_EQ(iTray->toolTip(), QStringLiteral("Geodrift\r\n") + QString::fromUtf8(step.toolTip));
        EXPECT_EQ(screen->pushButtonManageMaps->text(), QString::fromUtf8(step.manageMaps));
        EXPECT_EQ(screen->getFooter()->labelNavigationSystem->text(), QString::fromUtf8(step.navigation));
        EXPECT_EQ(screen->getZephHeader()->pushButtonChartfixes->text(), QString::fromUtf8(step.mapUpdates));
        EXPECT_EQ(screen->pageChartfixes->layoutDirection(), step.direction);
        EXPECT_EQ(screen->getFooter()->widgetDriveSpace->layoutDirection(), step.direction);
        EXPECT_EQ(QLocale().name(), QLatin1String(step.locale));
        // Only the first change schedules the pop-up's creation, 3000 ms later.
        EXPECT_EQ(startTimer->isActive(), first);
        if (first) {
            EXPECT_EQ(startTimer->interval(), 3000);
        }
        // Without this stop the timer started by the first change would still be active in the
        // second pass, where an inactive one is expected.
        startTimer->stop();
        first = false;
    }
}

TEST_F(MainWindowTest, ALanguageWithoutTranslationFallsBackToTheSourceTexts)
{
    startWindow();
    LogCapture log;
    emit iSupervisor->localeChanged(QStringLiteral("de_DE"));
    // German has to be in place first. Only then does the English text after the failed load show
    // that the previous translation was removed as well.
    ASSERT_EQ(menuTexts().first(), QStringLiteral("Anwendung öffnen"));
    emit iSupervisor->localeChanged(QStringLiteral("fr_FR"));
    EXPECT_EQ(menuTexts().first(), QStringLiteral("Open application"));
    EXPECT_FALSE(menuEntry(0)->isEnabled()) << "no device ready, also in the rebuilt menu";
    EXPECT_TRUE(log.contains(QStringLiteral("MainWindow::onLocaleChanged"),
                             QStringLiteral("Not able to load the language file ")));
}

TEST_F(MainWindowTest, RebuildingTheMenuNeverFreesTheApplicationsStyle)
{
    startWindow();
    // Notices the deletion of the style, which a plain pointer could not. The parent is kept too,
    // because a menu style that adopted the application's style would change it before any
    // deletion happened.
    const QPointer<QStyle> applicationStyle(QApplication::style());
    QObject* const styleParent = applicationStyle->parent();
    // Each rebuild drops the previous menu along with its style, so an adopted application style
    // would be freed on the way.
    for (int rebuild = 0; rebuild < 3; ++rebuild)
        iWindow->createTrayMenu();
    iParent.reset(); // the window, its menu and the menu's style go
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Fatal, because the lines after it use the style.
    ASSERT_FALSE(applicationStyle.isNull());
    EXPECT_EQ(QApplication::style(), applicationStyle.data());
    EXPECT_EQ(applicationStyle->parent(), styleParent);
}

// The columns in which a menu entry drawn by the menu style has ink other than its background.
std::pair<int, int> inkColumns(const QString& language)
{
    Preferences::instance().setLanguage(language);
    MenuProxyStyle style;
    QMenu menu;
    QStyleOptionMenuItem option;
    // Takes palette, font metrics and state from a real menu, so the entry is drawn as it would be
    // there.
    option.initFrom(&menu);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Quit");
    option.rect = QRect(0, 0, 240, 28);
    QImage image(240, 28, QImage::Format_ARGB32);
    image.fill(option.palette.color(QPalette::Window));
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(menu.font());
        style.drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    }
    // Sampled from the drawn image near the upper edge in the middle, away from where the text is
    // expected, because the style may paint another background than the fill.
    const QRgb background = image.pixel(120, 2);
    // Starting values for a search of minimum and maximum. An entry without ink returns 240 and
    // -1, which fails the bounds in the test below.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(MenuProxyStyle, TextsAlignRightInRightToLeftLanguagesAndLeftOtherwise)
{
    const auto [ltrLeft, ltrRight] = inkColumns(QStringLiteral("en_GB"));
    const auto [rtlLeft, rtlRight] = inkColumns(QStringLiteral("he_IL"));
    const auto [arLeft, arRight] = inkColumns(QStringLiteral("ar_SA"));
    // This test has no fixture to restore the language, so it does so itself, before the checks.
    Preferences::instance().setLanguage(QStringLiteral("en_GB"));

    // The four pixels of tolerance leave room for the blank edge of the first letter: the ink may
    // begin in columns 30 to 34, and on the other side end in columns 206 to 210.
    EXPECT_GE(ltrLeft, 30);
    EXPECT_LE(ltrLeft, 34) << "left-to-right text starts 30 pixels in";
    EXPECT_LE(rtlRight, 240 - 30);
    EXPECT_GE(rtlRight, 240 - 34) << "right-to-left text ends 30 pixels before the edge";
    EXPECT_EQ(arRight, rtlRight);
    // The two drawings share no column, so the text has really moved to the other side and not
    // just by a few pixels.
    EXPECT_GT(rtlLeft, ltrRight);
    (void)arLeft;
}

TEST_F(MainWindowTest, BrandResourcesAreRegisteredAndUnregisteredByName)
{
    startWindow();
    LogCapture log;
    const QString folder = ApplicationConfig::instance().resourcesFolder();
    // The first name is the brand to unregister, the second the one to register. The first does
    // not exist, which shows that a failed unregistering is logged and does not keep the new
    // resources from being loaded.
    emit iSupervisor->UpdateResources(QStringLiteral("Nowhere"), QStringLiteral("Zeph"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("MainWindow::onUpdateResources"),
        QStringLiteral("failed to unregister resource: %1/Nowhere/applicationresources.rcc").arg(folder)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("MainWindow::onUpdateResources"),
        QStringLiteral("succeded to register resource: %1/Zeph/applicationresources.rcc").arg(folder)));
    EXPECT_FALSE(iWindow->mapManagementScreen()->windowIcon().isNull());
    EXPECT_FALSE(iParent->windowIcon().isNull());
}

TEST_F(MainWindowTest, ASecondStartShowsThePopup)
{
    startWindow();
    ASSERT_NE(iWindow->popup(), nullptr);
    // Queued, so the slot runs only when the events are processed in the next line.
    QMetaObject::invokeMethod(iWindow, "onShowExistingApp", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(iWindow->popup()->isVisible());
}

} // namespace
