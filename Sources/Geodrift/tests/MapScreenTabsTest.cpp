// The map management screen's tab selection: which page a tab request shows, when a full-map
// situation takes its place, which header button is checked and which can be pressed; the
// message pages of the map area and of the whole window.
#include "ui/screens/NdsMapManagementScreen.h"

#include "MapScreenFixture.h"
#include "MapScreenProbe.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

using State = ApplicationState;
using Message = NdsMessageScreen::MessageScreenType;
using MapState = NWholechart::MapInfo::State;

// Kept as an int outside the message types, so that the message field can hold either this or a
// MessageScreenType. In run() it means that the mark put on the map area beforehand must still be
// there afterwards.
constexpr int kNone = -1;        // no message put on the map area
constexpr int kUnchanged = -100; // the pages as they were before the request

// The full map a message page is about: the "FullMapId" of its buttons.
QString messageMapId(NdsMessageScreen* messageScreen)
{
    // The primary button is looked at first, so its id is the one returned if both visible buttons
    // carry one. An empty string means that no visible button has an id.
    for (const char* name : {"pushButtonPrimary", "pushButtonSecondary"}) {
        const auto* button = messageScreen->findChild<QAbstractButton*>(QLatin1String(name));
        // isHidden() looks at the button's own hiding, not at its window's, so it also gives the
        // right answer for a window that was never shown. isVisible() would be false for both
        // buttons there.
        if (button && !button->isHidden() && button->property("FullMapId").isValid())
            return button->property("FullMapId").toString();
    }
    return QString();
}

// One request in one situation, and what follows; written as
//   TabCase("what", request).remembered(1).mandatoryMaps(2).shows(0, 3, 0).message(type, "M1")
struct TabCase
{
    // The text is the trace label printed with a failing case. The two arguments are what a case
    // cannot do without; the other fields have defaults, and a chain names what differs from them.
    TabCase(const char* what, int request) : what(what), request(request) {}

    const char* what;
    int request;
    // Written to the screen before the request. Requesting the tab that is already remembered does
    // nothing, so the cases that request tab 0 remember another tab first.
    int rememberedTab = 0;
    // The situation.
    bool manager = true;
    State state = State::ChartfixesAvailable;
    // Separate from the state above: a case can set this flag and leave the state at
    // ChartfixesAvailable, and that alone keeps a mandatory map or a full head unit from taking
    // the page.
    bool fullMapDownloading = false;
    // The number matters, not just whether there are some. With one such map any tab gives way to
    // its page; with two, map updates gives way while installed maps still opens.
    int mandatoryMaps = 0;   // "M1", "M2"
    // A downloaded map lifts the mandatory page: with one mandatory map and "D1", a request for
    // tab 2 shows page 2, not page 3. It also comes before the full head unit page.
    bool downloaded = false; // "D1"
    // Zero and below count as a full head unit; the cases try 0 and -5. The default leaves room,
    // so a case that says nothing about space never meets that page.
    qint64 projectedFree = 1000;
    // Pairs of map id and state, for the cases about a stopped download. None of these maps is
    // mandatory.
    std::vector<std::pair<const char*, MapState>> otherMaps;
    bool preferencesOpen = false;
    bool toolUpdate = false;
    // Deferred and skip each suppress an offered tool update, but neither holds back a mandatory
    // application update: the case that sets both of them still ends on the message page.
    bool deferred = false;
    bool skip = false;
    bool mandatoryAppUpdate = false;
    bool fullMapOnly = false;
    bool deviceCheckComplete = true;
    // What follows.
    int mainPage = 0;
    int mapsPage = 0; // kUnchanged: both pages as before
    // The value stored after the request, which can differ from the page shown. With two mandatory
    // maps a request for tab 0 shows page 3 but stores 0; an offered update shows page 3 and
    // stores 3.
    int currentTab = 0;
    const char* checked = nullptr; // nullptr: not looked at
    int message = kNone;
    // Compared whenever a message is expected, so the empty default states that the page's visible
    // buttons carry no map id.
    const char* messageMap = "";
    // One place for each header button, with a dash where it cannot be pressed. "C--PH" leaves map
    // updates, preferences and help usable; "-----" means that the request enabled nothing, as
    // run() disables them all first.
    const char* enabled = "CIAPH";
    bool preferencesOpenAfter = false;

    // The comma operator assigns first and then yields the case itself, which lets the calls be
    // chained on a temporary. That temporary lives until the list initialising the vector has
    // taken its copy.
    TabCase& remembered(int tab) { return rememberedTab = tab, *this; }
    TabCase& noManager() { return manager = false, *this; }
    TabCase& inState(State s) { return state = s, *this; }
    TabCase& whileFullMapDownloads() { return fullMapDownloading = true, *this; }
    TabCase& mandatory(int count) { return mandatoryMaps = count, *this; }
    TabCase& withDownloadedMap() { return downloaded = true, *this; }
    TabCase& headUnitFree(qint64 bytes) { return projectedFree = bytes, *this; }
    TabCase& maps(std::vector<std::pair<const char*, MapState>> maps)
    {
        return otherMaps = std::move(maps), *this;
    }
    // Sets the expectation together with the situation, as a request leaves the flag as it found
    // it. A -2 request with the flag off shows the preferences page and still leaves the flag off.
    TabCase& withPreferencesOpen() { return preferencesOpen = preferencesOpenAfter = true, *this; }
    TabCase& withToolUpdate() { return toolUpdate = true, *this; }
    TabCase& withDeferred() { return deferred = true, *this; }
    TabCase& withSkip() { return skip = true, *this; }
    TabCase& withMandatoryAppUpdate() { return mandatoryAppUpdate = true, *this; }
    TabCase& onFullMapOnlyDevice() { return fullMapOnly = true, *this; }
    TabCase& whileStickIsChecked() { return deviceCheckComplete = false, *this; }

    TabCase& shows(int main, int maps, int tab)
    {
        return mainPage = main, mapsPage = maps, currentTab = tab, *this;
    }
    // The main page is left alone here because run() doesn't read it once the map page is
    // kUnchanged; it compares both stacks with their marks.
    TabCase& showsNothing(int tab) { return mapsPage = kUnchanged, currentTab = tab, *this; }
    TabCase& checks(const char* button) { return checked = button, *this; }
    TabCase& withMessage(Message type, const char* map = "")
    {
        // The type widens to int on its way into the field; run() casts it back for the
        // comparison.
        return message = type, messageMap = map, *this;
    }
    TabCase& buttons(const char* state) { return enabled = state, *this; }
};

class TabSelection : public MapScreenFixture
{
protected:
    // A fresh supervisor, manager and screen for each case.
    void run(const TabCase& c)
    {
        // The order matters: the screen works on the supervisor and the manager, so it has to go
        // before either of them, and the manager's thread goes before the manager.
        iScreen.reset();
        iManagerThread.reset();
        iManager.reset();
        iSupervisor = std::make_unique<FakeSupervisor>();
        // Without a manager the map counts, the map list and the two manager flags of a case have
        // no effect.
        if (c.manager) {
            FakeFullMapManager& manager = withFullMapManager();
            // Counting starts at 1, so mandatory(2) adds "M1" and then "M2". The expected "M1" in
            // that case is the lower of the two ids.
            for (int index = 1; index <= c.mandatoryMaps; ++index)
                manager.addMap(FakeFullMapManager::map(QStringLiteral("M%1").arg(index),
                                                       MapState::MapAvailable, 1000, true));
            if (c.downloaded)
                manager.addMap(FakeFullMapManager::map(QStringLiteral("D1"), MapState::MapDownloaded, 1000));
            for (const auto& [id, state] : c.otherMaps)
                manager.addMap(FakeFullMapManager::map(QLatin1String(id), state, 1000));
            manager.setApplicationUpdateMandatory(c.mandatoryAppUpdate);
            manager.setFullMapOnly(c.fullMapOnly);
        }
        // The whole situation is in place before the screen is built, so its constructor already
        // finds it.
        iSupervisor->enterState(c.state);
        iSupervisor->SetFullMapDownloading(c.fullMapDownloading);
        iSupervisor->setProjectedMapSpace(c.projectedFree, 100);
        iSupervisor->SetToolUpdateAvailable(c.toolUpdate);
        iSupervisor->setDeviceCheckComplete(c.deviceCheckComplete);
        NdsMapManagementScreen& screen = makeScreen();
        screen.setSoftwareUpdateDeferred(c.deferred);
        screen.setSkipSoftwareUpdateQuestion(c.skip);

        MapScreenProbe probe(screen);
        // The probe hands out references to the screen's own members. They are written after
        // construction, which would otherwise leave its own starting values in them.
        probe.currentTab() = c.rememberedTab;
        probe.preferencesOpen() = c.preferencesOpen;
        // Marks: pages no request shows, a message the map area never shows, all buttons off.
        screen.stackedWidgetMainWindow->setCurrentIndex(2);
        screen.stackedWidgetManageMaps->setCurrentIndex(4);
        probe.mapsMessageScreen()->showMessage(NdsMessageScreen::QuitApplicationScreen);
        // This reaches the push buttons of all four brand headers and of the embedded screens too.
        // A button found enabled afterwards was enabled by the request, and "-----" shows that the
        // request left them alone.
        for (QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
            if (button->objectName().startsWith(QLatin1String("pushButton")))
                button->setEnabled(false);
        }

        screen.showSelectedMapsTab(c.request);

        // Indexes 2 and 4 are the marks set above. Finding both of them again proves that neither
        // stack was switched.
        if (c.mapsPage == kUnchanged) {
            EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 2);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 4);
        } else {
            EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), c.mainPage);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), c.mapsPage);
        }
        EXPECT_EQ(probe.currentTab(), c.currentTab);
        EXPECT_EQ(probe.preferencesOpen(), c.preferencesOpenAfter);
        if (c.checked) {
            EXPECT_EQ(checkedTabButton(), QLatin1String(c.checked));
        }
        // The message is checked whatever page is on top. In "a tab replaces the stop question"
        // the map area ends on page 1, yet its message screen has been filled with the question
        // about "C1".
        const Message shown = probe.mapsMessageScreen()->currentType();
        EXPECT_EQ(shown, c.message == kNone ? NdsMessageScreen::QuitApplicationScreen : Message(c.message));
        if (c.message != kNone) {
            EXPECT_EQ(messageMapId(probe.mapsMessageScreen()), QLatin1String(c.messageMap));
        }
        EXPECT_EQ(enabledTabButtons(), QLatin1String(c.enabled));
    }
};

TEST_F(TabSelection, TheRequestTheSituationAndTheFlagsDecideThePage)
{
    using M = NdsMessageScreen;
    // Requests below zero are not tabs: -1 stands for the remembered tab and -2 for preferences
    // over it. With tab 2 remembered, -1 shows page 2 and keeps 2. With preferences open, request
    // 1 is handled as -2, so the main page is 1 while the remembered tab stays 0. The situations
    // are layered to show which comes first: an update before a mandatory map, a downloaded map
    // before a full head unit.
    const std::vector<TabCase> cases = {
        // The plain tabs.
        TabCase("the remembered tab again does nothing", 1).remembered(1).showsNothing(1).buttons("-----"),
        TabCase("map updates", 0).remembered(2).shows(0, 0, 0).checks("chartfixes"),
        TabCase("installed maps", 1).shows(0, 1, 1).checks("installed"),
        TabCase("add maps", 2).shows(0, 2, 2).checks("add"),
        TabCase("the map-area page locks the tabs", 3).shows(0, 3, 3).checks("chartfixes").buttons("---PH"),
        TabCase("-1 keeps the remembered tab", -1).remembered(2).shows(0, 2, 2).checks("add"),
        TabCase("-2 is the preferences page over the remembered tab", -2)
            .remembered(1)
            .shows(1, 1, 1)
            .checks("preferences"),
        TabCase("preferences over the map-area page", -2).remembered(3).shows(1, 3, 3).buttons("---PH"),
        TabCase("open preferences keep map updates usable over the map-area page", -2)
            .remembered(3)
            .withPreferencesOpen()
            .shows(1, 3, 3)
            .buttons("C--PH"),
        TabCase("open preferences turn every request into -2 and store nothing", 1)
            .withPreferencesOpen()
            .shows(1, 0, 0)
            .checks("preferences"),
        TabCase("an unknown tab reverts to the first", 7).remembered(2).shows(0, 0, 0).buttons("-----"),
        TabCase("without a manager no full-map case and no button change", 0)
            .remembered(2)
            .noManager()
            .headUnitFree(0)
            .shows(0, 0, 0)
            .checks("chartfixes")
            .buttons("-----"),
        TabCase("a stick still being checked locks the tabs", 0)
            .remembered(1)
            .whileStickIsChecked()
            .buttons("---PH"),
        TabCase("a full-map-only device: add maps only", 2)
            .onFullMapOnlyDevice()
            .shows(0, 2, 2)
            .buttons("--APH"),
        // Software updates.
        TabCase("a mandatory application update takes every tab", 1)
            .withDeferred()
            .withSkip()
            .withMandatoryAppUpdate()
            .shows(0, 3, 3)
            .withMessage(M::SoftwareUpdateAvailableScreen)
            .buttons("---PH"),
        TabCase("an offered tool update", 2)
            .withToolUpdate()
            .shows(0, 3, 3)
            .withMessage(M::SoftwareUpdateAvailableScreen)
            .buttons("---PH"),
        TabCase("a deferred tool update is not offered", 2).withToolUpdate().withDeferred().shows(0, 2, 2),
        TabCase("a skipped tool update question is not asked", 2).withToolUpdate().withSkip().shows(0, 2, 2),
        TabCase("no full-map case while a full map downloads", 1)
            .inState(State::FullMapDownloading)
            .whileFullMapDownloads()
            .mandatory(1)
            .headUnitFree(0)
            .withMandatoryAppUpdate()
            .shows(0, 1, 1)
            .buttons("---PH"),
        // Mandatory full maps.
        TabCase("two mandatory maps on map updates: the lower id", 0)
            .remembered(2)
            .mandatory(2)
            .shows(0, 3, 0)
            .withMessage(M::MandatoryFullMapScreen, "M1")
            .buttons("C--PH"),
        TabCase("two mandatory maps leave installed maps alone", 1)
            .mandatory(2)
            .shows(0, 1, 1)
            .buttons("C--PH"),
        TabCase("one mandatory map takes every tab", 2)
            .mandatory(1)
            .shows(0, 3, 2)
            .withMessage(M::MandatoryFullMapScreen, "M1")
            .buttons("---PH"),
        TabCase("one mandatory map and a downloaded one", 2)
            .mandatory(1)
            .withDownloadedMap()
            .shows(0, 2, 2)
            .buttons("C--PH"),
        TabCase("one mandatory map while its download runs", 0)
            .remembered(1)
            .whileFullMapDownloads()
            .mandatory(1)
            .shows(0, 0, 0)
            .buttons("---PH"),
        // A full head unit.
        TabCase("a full head unit on map updates", 0)
            .remembered(1)
            .headUnitFree(0)
            .shows(0, 3, 0)
            .withMessage(M::HeadUnitFullScreen)
            .buttons("---PH"),
        TabCase("a head unit beyond full", -1)
            .headUnitFree(-5)
            .shows(0, 3, 0)
            .withMessage(M::HeadUnitFullScreen)
            .buttons("---PH"),
        TabCase("a full head unit leaves installed maps alone", 1).headUnitFree(0).shows(0, 1, 1),
        TabCase("a downloaded full map comes before a full head unit", 0)
            .remembered(1)
            .withDownloadedMap()
            .headUnitFree(0)
            .shows(0, 0, 0)
            .buttons("C--PH"),
        TabCase("a full head unit while a full map downloads", 0)
            .remembered(1)
            .whileFullMapDownloads()
            .headUnitFree(0)
            .shows(0, 0, 0),
        // A stopped full-map download: the map the user paused first, whatever its id.
        TabCase("the stop question stays on the map-area page", 3)
            .inState(State::FullMapDownloadStopped)
            .maps({{"A1", MapState::MapAvailable}, {"Z9", MapState::MapPaused}})
            .shows(0, 3, 3)
            .withMessage(M::StopDownloadScreen, "Z9")
            .buttons("---PH"),
        TabCase("a tab replaces the stop question", 1)
            .inState(State::FullMapDownloadStopped)
            .maps({{"B1", MapState::MapAvailable}, {"C1", MapState::MapDownloading}})
            .shows(0, 1, 1)
            .withMessage(M::StopDownloadScreen, "C1"),
        TabCase("an interrupted download is asked about", 3)
            .inState(State::FullMapDownloadStopped)
            .maps({{"B1", MapState::MapAvailable}, {"C1", MapState::MapInterrupted}})
            .shows(0, 3, 3)
            .withMessage(M::StopDownloadScreen, "C1")
            .buttons("---PH"),
        TabCase("an offered map at last", 3)
            .inState(State::FullMapDownloadStopped)
            .maps({{"B1", MapState::MapAvailable}})
            .shows(0, 3, 3)
            .withMessage(M::StopDownloadScreen, "B1")
            .buttons("---PH"),
        TabCase("no map to ask about: nothing shown", 1)
            .inState(State::FullMapDownloadStopped)
            .withDownloadedMap()
            .showsNothing(1)
            .buttons("-----"),
    };
    // Each case starts from fresh objects, so their order doesn't matter and a failure in one
    // leaves the next unaffected.
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        run(c);
    }
}

TEST_F(TabSelection, AnUnknownTabIsLoggedWithTheStoredValue)
{
    NdsMapManagementScreen& screen = makeScreen();
    // Capturing starts after construction, so the warning has to come from the request below.
    LogCapture log;
    screen.showSelectedMapsTab(9);
    EXPECT_TRUE(log.contains(QStringLiteral("NdsMapManagementScreen::showSelectedMapsTab"),
                             QStringLiteral("Warning: Unsupported tab selected 9, revert to first tab.")));
    EXPECT_EQ(MapScreenProbe(screen).currentTab(), 0);
}

// ---------------------------------------------------------------------------------------------
// Message pages

TEST_F(TabSelection, FullWindowMessagesLockNavigationAndMapAreaMessagesLockTheTabs)
{
    // The table below passes this id with each message type, so the map has to be known to the
    // manager before the screen is built.
    withFullMapManager().addMap(
        FakeFullMapManager::map(QStringLiteral("EU-1"), MapState::MapAvailable, 1000));
    NdsMapManagementScreen& screen = makeScreen();
    MapScreenProbe probe(screen);
    const struct
    {
        Message type;
        int mainPage;
        // Which of the two message screens must carry the type: the one filling the window or the
        // one inside the map area.
        NdsMessageScreen* on;
        // Each round starts from tab 1. The downloading and software update pages store 3, the
        // message page, as the tab; the other four types leave the 1 in place.
        int currentTab;
        // A message over the whole window locks preferences and help as well. One in the map area
        // locks just the three map tabs.
        const char* enabled;
    } cases[] = {
        {NdsMessageScreen::UnsavedSettingsScreen, 2, probe.messageScreen(), 1, "-----"},
        {NdsMessageScreen::QuitApplicationScreen, 2, probe.messageScreen(), 1, "-----"},
        {NdsMessageScreen::HeadUnitFullScreen, 0, probe.mapsMessageScreen(), 1, "---PH"},
        {NdsMessageScreen::FullMapResetScreen, 0, probe.mapsMessageScreen(), 1, "---PH"},
        {NdsMessageScreen::FullMapDownloadingScreen, 0, probe.mapsMessageScreen(), 3, "---PH"},
        {NdsMessageScreen::SoftwareUpdateAvailableScreen, 0, probe.mapsMessageScreen(), 3, "---PH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        probe.currentTab() = 1;
        // Starting on page 1 makes the later check for page 3 prove that the call switched the map
        // area.
        screen.stackedWidgetManageMaps->setCurrentIndex(1);
        screen.showMessageScreen(c.type, QStringLiteral("EU-1"));
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), c.mainPage);
        // The map area is covered while a full-window message is up, so its page is not compared
        // in those rounds.
        if (c.mainPage == 0) {
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 3);
        }
        EXPECT_EQ(c.on->currentType(), c.type);
        EXPECT_EQ(probe.currentTab(), c.currentTab);
        EXPECT_EQ(enabledTabButtons(), QLatin1String(c.enabled));
    }
}

TEST_F(TabSelection, ConnectionLostIsShownOnEveryDevice)
{
    // On a full-map-only device it used to be handed over with a map id, which shows nothing.
    for (const bool fullMapOnly : {false, true}) {
        SCOPED_TRACE(fullMapOnly);
        // The previous round's screen has to go before the manager is set up anew for the next
        // one.
        iScreen.reset();
        withFullMapManager().setFullMapOnly(fullMapOnly);
        NdsMapManagementScreen& screen = makeScreen();
        MapScreenProbe probe(screen);
        // Fills the map area with another message first. If the next call showed nothing, this
        // type would still be there and the comparison would fail.
        screen.showMessageScreen(NdsMessageScreen::HeadUnitFullScreen, QString());
        screen.showMessageScreen(NdsMessageScreen::ConnectionLostScreen, QStringLiteral("EU-1"));
        EXPECT_EQ(probe.mapsMessageScreen()->currentType(), NdsMessageScreen::ConnectionLostScreen);
        const auto* title =
            probe.mapsMessageScreen()->findChild<QLabel*>(QStringLiteral("labelMessageTitle"));
        // Fatal on purpose, since the next line reads through the pointer.
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Connection lost"));
    }
}

TEST_F(TabSelection, TheDownloadingPageFollowsARunningOrRetryingDownload)
{
    struct Case
    {
        const char* what;
        bool manager;
        // A downloading map is preferred to an interrupted one even if its id is higher: "B1" is
        // chosen over the interrupted "A1". An interrupted map is taken when nothing downloads,
        // and a paused one doesn't count.
        std::vector<std::pair<const char*, MapState>> maps;
        const char* shown; // nullptr: nothing
        const char* logged;
    };
    const Case cases[] = {
        {"without a manager",
         false,
         {},
         nullptr,
         "Full map manager not initialized, unable to show downloading screen"},
        {"nothing downloads",
         true,
         {{"A1", MapState::MapAvailable}, {"B1", MapState::MapPaused}},
         nullptr,
         "No full maps in download state, unable to show downloading screen"},
        {"the downloading map",
         true,
         {{"A1", MapState::MapInterrupted}, {"B1", MapState::MapDownloading}},
         "B1",
         nullptr},
        {"a download that retries after a lost connection",
         true,
         {{"A1", MapState::MapAvailable}, {"C1", MapState::MapInterrupted}},
         "C1",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iScreen.reset();
        iManagerThread.reset();
        iManager.reset();
        iSupervisor = std::make_unique<FakeSupervisor>();
        if (c.manager) {
            // The manager is set up from inside this loop, so an entry that wants one needs at
            // least one map in its list.
            for (const auto& [id, state] : c.maps)
                withFullMapManager().addMap(FakeFullMapManager::map(QLatin1String(id), state, 1000));
        }
        NdsMapManagementScreen& screen = makeScreen();
        MapScreenProbe probe(screen);
        // A mark that the downloading page would replace. It must survive in the rounds that show
        // nothing.
        probe.mapsMessageScreen()->showMessage(NdsMessageScreen::QuitApplicationScreen);
        LogCapture log;
        screen.showMandatoryFullMapDownloadingScreen();
        if (c.shown) {
            EXPECT_EQ(probe.mapsMessageScreen()->currentType(), NdsMessageScreen::FullMapDownloadingScreen);
            EXPECT_EQ(messageMapId(probe.mapsMessageScreen()), QLatin1String(c.shown));
            // Page and remembered tab both become 3, as for the other messages that take over the
            // map area.
            EXPECT_EQ(probe.currentTab(), 3);
            EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 3);
        } else {
            EXPECT_EQ(probe.mapsMessageScreen()->currentType(), NdsMessageScreen::QuitApplicationScreen);
            EXPECT_TRUE(
                log.contains(QStringLiteral("NdsMapManagementScreen::showMandatoryFullMapDownloadingScreen"),
                             QLatin1String(c.logged)));
        }
    }
}

} // namespace
