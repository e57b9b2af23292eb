// The map management screen's rules, without a screen: the four package lists, the region rule,
// the tab a request shows, the full-map page that takes its place, the banner, the answers to the
// messages and where a map download may go.
#include "ui/screens/MapScreenRules.h"

#include "PackageBuilder.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using Installed = InstalledPackageWithState;
using MapScreenRules::Answer;
using MapScreenRules::FullMapPage;
using Message = NdsMessageScreen::MessageScreenType;

// The names of a list's packages, in order.
QStringList namesOf(const MapScreenRules::PackageList& list)
{
    // The names come out in list order, so comparing this with a literal QStringList checks both
    // membership and order, and a failure prints readable names instead of pointers.
    QStringList names;
    for (const MapScreenRules::PackagePtr& package : list)
        names << package->getName();
    return names;
}

// ---------------------------------------------------------------------------------------------
// The four lists

TEST(MapScreenRules, EachStateStandsInItsListsAndAllRegionsInNone)
{
    // The installed flag is an input beside the state because the state alone doesn't settle the
    // lists: StateFetching with an installed map is an update in progress, without one it is still
    // a map to add.
    struct Case
    {
        Installed::PackageState state;
        bool installed;
        // Expected membership, one flag for each list. The lists overlap, so a row may set two:
        // StateUpdateAvailable stands in both the updates and the installed maps, while
        // StateUnknown stands in none.
        bool transfer, updates, installedMaps, available;
    };
    // Fetched states go to the transfer list. A fetched update or removal also stays among the
    // installed maps, since the head unit still holds the old one; StateNewMapFetched has nothing
    // installed and is in the transfer list alone.
    const Case cases[] = {
        {Installed::StateUnknown, false, false, false, false, false},
        {Installed::StateUpdateFetched, true, true, false, true, false},
        {Installed::StateUpdateAvailable, true, false, true, true, false},
        {Installed::StateFetching, true, false, true, true, false},
        {Installed::StateFetching, false, false, false, false, true},
        {Installed::StateInstalled, true, false, false, true, false},
        {Installed::StateRemovalFetched, true, true, false, true, false},
        {Installed::StateNewMapFetched, false, true, false, false, false},
        {Installed::StateNotInstalled, false, false, false, false, true},
        {Installed::StateRemovalFetching, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << PackageBuilder::stateName(c.state) << (c.installed ? "" : " new"));
        const auto package = PackageBuilder(c.state).installed(c.installed).build();
        // One package goes in at a time, so each size is 0 or 1 and a 1 can only stand for this
        // package.
        const MapScreenRules::PackageLists lists = MapScreenRules::partition({package});
        EXPECT_EQ(lists.toTransfer.size(), c.transfer ? 1 : 0);
        EXPECT_EQ(lists.availableUpdates.size(), c.updates ? 1 : 0);
        EXPECT_EQ(lists.installedMaps.size(), c.installedMaps ? 1 : 0);
        EXPECT_EQ(lists.availableMaps.size(), c.available ? 1 : 0);

        // The state and the installed flag are the same as above, so a difference in the result
        // comes from the all-regions mark alone. The null pointer beside it checks that
        // partition() skips such entries instead of reading through them.
        const auto allRegions = PackageBuilder(c.state).installed(c.installed).allRegions().build();
        const MapScreenRules::PackageLists none = MapScreenRules::partition({allRegions, nullptr});
        EXPECT_TRUE(none.toTransfer.isEmpty() && none.availableUpdates.isEmpty() &&
                    none.installedMaps.isEmpty() && none.availableMaps.isEmpty());
    }
}

TEST(MapScreenRules, ListsKeepTheSupervisorsOrderAndShareThePackages)
{
    // The input order C, A, B is neither alphabetical nor grouped by state, so a partition that
    // sorted or grouped its packages would fail here.
    const auto c = PackageBuilder(Installed::StateUpdateAvailable).name("C").build();
    const auto a = PackageBuilder(Installed::StateInstalled).name("A").build();
    const auto b = PackageBuilder(Installed::StateUpdateAvailable).name("B").build();
    const MapScreenRules::PackageLists lists = MapScreenRules::partition({c, a, b});
    // All three count as installed and keep their places; the updates drop A and leave C before B.
    EXPECT_EQ(namesOf(lists.installedMaps), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(namesOf(lists.availableUpdates), (QStringList{"C", "B"}));
    // Equal names would not reveal a copy, so the addresses are compared. The lists hold shared
    // pointers, and a later change to a package is seen through each list that has it.
    EXPECT_EQ(lists.availableUpdates.first().data(), c.data()) << "the same object, not a copy";
}

// Two rules are checked: first when the late regions have to go, then which packages that removes.
TEST(MapScreenRules, NorthAmericanMapsBeforeDecember2017LeaveOutTheLateRegions)
{
    struct Case
    {
        const char* region;
        const char* releaseCycle;
        bool drops;
    };
    // The cut lies between 2017.11 and 2017.12. An empty cycle and "2017-11" count as earlier too,
    // which fits a plain text comparison with "2017.12": the empty text sorts first and '-' sorts
    // before '.'. The region is matched with its case, so "nam" is not North America here.
    const Case cases[] = {
        {"NAM", "2017.11", true}, {"NAM", "2017.12", false}, {"NAM", "2018.01", false}, {"NAM", "", true},
        {"NAM", "2017-11", true}, {"EUR", "2017.11", false}, {"nam", "2017.11", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region << " " << c.releaseCycle);
        EXPECT_EQ(MapScreenRules::dropsLateRegions(QLatin1String(c.region), QLatin1String(c.releaseCycle)),
                  c.drops);
    }
    // The filter goes by region number, not by name. Regions 1401 and 1402 are removed while their
    // neighbours 1400 and 1403 stay, which pins both ends of the range. A removed package stands
    // first and another in the middle, so skipping an element after a removal would show.
    const MapScreenRules::PackageList kept = MapScreenRules::withoutLateRegions({
        PackageBuilder(Installed::StateNotInstalled).name("East").region(1401).build(),
        PackageBuilder(Installed::StateNotInstalled).name("Texas").region(1400).build(),
        PackageBuilder(Installed::StateNotInstalled).name("West").region(1402).build(),
        PackageBuilder(Installed::StateNotInstalled).name("Yukon").region(1403).build(),
    });
    EXPECT_EQ(namesOf(kept), (QStringList{"Texas", "Yukon"}));
}

// ---------------------------------------------------------------------------------------------
// Tab requests

TEST(MapScreenRules, ARequestEitherDoesNothingKeepsThePreferencesKeepsTheTabOrBecomesTheTab)
{
    // The first three fields are the arguments of chooseTab(); the other three are the expected
    // choice.
    struct Case
    {
        int request;
        int remembered;
        bool preferencesOpen;
        bool unchanged;
        int shown;
        // Tells whether the shown tab becomes the remembered one. It is false for the preferences,
        // so the maps tab behind them stays remembered.
        bool rememberedAfter;
    };
    // The order of the checks shows in the rows. A request for the tab already remembered does
    // nothing, even with the preferences open. Otherwise open preferences win: asking for
    // MapTabChartfixes then shows MapTabPreferences and remembers nothing. MapTabRemembered
    // resolves to the remembered tab, here MapTabAddMaps. The number 9 is passed through
    // unchecked; tabPageOf() is where unknown tabs are sorted out.
    const Case cases[] = {
        {MapTabInstalledMaps, MapTabInstalledMaps, false, true, 0, false},
        {MapTabInstalledMaps, MapTabInstalledMaps, true, true, 0, false}, // even over the preferences
        {MapTabRemembered, MapTabAddMaps, false, false, MapTabAddMaps, false},
        {MapTabRemembered, MapTabAddMaps, true, false, MapTabPreferences, false},
        {MapTabPreferences, MapTabChartfixes, false, false, MapTabPreferences, false},
        {MapTabChartfixes, MapTabAddMaps, false, false, MapTabChartfixes, true},
        {MapTabChartfixes, MapTabAddMaps, true, false, MapTabPreferences, false},
        {MapTabMapsMessage, MapTabChartfixes, false, false, MapTabMapsMessage, true},
        {9, MapTabChartfixes, false, false, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.request << " remembered " << c.remembered
                                        << (c.preferencesOpen ? " preferences open" : ""));
        const MapScreenRules::TabChoice choice =
            MapScreenRules::chooseTab(c.request, c.remembered, c.preferencesOpen);
        EXPECT_EQ(choice.unchanged, c.unchanged);
        // An unchanged choice carries no tab to act on, so the 0 and false in those rows are
        // fillers and are not compared.
        if (c.unchanged)
            continue;
        EXPECT_EQ(choice.shown, c.shown);
        EXPECT_EQ(choice.remembered, c.rememberedAfter);
    }
}

TEST(MapScreenRules, FullMapChecksRunWithAManagerOutsideADownloadAndNotForThePreferences)
{
    using State = ApplicationState;
    // A stopped download counts as outside a download, so the checks run for it just as they do
    // for an idle state.
    EXPECT_TRUE(MapScreenRules::fullMapChecksRun(true, State::ChartfixesAvailable, MapTabInstalledMaps));
    EXPECT_TRUE(MapScreenRules::fullMapChecksRun(true, State::FullMapDownloadStopped, MapTabMapsMessage));
    // Each of the last three calls breaks one condition and keeps the other two: no manager, a
    // full map downloading, the preferences tab.
    EXPECT_FALSE(MapScreenRules::fullMapChecksRun(false, State::ChartfixesAvailable, MapTabChartfixes));
    EXPECT_FALSE(MapScreenRules::fullMapChecksRun(true, State::FullMapDownloading, MapTabChartfixes));
    EXPECT_FALSE(MapScreenRules::fullMapChecksRun(true, State::ChartfixesAvailable, MapTabPreferences));
}

// The facts of a head unit with room, no full map downloaded, none required, nothing offered.
MapScreenRules::FullMapFacts calm()
{
    // Free space has to be set because 0 or less means a full head unit. The other facts keep
    // their defaults, and the "calm" row below confirms that these defaults call for no message.
    MapScreenRules::FullMapFacts facts;
    facts.projectedFree = 1000;
    return facts;
}

TEST(MapScreenRules, TheFirstFullMapSituationThatAppliesTakesThePlaceOfTheTab)
{
    // Each row gives a tab and the facts, then the expected page. Where the outcome has no
    // message, Message() and the empty map id are fillers.
    struct Case
    {
        const char* name;
        int shown;
        MapScreenRules::FullMapFacts facts;
        FullMapPage::Outcome outcome;
        Message message;
        const char* mapId;
        bool remembersMessageTab;
    };
    // Starts each row from its own copy of the calm facts and applies one change to it, so a row
    // states just what differs and no row can affect another.
    auto with = [](auto change) {
        MapScreenRules::FullMapFacts facts = calm();
        change(facts);
        return facts;
    };
    // With two mandatory maps the message takes the place of the map updates tab but leaves the
    // installed maps alone. The page names the first of the two maps.
    const auto twoMandatory = with([](auto& f) {
        f.mandatoryMaps = 2;
        f.firstMandatoryMap = QStringLiteral("A-1");
    });
    // A single mandatory map reaches further than two: its message also replaces the add maps tab,
    // as long as no full map is downloaded or downloading.
    const auto oneMandatory = with([](auto& f) {
        f.mandatoryMaps = 1;
        f.firstMandatoryMap = QStringLiteral("A-1");
    });
    // Exactly 0 bytes left already counts as full; a separate row below covers a projection under
    // zero.
    const auto headUnitFull = with([](auto& f) { f.projectedFree = 0; });
    // A stopped download gives the message first and the tab after it, unlike the other
    // situations, which replace the tab. Without a map id there is nothing to resume or abort, and
    // the outcome is Nothing.
    const auto stopped = with([](auto& f) {
        f.downloadStopped = true;
        f.stoppedMap = QStringLiteral("S-1");
    });
    const Case cases[] = {
        {"calm", MapTabChartfixes, calm(), FullMapPage::TabOnly, Message(), "", false},
        {"mandatory application update", MapTabInstalledMaps,
         with([](auto& f) { f.applicationUpdateMandatory = true; }), FullMapPage::MessageOnly,
         NdsMessageScreen::SoftwareUpdateAvailableScreen, "", true},
        {"software update offered over everything else", MapTabChartfixes, with([](auto& f) {
             // Both the mandatory map and the missing space would bring up a message of their own
             // on this tab. The software update is decided before them, so its screen appears and
             // no map id is passed.
             f.softwareUpdateOffered = true;
             f.mandatoryMaps = 1;
             f.firstMandatoryMap = QStringLiteral("A-1");
             f.projectedFree = 0;
         }),
         FullMapPage::MessageOnly, NdsMessageScreen::SoftwareUpdateAvailableScreen, "", true},
        {"two mandatory maps on map updates", MapTabChartfixes, twoMandatory, FullMapPage::MessageOnly,
         NdsMessageScreen::MandatoryFullMapScreen, "A-1", false},
        {"two mandatory maps on installed maps", MapTabInstalledMaps, twoMandatory, FullMapPage::TabOnly,
         Message(), "", false},
        {"one mandatory map on any tab", MapTabAddMaps, oneMandatory, FullMapPage::MessageOnly,
         NdsMessageScreen::MandatoryFullMapScreen, "A-1", false},
        {"one mandatory map, already downloaded", MapTabAddMaps, with([](auto& f) {
             // A full map already downloaded lifts the demand, so the tab stays usable.
             f.mandatoryMaps = 1;
             f.firstMandatoryMap = QStringLiteral("A-1");
             f.fullMapDownloaded = true;
         }),
         FullMapPage::TabOnly, Message(), "", false},
        {"one mandatory map while a full map downloads", MapTabAddMaps, with([](auto& f) {
             // The same holds while a full map is on its way.
             f.mandatoryMaps = 1;
             f.firstMandatoryMap = QStringLiteral("A-1");
             f.fullMapDownloading = true;
         }),
         FullMapPage::TabOnly, Message(), "", false},
        {"an invalid mandatory map falls through to the full head unit", MapTabChartfixes, with([](auto& f) {
             // The count says 1 but firstMandatoryMap stays empty, so there is no map to name in
             // the message. The rule moves on instead of stopping, finds projectedFree at 0 and
             // reports the full head unit.
             f.mandatoryMaps = 1;
             f.projectedFree = 0;
         }),
         FullMapPage::MessageOnly, NdsMessageScreen::HeadUnitFullScreen, "", false},
        {"head unit full on map updates", MapTabChartfixes, headUnitFull, FullMapPage::MessageOnly,
         NdsMessageScreen::HeadUnitFullScreen, "", false},
        {"head unit full on installed maps", MapTabInstalledMaps, headUnitFull, FullMapPage::TabOnly,
         Message(), "", false},
        {"head unit full below zero", MapTabChartfixes, with([](auto& f) { f.projectedFree = -5; }),
         FullMapPage::MessageOnly, NdsMessageScreen::HeadUnitFullScreen, "", false},
        {"head unit full with a downloaded full map", MapTabChartfixes, with([](auto& f) {
             // A downloaded full map silences the full head unit message too, although no space is
             // left.
             f.projectedFree = 0;
             f.fullMapDownloaded = true;
         }),
         FullMapPage::TabOnly, Message(), "", false},
        {"stopped download", MapTabInstalledMaps, stopped, FullMapPage::MessageThenTab,
         NdsMessageScreen::StopDownloadScreen, "S-1", false},
        {"stopped download without a map", MapTabMapsMessage, with([](auto& f) { f.downloadStopped = true; }),
         FullMapPage::Nothing, Message(), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FullMapPage page = MapScreenRules::fullMapPageFor(c.shown, c.facts);
        EXPECT_EQ(page.outcome, c.outcome);
        // The other outcomes show no message, so its type and map id mean nothing there and are
        // left unchecked.
        if (c.outcome == FullMapPage::MessageOnly || c.outcome == FullMapPage::MessageThenTab) {
            EXPECT_EQ(page.message, c.message);
            EXPECT_EQ(page.mapId, QLatin1String(c.mapId));
        }
        // True in the two software update rows alone, and compared for each outcome, so a message
        // that should leave the remembered tab untouched is caught if it doesn't.
        EXPECT_EQ(page.remembersMessageTab, c.remembersMessageTab);
    }
}

TEST(MapScreenRules, EachTabHasItsPagesButtonAndMessageState)
{
    // Both numbers matter: shown picks the page and the button, while remembered decides what lies
    // behind the preferences.
    struct Case
    {
        int shown;
        int remembered;
        bool known, preferencesPage;
        int mapsPage;
        bool messageShown;
        MapTab checked;
    };
    // With the preferences in front, the maps page and the message state come from the remembered
    // tab: in the second row the message page stays behind them and messageShown is true. The
    // message tab has no button of its own, so the map updates button is checked. An unknown 7
    // falls back to the map updates page.
    const Case cases[] = {
        {MapTabPreferences, MapTabInstalledMaps, true, true, MapTabInstalledMaps, false, MapTabPreferences},
        {MapTabPreferences, MapTabMapsMessage, true, true, MapTabMapsMessage, true, MapTabPreferences},
        {MapTabChartfixes, MapTabChartfixes, true, false, MapTabChartfixes, false, MapTabChartfixes},
        {MapTabInstalledMaps, MapTabInstalledMaps, true, false, MapTabInstalledMaps, false,
         MapTabInstalledMaps},
        {MapTabAddMaps, MapTabAddMaps, true, false, MapTabAddMaps, false, MapTabAddMaps},
        {MapTabMapsMessage, MapTabMapsMessage, true, false, MapTabMapsMessage, true, MapTabChartfixes},
        {7, 7, false, false, MapTabChartfixes, false, MapTabChartfixes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.shown);
        const MapScreenRules::TabPage page = MapScreenRules::tabPageOf(c.shown, c.remembered);
        EXPECT_EQ(page.known, c.known);
        EXPECT_EQ(page.preferencesPage, c.preferencesPage);
        EXPECT_EQ(page.mapsPage, c.mapsPage);
        // For an unknown tab the fallback page above still counts, but its message state and
        // button are not part of the rule.
        if (!c.known)
            continue;
        EXPECT_EQ(page.messageShown, c.messageShown);
        EXPECT_EQ(page.checkedButton, c.checked);
    }
}

// ---------------------------------------------------------------------------------------------
// Banner

TEST(MapScreenRules, TheBannerSaysDownloadingOverWaitingAndOnlyOnItsPages)
{
    // The four flags are the facts in the order in which they are copied below; a null title also
    // serves as the expectation that the banner stays hidden.
    struct Case
    {
        bool downloading, waiting, downloaded, onItsPage;
        const char* title; // nullptr: hidden
        const char* colour;
    };
    const char* const accessing = "Accessing information on the USB stick";
    const char* const ready = "Map updates ready to be installed on the navigation system";
    // With every fact true the download wins over what is waiting. A waiting package and a
    // downloaded full map lead to the same "ready" banner. The last row repeats the full set away
    // from the banner's pages and expects nothing.
    const Case cases[] = {
        {false, false, false, true, nullptr, nullptr},
        {true, false, false, true, accessing, "rgba(195, 0, 47, 15%)"},
        {true, true, true, true, accessing, "rgba(195, 0, 47, 15%)"},
        {false, true, false, true, ready, "rgba(255, 113, 16, 15%)"},
        {false, false, true, true, ready, "rgba(255, 113, 16, 15%)"},
        {true, true, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downloading << c.waiting << c.downloaded << c.onItsPage);
        MapScreenRules::BannerFacts facts;
        facts.downloading = c.downloading;
        facts.packagesWaiting = c.waiting;
        facts.fullMapsDownloaded = c.downloaded;
        facts.onBannerPage = c.onItsPage;
        const MapScreenRules::Banner banner = MapScreenRules::bannerFor(facts);
        EXPECT_EQ(banner.shown, c.title != nullptr);
        if (!c.title)
            continue;
        // The fields are C strings, so the STREQ form compares the characters; a plain EXPECT_EQ
        // would compare addresses.
        EXPECT_STREQ(banner.title, c.title);
        EXPECT_STREQ(banner.colour, c.colour);
        EXPECT_STREQ(banner.icon, c.downloading ? ":/MainWindow/notification-downloading.png"
                                                : ":/MainWindow/notification-pending.png");
        // Presence is enough here; the wording is compared on the real labels in the Banners tests
        // of MapScreenSpaceTest.cpp.
        EXPECT_NE(banner.text, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Answers

TEST(MapScreenRules, EachMessagesButtonsHaveTheirAnswers)
{
    struct Case
    {
        Message message;
        Answer primary;
        Answer secondary;
    };
    // The same pair of buttons can mean different things. StopDownloadScreen and
    // DiscardUpdateScreen both abort on the first button, but the second resumes the download in
    // one and keeps the offer in the other. On QuitApplicationScreen the first button goes back
    // and the second quits, so swapping them would close the application on the wrong press.
    const Case cases[] = {
        {NdsMessageScreen::FullMapResetScreen, Answer::StartFullMapDownload, Answer::KeepFullMapOffer},
        {NdsMessageScreen::MandatoryFullMapScreen, Answer::StartFullMapDownload, Answer::Nothing},
        {NdsMessageScreen::FullMapDownloadingScreen, Answer::Nothing, Answer::StopFullMapDownload},
        {NdsMessageScreen::ConnectionLostScreen, Answer::RetryDeviceCheck, Answer::DismissConnectionLost},
        {NdsMessageScreen::DownloadConnectionLostScreen, Answer::ResumeAfterLostConnection,
         Answer::StopFullMapDownload},
        {NdsMessageScreen::UsbStickTooSmallScreen, Answer::ShowMapUpdates, Answer::Nothing},
        {NdsMessageScreen::DownloadUsbStickFullScreen, Answer::ShowMapUpdates, Answer::Nothing},
        {NdsMessageScreen::UsbStickFullScreen, Answer::ReconnectStick, Answer::Nothing},
        {NdsMessageScreen::HeadUnitFullScreen, Answer::ShowInstalledMaps, Answer::Nothing},
        {NdsMessageScreen::StopDownloadScreen, Answer::AbortFullMapDownload, Answer::ResumeFullMapDownload},
        {NdsMessageScreen::DiscardUpdateScreen, Answer::AbortFullMapDownload, Answer::KeepFullMapOffer},
        {NdsMessageScreen::UnsavedSettingsScreen, Answer::DiscardSettings, Answer::BackToPreferences},
        {NdsMessageScreen::FullMapDownloadFailedScreen, Answer::ShowMapUpdates, Answer::Nothing},
        {NdsMessageScreen::QuitApplicationScreen, Answer::BackFromQuitQuestion, Answer::Quit},
        {NdsMessageScreen::SoftwareUpdateAvailableScreen, Answer::OpenWebShop, Answer::DeferSoftwareUpdate},
    };
    // The number counts the rows of this table, so a row added for a new message type means
    // raising it as well.
    ASSERT_EQ(std::size(cases), 15u) << "every message type";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message);
        EXPECT_EQ(MapScreenRules::primaryAnswer(c.message), c.primary);
        EXPECT_EQ(MapScreenRules::secondaryAnswer(c.message), c.secondary);
    }
    // A value outside the enumeration must fall through to Nothing on both buttons instead of
    // triggering some other message's action.
    EXPECT_EQ(MapScreenRules::primaryAnswer(Message(99)), Answer::Nothing);
    EXPECT_EQ(MapScreenRules::secondaryAnswer(Message(99)), Answer::Nothing);
}

// ---------------------------------------------------------------------------------------------
// Map downloads

TEST(MapScreenRules, ADownloadGoesToTheStickFirstThenToTheHeadUnit)
{
    using MapScreenRules::DownloadPress;
    struct Case
    {
        // The download is measured against stickFree, and headUnit is what it would take from
        // projectedFree on the head unit.
        qint64 download, stickFree, projectedFree, headUnit;
        DownloadPress press;
    };
    // The two limits differ at the edge. The stick may be filled completely, 100 on 100, but the
    // head unit must keep something: 100 - 100 = 0 is refused and 101 - 100 = 1 starts. In the
    // last row 0 fits on 0 and 1 - 0 leaves 1, so it starts.
    const Case cases[] = {
        {100, 100, 1000, 100, DownloadPress::Start},        // exactly the stick's free bytes fit
        {100, 99, 1000, 100, DownloadPress::StickFull},     // one byte too many
        {100, 99, 0, 100, DownloadPress::StickFull},        // the stick is asked first
        {100, 1000, 100, 100, DownloadPress::HeadUnitFull}, // nothing would be left
        {100, 1000, 101, 100, DownloadPress::Start},        // one byte left
        {100, 1000, 0, 0, DownloadPress::HeadUnitFull},     // no room at all, even for nothing
        {0, 0, 1, 0, DownloadPress::Start},                 // no update package
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.download << " on " << c.stickFree << ", head unit "
                                        << c.projectedFree << " - " << c.headUnit);
        EXPECT_EQ(MapScreenRules::downloadPressOf(c.download, c.stickFree, c.projectedFree, c.headUnit),
                  c.press);
    }
}

} // namespace
