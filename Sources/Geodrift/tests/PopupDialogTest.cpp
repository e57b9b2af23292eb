// The tray pop-up: what it shows in each state, what its links and its content area do, its
// fading and hovering, its placement against the panel and its right-to-left layout.
#include "ui/popup/NdsPopupDialog.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/common/DynamicIconFrame.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "PackageBuilder.h"
#include "RecordingDesktopPlatform.h"
#include "Screenshots.h"
#include "UrlCapture.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <iterator>
#include <memory>

namespace {

using State = ApplicationState;
using Edge = IDesktopPlatform::TaskbarEdge;

// The %1 stays in place here and in the tables, because pattern() is compared before a frame
// number goes in. EachState also uses this string to decide which content icons must be animated.
const QString kSpinner = QStringLiteral(":/Popup/ic_spinner_%1.png");
const QString kErrorBig = QStringLiteral(":/Popup/ic_error_big.png");
const QString kConnected = QStringLiteral(":/Popup/ic_connected.png");

// Folds three separate signals into one comparable value, so a table row can state its expected
// click target in one word.
enum class Click
{
    None,
    MainWindow,
    Wholechart,
    NewUpdate,
};

class PopupTest : public testing::Test
{
protected:
    // The language is set before the dialog is built, so its first texts are already the English
    // ones the tables expect.
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with
        // an empty iPopup.
        ASSERT_TRUE(GuiTest::loadBrandResources());
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        iPopup = std::make_unique<NdsPopupDialog>(&iSupervisor, nullptr);
    }

    void TearDown() override
    {
        // The pop-up goes first and the queue is flushed afterwards, so that objects it handed to
        // deleteLater() are really deleted. Without a running event loop they would otherwise
        // linger into the next test.
        iPopup.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A fatal assertion cannot be used in a function that returns a value, so a missing widget is
    // logged by name and null is returned.
    template <typename T = QWidget> T* child(const char* name) const
    {
        T* found = iPopup->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QLabel* label(const char* name) const { return child<QLabel>(name); }
    QPushButton* link(int number) const
    {
        // Any number other than 1 gives the second link.
        return child<QPushButton>(number == 1 ? "pushButtonLink1" : "pushButtonLink2");
    }
    // isVisibleTo() tells whether the widget would show if the pop-up did. Plain isVisible() would
    // be false for each child here, because the placement leaves the pop-up hidden.
    bool shown(const char* name) const { return child(name)->isVisibleTo(iPopup.get()); }

    // The state as the main window hands it over: stored, then refreshed by the placement.
    void refresh(State state)
    {
        // The supervisor holds the new state before the dialog is told of it, so both agree by the
        // time the placement refreshes the contents. The pop-up is hidden afterwards, so tests of
        // fading or mouse input call show() after this.
        iSupervisor.enterState(state);
        iPopup->setState(state);
        iPopup->placeNearTrayIcon(kTrayIcon);
    }

    // Unlike child(), this reports no failure for null: a timer that has not been made yet is a
    // valid answer, as the fading test expects of fadeTimer.
    QTimer* timer(const char* name) const { return iPopup->findChild<QTimer*>(QLatin1String(name)); }

    // The signal the content area's click gives, None when it gives none.
    Click clickTarget()
    {
        // The spies live just for this call, so they count what this one emission causes and
        // nothing from earlier rows.
        QSignalSpy main(iPopup.get(), &NdsPopupDialog::showMainWindow);
        QSignalSpy wholechart(iPopup.get(), &NdsPopupDialog::showWholechart);
        QSignalSpy newUpdate(iPopup.get(), &NdsPopupDialog::showNewUpdateWindow);
        // Emitting the signal directly skips the mouse handling. This checks what the click is
        // wired to, while the release tests check when a click counts.
        emit iPopup->hoverAreaClicked();
        // The checks below return the first match, so a second target would go unnoticed without
        // this expectation.
        EXPECT_LE(main.count() + wholechart.count() + newUpdate.count(), 1) << "one target at most";
        if (main.count())
            return Click::MainWindow;
        if (wholechart.count())
            return Click::Wholechart;
        if (newUpdate.count())
            return Click::NewUpdate;
        return Click::None;
    }

    // Good enough where the position does not matter. The placement test passes rectangles of its
    // own, worked out from the real screen.
    const QRect kTrayIcon{700, 574, 24, 24};
    RecordingDesktopPlatform iPlatform;
    FakeSupervisor iSupervisor;
    // Declared last and therefore destroyed first, so the supervisor whose address it was given
    // outlives it.
    std::unique_ptr<NdsPopupDialog> iPopup;
};

// ---------------------------------------------------------------------------------------------
// What each state shows

struct LinkShown
{
    const char* text; // null: hidden
    // Compared with the button's LinkId property when text is set. In an empty {} it is 0 and is
    // not looked at, since a hidden link must have no id.
    int id;
};

// A null pointer means the widget is hidden, while an empty string means it is shown without text.
// The ToolUpdateAvailable row relies on the difference: its text is "", so labelContent must be
// visible and empty.
struct StateCase
{
    State state;
    // The unfilled pattern, not a file name: in the CheckingUsb row it still contains %1.
    const char* statusIcon;
    const char* statusText;
    const char* contentIcon; // null: hidden
    const char* title;       // null: hidden
    bool bigNumber;
    const char* text; // null: hidden
    LinkShown link1;
    LinkShown link2;
    Click click;
};

// Keeps its %1 because the product name comes from the configuration at run time. The comparison
// in EachState fills it in.
const char* const kNoDevice =
    "Connect a USB stick to your computer to use the %1. It must contain the update "
    "information from your vehicle.";

// With the fake's defaults: the device check is complete, no full-map manager (so a new version is
// not mandatory), no packages. One state a row.
// clang-format off
const StateCase kStates[] = {
    {State::NoDeviceConnected, ":/Popup/ic_notconnected.png", "Not connected", ":/Popup/ic_connect_usb.png",
     nullptr, false, kNoDevice,
     {}, {}, Click::None},
    {State::CheckingUsb, ":/Popup/ic_spinner_1414/ic_spinner_%1.png", "Connected", nullptr,
     nullptr, false, "Checking your USB stick. Please wait. Please do not disconnect your USB stick.",
     {}, {}, Click::None},
    {State::NoMetaData, ":/Popup/ic_connected.png", "Not ready", ":/Popup/ic_connect_headunit.png",
     nullptr, false, "Connect your USB stick to your vehicle to load update information.",
     {"See help", 1}, {}, Click::None},
    {State::ErrorApplicationConfigCorrupt, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_error_big.png",
     nullptr, false, "Something is wrong with the configuration file on your computer. REINSTALL TOOL?",
     {"See help", 1}, {}, Click::None},
    {State::ErrorUsbCorrupt, ":/Popup/ic_device_notification.png", "Error", ":/Popup/ic_error_big.png",
     nullptr, false, "Something has gone wrong. Please connect the USB stick to your vehicle again.",
     {"See help", 1}, {}, Click::None},
    {State::ErrorConnectionLost, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_error_big.png",
     nullptr, false, "We cannot check for updates without an internet connection. Please check if your "
                     "computer is connected to the internet.",
     {"Retry", 6}, {}, Click::None},
    {State::ErrorUsbFull, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_error_big.png",
     nullptr, false, "Not enough space available on the USB stick. Create some free space to continue using "
                     "this application.",
     {"Dismiss", 6}, {}, Click::None},
    {State::ErrorUsbRemoved, ":/Popup/ic_device_notification.png", "Error", ":/Popup/ic_error_big.png",
     nullptr, false, "The USB stick has been removed while the system was still accessing it. This may have "
                     "resulted in corrupted data.",
     {"See help", 1}, {"I understand", 7}, Click::None},
    {State::CheckingForChartfixes, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_spinner_%1.png",
     nullptr, false, "Checking for available map updates. Please do not disconnect your USB stick.",
     {}, {}, Click::None},
    {State::NoMapsInstalled, ":/Popup/ic_connected.png", "Connected", nullptr,
     "No maps installed", false, "There are no maps installed on your vehicle's navigation system. Click on "
                                 "the link below to get maps.",
     {"Manage maps", 2}, {}, Click::None},
    {State::WholechartRequired, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_full_update_required.png",
     "Full map update required", false, nullptr,
     {"Update full map", 5}, {}, Click::Wholechart},
    {State::ChartfixesAvailable, ":/Popup/ic_connected.png", "Connected", nullptr,
     "Updates available:", true, nullptr,
     {"Manage maps", 2}, {}, Click::MainWindow},
    {State::PendingUpdates, ":/Popup/ic_connected.png", "Connected", nullptr,
     "Updates ready", false, "This USB stick already contains map updates. Please connect it to your vehicle "
                             "to transfer the map updates to your navigation system.",
     {"Manage maps", 2}, {}, Click::None},
    {State::DeviceIsUpToDate, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_up_to_date.png",
     "Your navigation system is up to date", false, nullptr,
     {"Manage maps", 2}, {}, Click::Wholechart},
    {State::FullMapDownloading, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_spinner_%1.png",
     "Full map download in progress", false, nullptr,
     {"Manage maps", 2}, {}, Click::Wholechart},
    {State::FullMapDownloadStopped, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_spinner_%1.png",
     "Full map download in progress", false, nullptr,
     {"Manage maps", 2}, {}, Click::Wholechart},
    {State::ToolUpdateAvailable, ":/Popup/ic_connected.png", "Connected", ":/Popup/ic_error_big.png",
     "Get the latest Version of the Geodrift Application", false, "",
     {"Tool Update", 8}, {"Manage maps", 2}, Click::NewUpdate},
};
// clang-format on

// A timer's time is up (its signal is private).
void fire(QTimer* timer)
{
    // Calling the signal by name runs the connected slots at once, with no waiting. The timer
    // itself does not notice: a single-shot timer fired this way stays active unless a slot stops
    // it. The assertion fails if the call cannot be made, but it leaves just this helper, not the
    // calling test.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

// The presence of a timer below the frame is taken as the sign of an animation, whether or not it
// is running. A caller that cares about movement must also ask isActive().
bool animated(const DynamicIconFrame* frame)
{
    return frame->findChild<QTimer*>() != nullptr;
}

// "<number>-<state>" (the log has no name for the last two states).
QString screenshotName(State state)
{
    QString name = StewardManager::stateName(state);
    if (state == State::FullMapDownloadStopped)
        name = QStringLiteral("FullMapDownloadStopped");
    else if (state == State::ToolUpdateAvailable)
        name = QStringLiteral("ToolUpdateAvailable");
    // The number is padded to two digits, so state 3 gives "03-" and the pictures sort in state
    // order.
    return QStringLiteral("%1-%2").arg(static_cast<int>(state), 2, 10, QLatin1Char('0')).arg(name);
}

// The rows run in turn on one and the same pop-up, so each also checks that nothing of the
// previous state is left: a text, a link id, a click target or a running spinner.
TEST_F(PopupTest, EachStateShowsItsStatusLineContentLinksAndClickTarget)
{
    // The loop would pass just as well with a row missing, so the size of the table is pinned
    // here.
    ASSERT_EQ(std::size(kStates), 17u);
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(StewardManager::stateName(c.state).toStdString() + " (" +
                     std::to_string(static_cast<int>(c.state)) + ")");
        refresh(c.state);
        EXPECT_FALSE(iPopup->isVisible()) << "placing leaves it hidden";

        const auto* statusIcon = child<DynamicIconFrame>("frameStatusIcon");
        EXPECT_EQ(statusIcon->pattern(), QLatin1String(c.statusIcon));
        // CheckingUsb is the one row whose status icon is a spinner. Any other row must have no
        // timer there, even right after that state.
        EXPECT_EQ(animated(statusIcon), c.state == State::CheckingUsb);
        EXPECT_EQ(label("labelStatusTitle")->text(), QStringLiteral("USB stick"));
        EXPECT_EQ(label("labelStatus")->text(), QLatin1String(c.statusText));

        const auto* contentIcon = child<DynamicIconFrame>("frameContentIcon");
        EXPECT_EQ(contentIcon->isVisibleTo(iPopup.get()), c.contentIcon != nullptr);
        if (c.contentIcon) {
            EXPECT_EQ(contentIcon->pattern(), QLatin1String(c.contentIcon));
            // A content icon is expected to move exactly when its pattern is the spinner's.
            // NoMapsInstalled has none, while CheckingForChartfixes must have a timer.
            EXPECT_EQ(animated(contentIcon), QLatin1String(c.contentIcon) == kSpinner);
        } else {
            // A frame that showed a spinner in an earlier row may keep its timer, so a stopped one
            // is accepted too. The first half of the condition also guards the second, which would
            // otherwise use a null timer.
            EXPECT_TRUE(!animated(contentIcon) || !contentIcon->findChild<QTimer*>()->isActive())
                << "a hidden spinner stands still";
        }

        EXPECT_EQ(shown("labelTitle"), c.title != nullptr);
        // The text of a hidden label is not checked, as it may still be that of an earlier state.
        if (c.title) {
            EXPECT_EQ(label("labelTitle")->text(), QLatin1String(c.title));
        }
        EXPECT_EQ(shown("labelBigNumber"), c.bigNumber);
        EXPECT_EQ(shown("labelContent"), c.text != nullptr);
        if (c.text) {
            // Among the content texts just kNoDevice contains %1, so the replacement leaves the
            // other rows as they are written.
            EXPECT_EQ(label("labelContent")->text(),
                      QString::fromLatin1(c.text).replace(QLatin1String("%1"),
                                                          ApplicationConfig::instance().productName()));
        }

        // Both buttons are checked in each row, shown or not. ErrorUsbRemoved expects ids 1 and 7,
        // while CheckingUsb after NoDeviceConnected expects two hidden buttons without ids.
        for (int number : {1, 2}) {
            SCOPED_TRACE(number);
            const LinkShown& expected = number == 1 ? c.link1 : c.link2;
            QPushButton* button = link(number);
            EXPECT_EQ(button->isVisibleTo(iPopup.get()), expected.text != nullptr);
            EXPECT_EQ(shown(number == 1 ? "frameLinkIcon1" : "frameLinkIcon2"), expected.text != nullptr)
                << "the chevron goes with its link";
            if (expected.text) {
                EXPECT_EQ(button->text(), QLatin1String(expected.text));
                EXPECT_EQ(button->property("LinkId"), QVariant(expected.id));
            } else {
                // Qt removes a dynamic property when it is set to an invalid value, so an id from
                // an earlier row has to be cleared this way and not merely set to 0.
                EXPECT_FALSE(button->property("LinkId").isValid()) << "a hidden link has no id";
            }
        }

        EXPECT_EQ(clickTarget(), c.click);
        // The style sheet is read as text, because the hover look would need a real pointer. The
        // two checks below are opposites: the grey must appear with a click target, and
        // "transparent" must appear without one.
        const QString hover = child("frameHoverArea")->styleSheet();
        EXPECT_TRUE(hover.startsWith(QStringLiteral("QFrame#frameHoverArea:hover")));
        EXPECT_EQ(hover.contains(QStringLiteral("#f2f2f2")), c.click != Click::None) << hover.toStdString();
        EXPECT_EQ(hover.contains(QStringLiteral("transparent")), c.click == Click::None);

        EXPECT_FALSE(Screenshots::save(iPopup.get(), screenshotName(c.state)).isEmpty());
        // The next row starts again from a hidden pop-up, whatever taking the picture did to it.
        iPopup->hide();
    }
}

TEST_F(PopupTest, TheFormKeepsItsWidthAndItsFonts)
{
    refresh(State::ChartfixesAvailable);
    EXPECT_EQ(iPopup->objectName(), QStringLiteral("NdsPopupDialog"));
    EXPECT_TRUE(iPopup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_LE(iPopup->width(), 242) << "240 and the layout's one-pixel sides";
    const struct
    {
        const char* name;
        const char* family;
        int pixelSize;
        bool bold;
    } fonts[] = {
        {"labelStatusTitle", "Montserrat SemiBold", 13, true},
        {"labelTitle", "Montserrat SemiBold", 13, true},
        {"labelBigNumber", "Montserrat SemiBold", 50, true},
        {"pushButtonLink1", "Arial", 12, true},
        {"pushButtonLink2", "Arial", 12, true},
        {"labelContent", "Arial", 12, false},
        {"labelStatus", "Arial", 12, false},
    };
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        // QFont gives back the family that was asked for, not the one the system found, so this
        // holds on machines without Montserrat too.
        const QFont set = child(font.name)->font();
        EXPECT_EQ(set.family(), QLatin1String(font.family));
        EXPECT_EQ(set.pixelSize(), font.pixelSize);
        EXPECT_EQ(set.bold(), font.bold);
    }
}

TEST_F(PopupTest, TheLargeNumberCountsOfferedUpdatesOrAvailableFullMaps)
{
    using P = InstalledPackageWithState;
    // Kept in a variable because the same package goes both into the list and to the supervisor as
    // the one that is not navigation.
    const auto notNavigation = PackageBuilder(P::StateUpdateAvailable).name("Traffic").build();
    // Three of these seven count: Bavaria and Hesse, which have an update on offer, and Saxony, an
    // installed map whose update is being fetched. The map not yet installed, the one already up
    // to date, the all-regions package and the one that is not navigation are left out.
    iSupervisor.setPackages({
        PackageBuilder(P::StateUpdateAvailable).name("Bavaria").build(),
        PackageBuilder(P::StateUpdateAvailable).name("Hesse").region(2).build(),
        PackageBuilder(P::StateFetching).name("Saxony").region(3).build(),   // an installed map's update
        PackageBuilder(P::StateFetching).installed(false).region(4).build(), // a new map: not counted
        PackageBuilder(P::StateInstalled).region(5).build(),
        PackageBuilder(P::StateUpdateAvailable).allRegions().build(),
        notNavigation,
    });
    // Set before the refresh, because that is when the number is worked out.
    iSupervisor.setNotNavigation(notNavigation);
    refresh(State::ChartfixesAvailable);
    EXPECT_EQ(label("labelBigNumber")->text(), QStringLiteral("3"));
    EXPECT_EQ(label("labelBigNumber")->textFormat(), Qt::PlainText);

    // A manager that is not limited to full maps leaves the count to the packages.
    auto manager = std::make_shared<FakeFullMapManager>();
    // Two maps are available and one is downloading, so a count taken from the maps would be 2 and
    // can be told from the packages' 3.
    manager->addMap(FakeFullMapManager::map(QStringLiteral("A"), NWholechart::MapInfo::MapAvailable));
    manager->addMap(FakeFullMapManager::map(QStringLiteral("B"), NWholechart::MapInfo::MapAvailable));
    manager->addMap(FakeFullMapManager::map(QStringLiteral("C"), NWholechart::MapInfo::MapDownloading));
    iSupervisor.setFullMapManager(manager);
    refresh(State::ChartfixesAvailable);
    EXPECT_EQ(label("labelBigNumber")->text(), QStringLiteral("3"));

    // The supervisor shares this manager, so changing it here is enough. After the refresh A and B
    // count and C, which is downloading, does not.
    manager->setFullMapOnly(true);
    refresh(State::ChartfixesAvailable);
    EXPECT_EQ(label("labelBigNumber")->text(), QStringLiteral("2"));
}

TEST_F(PopupTest, AFullStickOffersRetryUntilTheDeviceCheckIsCompleteThenDismiss)
{
    // Both captions are tried on the same pop-up, so the second round also shows that the text is
    // chosen anew at each refresh.
    for (const auto& [complete, text] : {std::pair{false, "Retry"}, std::pair{true, "Dismiss"}}) {
        iSupervisor.setDeviceCheckComplete(complete);
        refresh(State::ErrorUsbFull);
        EXPECT_EQ(link(1)->text(), QLatin1String(text));
        // The id is 6 under either caption. What the click then does depends on the device check
        // and the state, as the rows for id 6 in kLinks show.
        EXPECT_EQ(link(1)->property("LinkId"), QVariant(6));
    }
}

TEST_F(PopupTest, AMandatoryNewVersionLeavesOneLink)
{
    auto manager = std::make_shared<FakeFullMapManager>();
    iSupervisor.setFullMapManager(manager);
    // The optional case comes first, so the second link is known to be there, with its id, before
    // the mandatory flag has to take both away.
    refresh(State::ToolUpdateAvailable);
    EXPECT_TRUE(link(2)->isVisibleTo(iPopup.get()));
    manager->setApplicationUpdateMandatory(true);
    refresh(State::ToolUpdateAvailable);
    EXPECT_TRUE(link(1)->isVisibleTo(iPopup.get()));
    EXPECT_EQ(link(1)->text(), QStringLiteral("Tool Update"));
    EXPECT_FALSE(link(2)->isVisibleTo(iPopup.get()));
    EXPECT_FALSE(link(2)->property("LinkId").isValid());
}

// Refreshing twice must not connect twice: one click, one signal.
TEST_F(PopupTest, RefreshesReplaceTheConnectionsInsteadOfAddingToThem)
{
    refresh(State::ChartfixesAvailable);
    refresh(State::ChartfixesAvailable);
    QSignalSpy main(iPopup.get(), &NdsPopupDialog::showMainWindow);
    emit iPopup->hoverAreaClicked();
    // In this state the content area and the first link both lead to the main window, so two
    // clicks give 2. Connections doubled by the second refresh would give more.
    link(1)->click();
    EXPECT_EQ(main.count(), 2);

    // A state without a click target drops the old one.
    refresh(State::PendingUpdates);
    // The spy still holds the two signals from above, so it is emptied before the next count.
    main.clear();
    emit iPopup->hoverAreaClicked();
    EXPECT_EQ(main.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// The links

struct LinkCase
{
    // The leading number is the link's id, not its position; the position is in the link field.
    const char* name;
    State state;
    // The button pressed: 1 for the first, 2 for the second. Id 2, for example, is on the first
    // button in ChartfixesAvailable and on the second in ToolUpdateAvailable.
    int link;
    bool deviceCheckComplete;
    bool fullMapDownloading;
    const char* signal;   // "showMainWindow", "showWholechart", "showNewUpdateWindow" or null
    // Compared in order with the recorded calls that are named in kRequests; other calls are
    // ignored.
    QStringList requests; // the supervisor's operations that changed something
    const char* url;      // the page opened, after the web shop's origin, or null
    // Differs from the starting state in one row, where the retry on a full stick resumes the
    // full-map download.
    State stateAfter;
};

// clang-format off
const LinkCase kLinks[] = {
    {"1 opens the support page", State::NoMetaData, 1, true, false,
     nullptr, {}, "/en_gb/support.html#geodrift", State::NoMetaData},
    {"2 opens the application", State::ChartfixesAvailable, 1, true, false,
     "showMainWindow", {}, nullptr, State::ChartfixesAvailable},
    {"2 opens the full-map page while a full map downloads", State::FullMapDownloading, 1, true, true,
     "showWholechart", {}, nullptr, State::FullMapDownloading},
    {"2 opens the application when the full-map download stopped", State::FullMapDownloadStopped, 1, true, true,
     "showMainWindow", {}, nullptr, State::FullMapDownloadStopped},
    {"2 as the second link of a new version", State::ToolUpdateAvailable, 2, true, false,
     "showMainWindow", {}, nullptr, State::ToolUpdateAvailable},
    {"5 opens the full-map page", State::WholechartRequired, 1, true, false,
     "showWholechart", {}, nullptr, State::WholechartRequired},
    {"6 before the device check is complete checks again", State::ErrorConnectionLost, 1, false, false,
     nullptr, {QStringLiteral("onUserRetryDeviceChecking")}, nullptr, State::ErrorConnectionLost},
    {"6 retries the failed step", State::ErrorConnectionLost, 1, true, false,
     "showMainWindow", {QStringLiteral("onUserRetry")}, nullptr, State::ErrorConnectionLost},
    {"6 on a full stick while a full map downloads resumes it", State::ErrorUsbFull, 1, true, true,
     "showMainWindow", {QStringLiteral("SetFullMapDownloading")}, nullptr, State::FullMapDownloading},
    {"6 on a full stick before the device check is complete", State::ErrorUsbFull, 1, false, true,
     nullptr, {QStringLiteral("onUserRetryDeviceChecking")}, nullptr, State::ErrorUsbFull},
    {"7 goes back to idle", State::ErrorUsbRemoved, 2, true, false,
     nullptr, {QStringLiteral("onUserSetIdle")}, nullptr, State::ErrorUsbRemoved},
    {"8 opens the new-version page", State::ToolUpdateAvailable, 1, true, false,
     "showNewUpdateWindow", {}, nullptr, State::ToolUpdateAvailable},
};
// clang-format on

const QStringList kRequests = {
    QStringLiteral("onUserRetryDeviceChecking"),
    QStringLiteral("onUserRetry"),
    QStringLiteral("onUserSetIdle"),
    QStringLiteral("SetFullMapDownloading"),
    QStringLiteral("onUserDismiss"),
};

// The rows share one pop-up and one supervisor, so each sets both flags itself instead of relying
// on what the row before left behind.
TEST_F(PopupTest, EachLinkDoesWhatItsIdSays)
{
    UrlCapture urls;
    for (const LinkCase& c : kLinks) {
        SCOPED_TRACE(c.name);
        iSupervisor.setDeviceCheckComplete(c.deviceCheckComplete);
        // This call is itself one of kRequests. It has to come before clearCalls(), or it would be
        // taken for something the click did.
        iSupervisor.SetFullMapDownloading(c.fullMapDownloading);
        refresh(c.state);
        // Cleared after the refresh and right before the click, so that what is recorded from here
        // on comes from the link.
        iSupervisor.clearCalls();
        urls.clear();
        QSignalSpy main(iPopup.get(), &NdsPopupDialog::showMainWindow);
        QSignalSpy wholechart(iPopup.get(), &NdsPopupDialog::showWholechart);
        QSignalSpy newUpdate(iPopup.get(), &NdsPopupDialog::showNewUpdateWindow);

        link(c.link)->click();

        QStringList signalsSent;
        // Each emission adds its signal's name once, so a signal sent twice fails the comparison
        // as surely as a wrong one. The names come in the order of this list, not in the order of
        // sending.
        for (const auto& [spy, name] :
             {std::pair{&main, "showMainWindow"}, std::pair{&wholechart, "showWholechart"},
              std::pair{&newUpdate, "showNewUpdateWindow"}})
            for (int i = 0; i < spy->count(); ++i)
                signalsSent << QLatin1String(name);
        EXPECT_EQ(signalsSent, c.signal ? QStringList{QLatin1String(c.signal)} : QStringList());

        QStringList requests;
        // Leaves just the operations that change something. onUserDismiss is on the list though no
        // row expects it, so a link that called it would fail.
        for (const QString& call : iSupervisor.callNames())
            if (kRequests.contains(call))
                requests << call;
        EXPECT_EQ(requests, c.requests);

        EXPECT_EQ(urls.urls().size(), c.url ? 1 : 0);
        // The size is checked above without stopping the test, so an empty list must be ruled out
        // again before first() is called.
        if (c.url && !urls.urls().isEmpty()) {
            EXPECT_EQ(urls.urls().first().toString(),
                      ApplicationConfig::instance().webShopOrigin() + QLatin1String(c.url));
        }
        EXPECT_EQ(iSupervisor.GetState(), c.stateAfter);
    }
}

// Follows one row of kLinks further: the click opens the main window at once, and the full-map
// page comes later from a timer.
TEST_F(PopupTest, ARetriedFullMapDownloadOpensItsPageTenSecondsLater)
{
    iSupervisor.SetFullMapDownloading(true);
    refresh(State::ErrorUsbFull);
    // The setup above made the same call with true, which would bring the count below to 2.
    iSupervisor.clearCalls();
    link(1)->click();
    int resumed = 0;
    // The argument is compared as well, so a call that switched the download off would not pass
    // for a resumed one.
    for (const FakeSupervisor::Call& call : iSupervisor.calls())
        if (call.name == QLatin1String("SetFullMapDownloading") && call.args == QVariantList{true})
            ++resumed;
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(iSupervisor.GetState(), State::FullMapDownloading);

    QTimer* resume = timer("resumeFullMapTimer");
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->isActive());
    EXPECT_TRUE(resume->isSingleShot());
    EXPECT_EQ(resume->interval(), 10000);
    // Created after the click, so it counts just what the timer sends.
    QSignalSpy wholechart(iPopup.get(), &NdsPopupDialog::showWholechart);
    fire(resume);
    EXPECT_EQ(wholechart.count(), 1);
}

TEST_F(PopupTest, ALinkWithoutAnIdOrWithAnUnknownOneDoesNothing)
{
    refresh(State::ChartfixesAvailable);
    UrlCapture urls;
    QSignalSpy main(iPopup.get(), &NdsPopupDialog::showMainWindow);
    QSignalSpy wholechart(iPopup.get(), &NdsPopupDialog::showWholechart);
    QSignalSpy newUpdate(iPopup.get(), &NdsPopupDialog::showNewUpdateWindow);
    iSupervisor.clearCalls();
    // Ids 1, 2, 5, 6, 7 and 8 have a meaning in kLinks. Tried here are no id, the gaps 3 and 4,
    // and values outside the range on both sides.
    for (const QVariant& id :
         {QVariant(), QVariant(0), QVariant(3), QVariant(4), QVariant(9), QVariant(-1)}) {
        // The button was set up with id 2, which opens the main window. That nothing happens now
        // shows that the id is read at the click, not fixed when the link was connected. No
        // refresh may follow, as it would set the id again.
        link(1)->setProperty("LinkId", id);
        link(1)->click();
    }
    // Checked once after the loop, so the sum covers the six clicks together.
    EXPECT_EQ(main.count() + wholechart.count() + newUpdate.count(), 0);
    EXPECT_TRUE(urls.urls().isEmpty());
    for (const QString& call : iSupervisor.callNames())
        EXPECT_FALSE(kRequests.contains(call)) << call.toStdString();
}

TEST_F(PopupTest, OnlyALeftReleaseInsideTheContentAreaCounts)
{
    // This state has a click target, so the content area is live and a missing signal cannot be
    // put down to the state.
    refresh(State::ChartfixesAvailable);
    iPopup->show();
    // Lets the layout settle first, because the positions below are taken from the widgets'
    // geometry.
    QCoreApplication::processEvents();
    QSignalSpy clicked(iPopup.get(), &NdsPopupDialog::hoverAreaClicked);
    QWidget* area = child("frameHoverArea");
    // The events go to the pop-up and not to the child, so both points are converted to its
    // coordinates.
    const QPoint inside = area->mapTo(iPopup.get(), area->rect().center());
    const QPoint statusLine = label("labelStatus")->mapTo(iPopup.get(), QPoint(1, 1));

    // The first two releases each break one condition, first the button and then the place. The
    // third meets both and must count once. No press comes before them, so the release alone
    // decides.
    QTest::mouseRelease(iPopup.get(), Qt::RightButton, {}, inside);
    QTest::mouseRelease(iPopup.get(), Qt::LeftButton, {}, statusLine);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseRelease(iPopup.get(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicked.count(), 1);
}

// The window system's screen place of a release may differ from where the program believes the
// pop-up stands (a framing window manager): what counts is where the release lands in the pop-up.
TEST_F(PopupTest, AReleaseCountsByWhereItLandsInThePopupNotByItsScreenPlace)
{
    refresh(State::ChartfixesAvailable);
    iPopup->show();
    QCoreApplication::processEvents();
    QWidget* area = child("frameHoverArea");
    const QPoint inside = area->mapTo(iPopup.get(), area->rect().center());
    const QPoint statusLine = label("labelStatus")->mapTo(iPopup.get(), QPoint(1, 1));
    // Any offset large enough to leave the pop-up would do; it keeps the local and the screen
    // position from agreeing.
    const QPoint shift(1038, 440); // the pop-up's place on the screen, unknown to the program
    struct Case
    {
        const char* name;
        QPoint local;
        QPoint screen;
        int clicks;
    };
    // The cases are mirror images. A check by screen position would give 0 and 1 clicks here,
    // while a check by local position gives the expected 1 and 0.
    const Case cases[] = {
        {"in the area, shown elsewhere", inside, iPopup->mapToGlobal(inside) + shift, 1},
        {"outside, on the screen where the area is believed", statusLine, iPopup->mapToGlobal(inside), 0},
    };
    for (const Case& c : cases) {
        QSignalSpy clicked(iPopup.get(), &NdsPopupDialog::hoverAreaClicked);
        // Built by hand because QTest::mouseRelease() works out the screen position itself and
        // could not make the two disagree. The held buttons are empty, as none is down once the
        // left one is released.
        QMouseEvent release(QEvent::MouseButtonRelease, c.local, c.screen, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(iPopup.get(), &release);
        EXPECT_EQ(clicked.count(), c.clicks) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Fading and hovering

TEST_F(PopupTest, ShowingWaitsFiveSecondsThenFadesInTenStepsToHidden)
{
    // The timers are fired by hand and never waited for, so the whole sequence takes moments. It
    // runs from the wait through the fade to hidden, and then starts over.
    refresh(State::DeviceIsUpToDate);
    // Showing goes through the base class: a recursion here would never return.
    iPopup->show();
    ASSERT_TRUE(iPopup->isVisible());
    EXPECT_DOUBLE_EQ(iPopup->windowOpacity(), 1.0);
    QTimer* leave = timer("leaveTimer");
    ASSERT_NE(leave, nullptr);
    EXPECT_TRUE(leave->isActive());
    EXPECT_TRUE(leave->isSingleShot());
    EXPECT_EQ(leave->interval(), 5000);
    // Looked up before the wait is over, since the end of the wait is what creates it.
    EXPECT_EQ(timer("fadeTimer"), nullptr) << "made on first use";

    fire(leave);
    QTimer* fade = timer("fadeTimer");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isActive());
    EXPECT_FALSE(fade->isSingleShot());
    // Ten steps of 200 ms make the fade last two seconds after the five-second wait.
    EXPECT_EQ(fade->interval(), 200);

    qreal previous = iPopup->windowOpacity();
    // Nine steps go from 1.0 down to about 0.1 with the pop-up still visible; the tenth, after the
    // loop, hides it.
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        fire(fade);
        ASSERT_TRUE(iPopup->isVisible());
        EXPECT_LT(iPopup->windowOpacity(), previous);
        // Qt stores the window opacity in steps of 1/255, so the value read back is slightly off
        // the tenth that was set.
        EXPECT_NEAR(iPopup->windowOpacity(), 1.0 - 0.1 * step, 0.02);
        previous = iPopup->windowOpacity();
    }
    fire(fade);
    EXPECT_FALSE(iPopup->isVisible());
    // A repeating timer would go on firing at a hidden pop-up if the last step did not stop it.
    EXPECT_FALSE(fade->isActive());
    EXPECT_FALSE(leave->isActive());

    // Shown again: full opacity and the 5 s anew.
    iPopup->show();
    // The fade left the opacity near zero, so showing has to restore it or the pop-up would be
    // open but barely visible.
    EXPECT_DOUBLE_EQ(iPopup->windowOpacity(), 1.0);
    EXPECT_TRUE(leave->isActive());
    EXPECT_FALSE(fade->isActive());
    iPopup->hide();
    EXPECT_FALSE(leave->isActive());
}

TEST_F(PopupTest, ThePointerStopsTheFadeAndLeavingStartsTheFiveSecondsAgain)
{
    refresh(State::DeviceIsUpToDate);
    iPopup->show();
    QTimer* leave = timer("leaveTimer");
    ASSERT_NE(leave, nullptr);
    fire(leave);
    QTimer* fade = timer("fadeTimer");
    ASSERT_NE(fade, nullptr);
    // Three steps bring the opacity to about 0.7, clearly below the 0.8 checked next, so the jump
    // back to 1.0 can be seen.
    for (int step = 0; step < 3; ++step)
        fire(fade);
    ASSERT_LT(iPopup->windowOpacity(), 0.8);

    QEvent enter(QEvent::Enter);
    // Sent directly to the pop-up, so the test does not depend on where the real pointer is.
    QCoreApplication::sendEvent(iPopup.get(), &enter);
    EXPECT_DOUBLE_EQ(iPopup->windowOpacity(), 1.0);
    EXPECT_FALSE(fade->isActive());
    EXPECT_FALSE(leave->isActive());
    // One call by now, and one ClearTopMost after leaving: the window is on top for as long as the
    // pointer rests on it.
    EXPECT_EQ(iPlatform.count(QStringLiteral("SetTopMost"), iPopup.get()), 1);

    // While the pointer rests on it, showing it again starts no wait.
    iPopup->show();
    EXPECT_FALSE(leave->isActive());

    QEvent leaving(QEvent::Leave);
    QCoreApplication::sendEvent(iPopup.get(), &leaving);
    EXPECT_TRUE(leave->isActive());
    EXPECT_EQ(leave->interval(), 5000);
    EXPECT_FALSE(fade->isActive()) << "the wait, not the fade";
    EXPECT_EQ(iPlatform.count(QStringLiteral("ClearTopMost"), iPopup.get()), 1);
    EXPECT_TRUE(iPopup->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Placement

TEST_F(PopupTest, PlacedAgainstThePanelHiddenAndInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::bottom() is the last row inside the rectangle. With a screen 600 high it is 599, so a
    // panel 28 high starts at 572 and ends exactly at 599.
    const int panelTop = screen.bottom() - 27;
    const QRect panel(screen.left(), panelTop, screen.width(), 28);
    // The icon's centre is about 19 pixels from the right edge. A pop-up some 240 wide centred on
    // it would stick out by about 100, which forces the push to the left.
    const QRect icon(screen.right() - 30, panelTop + 2, 24, 24);
    iPlatform.setTaskbar(panel, Edge::Bottom);
    // Shown first, so that the check below proves that placing hides it.
    iPopup->show();
    // The steps of refresh() are written out because this test needs its own icon rectangle.
    iSupervisor.enterState(State::ChartfixesAvailable);
    iPopup->setState(State::ChartfixesAvailable);
    iPopup->placeNearTrayIcon(icon);

    EXPECT_FALSE(iPopup->isVisible());
    const QRect placed = iPopup->geometry();
    // The last row of the pop-up is the one directly above the panel, with no gap and no overlap.
    EXPECT_EQ(placed.bottom(), panelTop - 1) << "touching the panel";
    EXPECT_EQ(placed.right(), screen.right()) << "pushed left at the screen's edge";

    // An icon in the middle: centred over it.
    const QRect middle(screen.center().x() - 12, panelTop + 2, 24, 24);
    iPopup->placeNearTrayIcon(middle);
    // The centre of an even width falls between two pixels and is rounded, hence the one pixel of
    // tolerance.
    EXPECT_LE(std::abs(iPopup->geometry().center().x() - middle.center().x()), 1);

    // A tray that gives no rectangle: the bottom-right corner.
    iPlatform.setTaskbar(QRect(), Edge::None);
    iPopup->placeNearTrayIcon(QRect());
    EXPECT_EQ(iPopup->geometry().bottomRight(), screen.bottomRight());
}

// ---------------------------------------------------------------------------------------------
// Languages

TEST_F(PopupTest, ALanguageChangeRetranslatesAtOnceAndHebrewMirrorsTheRows)
{
    refresh(State::ErrorUsbRemoved);
    iPopup->show();
    EXPECT_EQ(child("RTLwidget")->layoutDirection(), Qt::LeftToRight);
    // The name is matched with its extension, so "chevron-forward-right.png" would not pass for
    // it.
    EXPECT_TRUE(child("frameLinkIcon1")->styleSheet().contains(QStringLiteral("chevron-forward.png")));

    // Held in a variable because a temporary would be destroyed at the end of the statement.
    const ScopedLanguage hebrew(QStringLiteral("he_IL"));
    ASSERT_TRUE(hebrew.loaded());
    // Qt passes a language change on to the windows through posted events, so the queue must be
    // worked off before the texts are read.
    QCoreApplication::processEvents();
    // The expected text comes from the loaded translation, so the test needs no Hebrew of its own.
    // translate() gives back the source text when it finds nothing, and the next check rules that
    // out.
    const QString error = QCoreApplication::translate("NdsPopupDialog", "Error");
    EXPECT_NE(error, QStringLiteral("Error")) << "the Hebrew translation";
    // No refresh comes between the change and this check, so the pop-up must have renewed its
    // texts by itself.
    EXPECT_EQ(label("labelStatus")->text(), error);
    EXPECT_EQ(link(2)->text(), QCoreApplication::translate("NdsPopupDialog", "I understand"));
    for (const char* row : {"RTLwidget", "ChevronRTL", "ChevronRTL2"})
        EXPECT_EQ(child(row)->layoutDirection(), Qt::RightToLeft) << row;
    for (const char* chevron : {"frameLinkIcon1", "frameLinkIcon2"})
        EXPECT_TRUE(child(chevron)->styleSheet().contains(QStringLiteral("chevron-forward-right.png")))
            << chevron;
    EXPECT_TRUE(iPopup->isVisible()) << "retranslating does not hide it";
    EXPECT_FALSE(Screenshots::save(iPopup.get(), QStringLiteral("ErrorUsbRemoved-he_IL")).isEmpty());

    // The other path is a refresh while Hebrew is already active. This title is looked up in the
    // "global" context, and the name is filled in after translating.
    refresh(State::ToolUpdateAvailable);
    EXPECT_EQ(label("labelTitle")->text(),
              QCoreApplication::translate("global", "Get the latest Version of the %1 "
                                                    "Application")
                  .arg(QStringLiteral("Geodrift")));
    EXPECT_FALSE(Screenshots::save(iPopup.get(), QStringLiteral("ToolUpdateAvailable-he_IL")).isEmpty());
}

TEST_F(PopupTest, TheChevronPicturesAreInTheResources)
{
    // The language test just finds these names in a style sheet, which would still hold if a file
    // were missing. Loading them shows that they exist and can be decoded.
    for (const char* picture : {":/Popup/chevron-forward.png", ":/Popup/chevron-forward-right.png"}) {
        const QImage image{QLatin1String(picture)};
        EXPECT_FALSE(image.isNull()) << picture;
    }
}

} // namespace
