// The map management screen's tab buttons, its delete mode and the buttons of its package rows,
// with the free-space tests of the stick and the head unit.
#include "ui/screens/NdsMapManagementScreen.h"

#include "MapScreenFixture.h"
#include "MapScreenProbe.h"
#include "PackageBuilder.h"
#include "Screenshots.h"
#include "UrlCapture.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/preferences/NdsPreferencesScreen.h"

#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

using State = ApplicationState;
using PackageState = InstalledPackageWithState::PackageState;
using MapState = NWholechart::MapInfo::State;

// At 10^12 bytes this is far above the largest package used here (5,000,000,000), so a side given
// this much room never decides a case, and only the other side's figure counts.
constexpr qint64 kPlenty = 1'000'000'000'000LL;

// The fourth value is the free space the action button compares with the update size. The last one
// stays 1000 above it, so a stick with 0 bytes free still has a size other than zero.
StickStorage stickWithFree(qint64 bytes)
{
    return {true, true, QStringLiteral("/media/stick"), bytes, bytes + 1000};
}

// The tests drive the real screen against a fake supervisor. Presses are made on the widgets or
// slots, and the effect is read from the supervisor's recorded calls, from the page indexes and
// from the type of the message shown.
class MapScreenActions : public MapScreenFixture
{
protected:
    // A shown screen over these packages on the given tab, plenty of room everywhere unless set.
    NdsMapManagementScreen& screenWith(const ScreenSupervisor::PackageList& packages, int tab)
    {
        // Packages and state are in place before the screen is shown. Whatever a test needs the
        // first drawing to see, such as stick or head unit space, must therefore be set on
        // iSupervisor before this helper is called.
        iSupervisor->setPackages(packages);
        iSupervisor->enterState(State::ChartfixesAvailable);
        NdsMapManagementScreen& screen = shownScreen();
        screen.showScreen();
        screen.showSelectedMapsTab(tab);
        // One more refresh after the tab change, so that the rows and buttons a test looks up come
        // from a refresh made with the wanted tab selected.
        screen.onUpdateMainWindowUI();
        return screen;
    }

    // Dereferences iScreen, so it may be called only once a screen has been shown. This is the
    // message inside the maps area; the one for unsaved preferences is a different object, reached
    // through messageScreen() of the probe.
    NdsMessageScreen* mapsMessage() { return MapScreenProbe(*iScreen).mapsMessageScreen(); }
};

// ---------------------------------------------------------------------------------------------
// The action button: the stick first, then the head unit

TEST_F(MapScreenActions, AnUpdateMustFitOnTheStickAndLeaveRoomOnTheHeadUnit)
{
    // One press on one package: the space on both sides and the single effect expected. The four
    // outcomes exclude each other, and the checks below require the other effects to be absent.
    struct Case
    {
        const char* what;
        PackageState state;
        bool installed;
        qint64 updateSize;
        qint64 stickFree;
        qint64 headUnitFree;
        int tab;
        const char* button;
        const char* outcome; // "UpdateMap", "CancelUpdate", "stick full", "head unit full"
    };
    // The two limits differ by one byte. The stick may be filled to the last byte: 100 into 100
    // goes ahead, 100 into 99 does not. The head unit must keep at least one byte: 100 into 100 is
    // refused, 100 into 101 goes ahead. The sizes of 5,000,000,000 guard the 64-bit arithmetic:
    // cut to 32 bits that number becomes 705,032,704, which would seem to fit on the smaller
    // stick.
    const Case cases[] = {
        {"an update that fills the stick exactly", PackageState::StateUpdateAvailable, true, 100, 100,
         kPlenty, 0, "btnaction_Bavaria", "UpdateMap"},
        {"an update one byte too large for the stick", PackageState::StateUpdateAvailable, true, 100, 99,
         kPlenty, 0, "btnaction_Bavaria", "stick full"},
        {"an update that fills the head unit exactly", PackageState::StateUpdateAvailable, true, 100, kPlenty,
         100, 0, "btnaction_Bavaria", "head unit full"},
        {"an update that leaves one byte on the head unit", PackageState::StateUpdateAvailable, true, 100,
         kPlenty, 101, 0, "btnaction_Bavaria", "UpdateMap"},
        {"a new map that fills the head unit exactly", PackageState::StateNotInstalled, false, 100, kPlenty,
         100, 2, "btnaction_Bavaria", "head unit full"},
        {"a new map beyond 32 bits on a smaller stick", PackageState::StateNotInstalled, false,
         5'000'000'000LL, 4'999'999'999LL, kPlenty, 2, "btnaction_Bavaria", "stick full"},
        {"a new map beyond 32 bits that fits", PackageState::StateNotInstalled, false, 5'000'000'000LL,
         5'000'000'000LL, 5'000'000'001LL, 2, "btnaction_Bavaria", "UpdateMap"},
        {"a cancel needs no room anywhere", PackageState::StateFetching, true, 100, 0, 1, 0,
         "btnaction_Bavaria", "CancelUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new supervisor and screen, so the fixture is torn down by hand. This
        // must come before the assignment below, which destroys the old supervisor. In the first
        // round no screen has been shown yet, and GoogleTest calls TearDown once more at the end,
        // so it has to bear both.
        TearDown();
        iSupervisor = std::make_unique<FakeSupervisor>();
        const auto package = PackageBuilder(c.state)
                                 .name(QStringLiteral("Bavaria"))
                                 .installed(c.installed)
                                 .updateSizeInBytes(c.updateSize)
                                 .build();
        iSupervisor->setUsbStorageInfo(stickWithFree(c.stickFree));
        // The rows are built with room to spare, so that the button is enabled for the press in
        // every case. The case's own figure replaces this one only after the screen stands.
        iSupervisor->setProjectedMapSpace(kPlenty, 0);
        NdsMapManagementScreen& screen = screenWith({package}, c.tab);
        // The projection as it is at the press (the rows' own test saw it before).
        iSupervisor->setProjectedMapSpace(c.headUnitFree, 0);
        // The cases use only tabs 0 and 2. An installed package with an update has its button in
        // the first table, a package not yet installed has it in the table of added maps.
        QTableWidget* table = c.tab == 0 ? screen.tableWidgetChartfixes : screen.tableWidgetAddedMaps;
        QPushButton* button = rowWidget(table, c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        // Building the screen also calls the supervisor. Without this the counts below would
        // include those calls and not just the effects of the press.
        iSupervisor->clearCalls();
        // No outcome of a press shows this type, so finding it afterwards proves that the press
        // brought up no message of its own.
        mapsMessage()->showMessage(NdsMessageScreen::QuitApplicationScreen); // a mark
        LogCapture log;

        button->click();

        const QString outcome = QLatin1String(c.outcome);
        // Each count is compared with 1 or 0 instead of being checked only in its own case, so a
        // press that both reports a full stick and starts the download fails too.
        EXPECT_EQ(iSupervisor->count(QStringLiteral("UpdateMap")),
                  outcome == QLatin1String("UpdateMap") ? 1 : 0);
        EXPECT_EQ(iSupervisor->count(QStringLiteral("CancelUpdate")),
                  outcome == QLatin1String("CancelUpdate") ? 1 : 0);
        EXPECT_EQ(iSupervisor->count(QStringLiteral("onNdsFileTreeFinalized")),
                  outcome == QLatin1String("stick full") ? 1 : 0);
        // Only a full head unit changes the message at once. A full stick is merely reported to
        // the supervisor, so the mark is still there at this point; the message follows with the
        // state, as the next test shows.
        EXPECT_EQ(mapsMessage()->currentType(), outcome == QLatin1String("head unit full")
                                                    ? NdsMessageScreen::HeadUnitFullScreen
                                                    : NdsMessageScreen::QuitApplicationScreen);
        if (outcome == QLatin1String("UpdateMap")) {
            const FakeSupervisor::Call& call =
                iSupervisor->calls().at(iSupervisor->callNames().indexOf(QStringLiteral("UpdateMap")));
            // Compares addresses: the supervisor must get the very package object the row was
            // built from, not an equal copy.
            EXPECT_EQ(call.package.data(), package.data());
            EXPECT_EQ(call.args, QVariantList{false});
        }
        if (outcome == QLatin1String("stick full")) {
            const FakeSupervisor::Call& call = iSupervisor->calls().at(
                iSupervisor->callNames().indexOf(QStringLiteral("onNdsFileTreeFinalized")));
            // The extra parentheses keep the comma inside the braces from being read as a
            // separator of macro arguments.
            EXPECT_EQ(call.args, (QVariantList{int(NChartfix::EErrorNoStorageSpace), false}));
            EXPECT_TRUE(button->isEnabled()) << "the button is given back";
            // The log line must carry both figures in full, for instance 5000000000 and
            // 4999999999, which also shows that neither was shortened on its way.
            EXPECT_TRUE(
                log.contains(QStringLiteral("NdsMapManagementScreen::onButtonMapActionPressed"),
                             QStringLiteral("About to download %1 bytes on a usb stick with %2 bytes free.")
                                 .arg(c.updateSize)
                                 .arg(c.stickFree)));
        }
        if (outcome == QLatin1String("head unit full")) {
            EXPECT_FALSE(button->isEnabled()) << "until the rows are rebuilt";
            EXPECT_EQ(button->property("downloading"), QVariant(false));
        }
        if (outcome == QLatin1String("CancelUpdate")) {
            EXPECT_EQ(iSupervisor->count(QStringLiteral("OnUpdateInstalledPackagesInProgress")), 1);
            // With 0 bytes on the stick and 1 on the head unit, an update of 100 would fail both
            // checks. That the stick is not even queried shows that cancelling is decided before
            // any space is looked at.
            EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
        }
    }
}

TEST_F(MapScreenActions, AFullStickEndsInTheStickFullMessageOnceTheStateFollows)
{
    // No name is given here, yet the row is looked up as btnaction_Bavaria, so this test relies on
    // the builder's default name. The size is one byte more than the stick's 99.
    const auto package = PackageBuilder(PackageState::StateUpdateAvailable).updateSizeInBytes(100).build();
    iSupervisor->setUsbStorageInfo(stickWithFree(99));
    iSupervisor->setProjectedMapSpace(kPlenty, 0);
    NdsMapManagementScreen& screen = screenWith({package}, 0);
    rowWidget(screen.tableWidgetChartfixes, "btnaction_Bavaria")->click();
    ASSERT_EQ(iSupervisor->count(QStringLiteral("onNdsFileTreeFinalized")), 1);
    // The supervisor derives the state from the report.
    iSupervisor->enterState(State::ErrorUsbFull);
    EXPECT_EQ(mapsMessage()->currentType(), NdsMessageScreen::UsbStickFullScreen);
    // Page 3 of the maps area holds the message. Pages 0 to 2 belong to the tabs of the same
    // number.
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 3);
    Screenshots::save(&screen, QStringLiteral("usb-stick-full"));
}

// Covers a sender whose name matches no package, here with an empty package list. Each of the
// three slots must log a warning and leave both the selection and the supervisor alone.
TEST_F(MapScreenActions, AButtonOfNoPackageRowOnlyWarns)
{
    NdsMapManagementScreen& screen = screenWith({}, 0);
    QPushButton stray;
    stray.setObjectName(QStringLiteral("btnaction_Nowhere"));
    QCheckBox strayBox;
    strayBox.setObjectName(QStringLiteral("chkbox_Nowhere"));
    // The slots are reached through real clicks because their warnings name the widget that was
    // pressed. Both are connected to the same button, so the one click below yields two of the
    // three warnings.
    QObject::connect(&stray, &QPushButton::clicked, &screen,
                     &NdsMapManagementScreen::onButtonMapActionPressed);
    QObject::connect(&stray, &QPushButton::clicked, &screen, &NdsMapManagementScreen::onButtonDiscardPressed);
    QObject::connect(&strayBox, &QCheckBox::clicked, &screen, &NdsMapManagementScreen::onCheckBoxMarked);
    iSupervisor->clearCalls();
    LogCapture log;

    stray.click();
    strayBox.click(); // ticked
    EXPECT_TRUE(
        log.contains(QStringLiteral("NdsMapManagementScreen::onButtonMapActionPressed"),
                     QStringLiteral("Warning: button btnaction_Nowhere not found, no action performed.")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("NdsMapManagementScreen::onButtonDiscardPressed"),
                     QStringLiteral("Warning: button btnaction_Nowhere not found, no action performed.")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("NdsMapManagementScreen::onCheckBoxMarked"),
                     QStringLiteral("Warning: checkbox chkbox_Nowhere not found, no action performed.")));
    // A null package was once ticked, and then handed to DeleteMap.
    EXPECT_TRUE(MapScreenProbe(screen).markedForDeletion().isEmpty());
    EXPECT_EQ(screen.pushButtonDeleteMaps->text(), QStringLiteral("Delete maps"));
    // Called directly, as the button would be disabled with nothing ticked. An empty selection
    // must lead to no DeleteMap at all.
    screen.onDeleteMapsPressed();
    EXPECT_EQ(iSupervisor->count(QStringLiteral("DeleteMap")), 0);
    // Counts cannot be negative, so a sum of 0 means that neither call was made.
    EXPECT_EQ(iSupervisor->count(QStringLiteral("UpdateMap")) +
                  iSupervisor->count(QStringLiteral("RestoreMap")),
              0);
}

// ---------------------------------------------------------------------------------------------
// The discard button

TEST_F(MapScreenActions, TakingBackAPendingDeletionKeepsItsSpaceTaken)
{
    // The package is 5000 bytes in every case. Taking back a deletion means those bytes stay in
    // use, so they are subtracted from the projected free space: 5000 - 5000 leaves 0 and is full,
    // 5001 - 5000 leaves 1 and is not. For a fetched update the projection is judged as it stands:
    // 1 is enough, 0 is full.
    const struct
    {
        const char* what;
        PackageState state;
        qint64 headUnitFree;
        bool full;
    } cases[] = {
        {"a deletion as large as the free space", PackageState::StateRemovalFetched, 5000, true},
        {"a deletion one byte smaller", PackageState::StateRemovalFetched, 5001, false},
        {"a fetched update with room left", PackageState::StateUpdateFetched, 1, false},
        {"a fetched update on a full head unit", PackageState::StateUpdateFetched, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        iSupervisor = std::make_unique<FakeSupervisor>();
        const auto package = PackageBuilder(c.state).sizeInBytes(5000).build();
        // Unlike in the action button test, the case's figure already applies while the rows are
        // built, so the discard button has to be there on a full head unit as well.
        iSupervisor->setProjectedMapSpace(c.headUnitFree, 0);
        NdsMapManagementScreen& screen = screenWith({package}, 0);
        QPushButton* discard = rowWidget(screen.tableWidgetChartfixes, "btndiscard_Bavaria");
        ASSERT_NE(discard, nullptr);
        mapsMessage()->showMessage(NdsMessageScreen::QuitApplicationScreen);
        iSupervisor->clearCalls();

        discard->click();
        // These two checks do not depend on c.full: the discard goes through even when the message
        // about the full head unit comes up. The message informs and does not block.
        EXPECT_TRUE(package->isOperationInitiated());
        EXPECT_EQ(iSupervisor->count(QStringLiteral("RestoreMap")), 1);
        EXPECT_EQ(mapsMessage()->currentType(),
                  c.full ? NdsMessageScreen::HeadUnitFullScreen : NdsMessageScreen::QuitApplicationScreen);
    }
}

// ---------------------------------------------------------------------------------------------
// Delete mode

TEST_F(MapScreenActions, TickedRowsAreDeletedInOrderAndTheModeEnds)
{
    const auto bavaria =
        PackageBuilder(PackageState::StateInstalled).name(QStringLiteral("Bavaria")).region(1).build();
    const auto saxony =
        PackageBuilder(PackageState::StateInstalled).name(QStringLiteral("Saxony")).region(2).build();
    NdsMapManagementScreen& screen = screenWith({bavaria, saxony}, 1);
    MapScreenProbe probe(screen);
    screen.pushButtonManageMaps->click();
    EXPECT_TRUE(screen.isDeleteMode());
    EXPECT_EQ(screen.stackedManageInstalledMapsMode->currentWidget(), screen.pageDeleteMaps);

    // Text, enabled state and width belong together. The width is that of the text in the button's
    // font plus 50 pixels, so it must be set again with every change of the text.
    const auto expectDeleteButton = [&screen](const QString& text, bool enabled) {
        EXPECT_EQ(screen.pushButtonDeleteMaps->text(), text);
        EXPECT_EQ(screen.pushButtonDeleteMaps->isEnabled(), enabled);
        EXPECT_EQ(screen.pushButtonDeleteMaps->width(),
                  QFontMetrics(screen.pushButtonDeleteMaps->font()).horizontalAdvance(text) + 50);
    };
    expectDeleteButton(QStringLiteral("Delete maps"), false);
    // Saxony is ticked first although Bavaria comes first in the package list. Only so can the
    // check of the deletion order below tell the order of ticking from the order of the list.
    rowWidget<QCheckBox>(screen.tableWidgetInstalledMaps, "chkbox_Saxony")->click();
    expectDeleteButton(QStringLiteral("Delete 1 map"), true);
    rowWidget<QCheckBox>(screen.tableWidgetInstalledMaps, "chkbox_Bavaria")->click();
    expectDeleteButton(QStringLiteral("Delete 2 maps"), true);
    // A refresh from the supervisor keeps the count.
    emit iSupervisor->sendUpdateMainWindowUI();
    expectDeleteButton(QStringLiteral("Delete 2 maps"), true);
    Screenshots::save(&screen, QStringLiteral("delete-mode"));

    // Each deletion refreshes the screen before it returns; the first even ends the mode.
    bool first = true;
    // The hook runs inside the supervisor's operation, while the screen is still working through
    // its selection. Cancelling there empties the selection after the first deletion, so code that
    // walked the live list would lose Bavaria. std::exchange returns true just once, so only the
    // first call cancels.
    iSupervisor->setOperationHook([&](const FakeSupervisor::Call&) {
        emit iSupervisor->sendUpdateMainWindowUI();
        if (std::exchange(first, false))
            screen.onCancelButtonPressed();
    });
    iSupervisor->clearCalls();
    screen.pushButtonDeleteMaps->click();
    QStringList deleted;
    // The refreshes sent by the hook may add other calls to the record, so only the DeleteMap
    // entries are picked out, in the order they came.
    for (const FakeSupervisor::Call& call : iSupervisor->calls()) {
        if (call.name == QLatin1String("DeleteMap"))
            deleted << call.package->getName();
    }
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("Saxony"), QStringLiteral("Bavaria")}));
    EXPECT_FALSE(screen.isDeleteMode());
    EXPECT_TRUE(probe.markedForDeletion().isEmpty());
    EXPECT_EQ(screen.stackedManageInstalledMapsMode->currentWidget(), screen.pageManageInstalledMaps);
    expectDeleteButton(QStringLiteral("Delete maps"), false);
}

TEST_F(MapScreenActions, UntickingOrUpdatingATickedRowDropsItFromTheSelection)
{
    const auto bavaria =
        PackageBuilder(PackageState::StateUpdateAvailable).name(QStringLiteral("Bavaria")).build();
    // Both sides get plenty of room because the update press further down has to pass both space
    // checks. Otherwise it would end in a report or a message and UpdateMap would not be called.
    iSupervisor->setProjectedMapSpace(kPlenty, 0);
    iSupervisor->setUsbStorageInfo(stickWithFree(kPlenty));
    NdsMapManagementScreen& screen = screenWith({bavaria}, 1);
    MapScreenProbe probe(screen);
    screen.onManageMapsButtonPressed();
    auto* box = rowWidget<QCheckBox>(screen.tableWidgetInstalledMaps, "chkbox_Bavaria");
    ASSERT_NE(box, nullptr);
    // The first click ticks the box and the second clears it, which must also take the package out
    // of the selection.
    box->click();
    box->click();
    EXPECT_TRUE(probe.markedForDeletion().isEmpty());
    EXPECT_EQ(screen.pushButtonDeleteMaps->text(), QStringLiteral("Delete maps"));

    rowWidget<QCheckBox>(screen.tableWidgetInstalledMaps, "chkbox_Bavaria")->click();
    ASSERT_EQ(probe.markedForDeletion().size(), 1);
    // An installed package with an update has a row in both tables. The press in the updates table
    // must drop the tick made in the other one, so that a package being updated is not also
    // deleted. click() works here although another tab is in front.
    rowWidget(screen.tableWidgetChartfixes, "btnaction_Bavaria")->click(); // "Update"
    EXPECT_TRUE(probe.markedForDeletion().isEmpty());
    EXPECT_EQ(screen.pushButtonDeleteMaps->text(), QStringLiteral("Delete maps"));
    EXPECT_EQ(iSupervisor->count(QStringLiteral("UpdateMap")), 1);
}

// ---------------------------------------------------------------------------------------------
// Tab buttons

TEST_F(MapScreenActions, MapUpdatesRemembersItsTabAndMayShowAFullHeadUnit)
{
    // rememberedTab is the tab the screen keeps, mapsPage the page it really shows. They differ
    // only when the message covers the tab: with a full head unit the tab is 0 and the page 3.
    struct Case
    {
        const char* what;
        bool manager;
        bool fullMapOnly;
        bool fullMapDownloading;
        bool downloaded;
        qint64 headUnitFree;
        int rememberedTab;
        int mapsPage;
        bool headUnitFull;
    };
    // The message about a full head unit needs three things together: no free space, no downloaded
    // full map and no full-map download running. Each of the last two cases breaks one of these
    // conditions, and the message stays away.
    const Case cases[] = {
        {"a plain device", true, false, false, false, 1000, 0, 0, false},
        // Without a manager a full-map-only device cannot be recognised: map updates it is.
        {"no full-map manager", false, false, false, false, 1000, 0, 0, false},
        {"a full-map-only device", true, true, false, false, 1000, 2, 2, false},
        {"a running full-map download keeps the tab", true, false, true, false, 1000, 1, 1, false},
        {"a full head unit", true, false, false, false, 0, 0, 3, true},
        {"a full head unit with a downloaded full map", true, false, false, true, 0, 0, 0, false},
        {"a full head unit while a full map downloads", true, false, true, false, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        iSupervisor = std::make_unique<FakeSupervisor>();
        if (c.manager) {
            withFullMapManager().setFullMapOnly(c.fullMapOnly);
            // A downloaded map can exist only in a manager, so this flag has an effect only
            // together with c.manager.
            if (c.downloaded)
                iManager->addMap(FakeFullMapManager::map(QStringLiteral("D1"), MapState::MapDownloaded));
        }
        // The flag and the state entered below are set from the same field, so the screen never
        // sees a running download in one and not in the other.
        iSupervisor->SetFullMapDownloading(c.fullMapDownloading);
        iSupervisor->setProjectedMapSpace(c.headUnitFree, 0);
        iSupervisor->enterState(c.fullMapDownloading ? State::FullMapDownloading
                                                     : State::ChartfixesAvailable);
        NdsMapManagementScreen& screen = shownScreen();
        MapScreenProbe probe(screen);
        // Tab 1 is neither 0 nor 2, the two tabs this button can switch to. A 1 after the press
        // therefore proves that the tab was kept.
        probe.currentTab() = 1;
        screen.stackedWidgetManageMaps->setCurrentIndex(1);
        mapsMessage()->showMessage(NdsMessageScreen::QuitApplicationScreen);

        screen.getZephHeader()->pushButtonChartfixes->click();

        EXPECT_EQ(probe.currentTab(), c.rememberedTab);
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 0);
        EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), c.mapsPage);
        // Compares two truth values, so the check fails both when the message does not come and
        // when it comes uncalled for.
        EXPECT_EQ(mapsMessage()->currentType() == NdsMessageScreen::HeadUnitFullScreen, c.headUnitFull);
        if (c.headUnitFull)
            Screenshots::save(&screen, QStringLiteral("head-unit-full"));
    }
}

TEST_F(MapScreenActions, AFullMapOnlyDevicesAddMapsIsMapUpdates)
{
    // The manager is set up before the screen is built, as in the table test above. On such a
    // device both map updates and add maps lead to tab 2, while installed maps keeps its own tab
    // 1.
    withFullMapManager().setFullMapOnly(true);
    NdsMapManagementScreen& screen = screenWith({}, 0);
    MapScreenProbe probe(screen);
    screen.onAddMapsButtonPressed();
    EXPECT_EQ(probe.currentTab(), 2);
    screen.onInstalledMapsButtonPressed();
    EXPECT_EQ(probe.currentTab(), 1);
}

TEST_F(MapScreenActions, TabButtonsAskAboutUnsavedPreferencesAfterRememberingTheTab)
{
    NdsMapManagementScreen& screen = screenWith({}, 0);
    MapScreenProbe probe(screen);
    const struct
    {
        void (NdsMapManagementScreen::*press)();
        int tab;
    } buttons[] = {
        {&NdsMapManagementScreen::onInstalledMapsButtonPressed, 1},
        {&NdsMapManagementScreen::onAddMapsButtonPressed, 2},
        {&NdsMapManagementScreen::onChartfixesButtonPressed, 0},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.tab);
        screen.onPreferencesButtonPressed();
        // Invoking the slot by name makes an unsaved edit without touching the check box itself.
        // invokeMethod returns false if no such slot exists, and the ASSERT then stops the test.
        ASSERT_TRUE(QMetaObject::invokeMethod(probe.preferencesScreen(), "on_checkBoxAutoStart_toggled",
                                              Q_ARG(bool, true)));
        // Gives a start value that differs from the target for each button: 1 becomes 2, 2 becomes
        // 1 and 0 becomes 3. The check after the press thus cannot pass on a leftover value.
        probe.currentTab() = 3 - button.tab;
        (screen.*button.press)();
        EXPECT_EQ(probe.currentTab(), button.tab);
        // Main window pages: 0 holds the maps, 1 the preferences, 2 the question about unsaved
        // settings. The tab is already remembered here, while the preferences still count as open.
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 2);
        EXPECT_EQ(probe.messageScreen()->currentType(), NdsMessageScreen::UnsavedSettingsScreen);
        EXPECT_TRUE(probe.preferencesOpen());

        // Pressing preferences again keeps the edits.
        screen.onPreferencesButtonPressed();
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 1);
        EXPECT_TRUE(probe.preferencesScreen()->hasUnsavedChanges());
        // Loading the stored values again discards the edit. The same press then goes straight to
        // the tab without a question, and the next round starts with no unsaved changes.
        probe.preferencesScreen()->loadPreferences();
        (screen.*button.press)();
        EXPECT_FALSE(probe.preferencesOpen());
        EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 0);
        EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), button.tab);
    }
}

TEST_F(MapScreenActions, HelpOpensTheSupportPageAndKeepsThePage)
{
    NdsMapManagementScreen& screen = screenWith({}, 1);
    // Has to exist before the first press on help, and stays in scope for the second one too, so
    // both addresses end up here.
    UrlCapture urls;
    // The language is not copied into the address as it is: es_MX has to lead to the es_ar pages.
    Preferences::instance().setLanguage(QStringLiteral("es_MX"));
    screen.getZephHeader()->pushButtonHelp->click();
    ASSERT_EQ(urls.urls().size(), 1);
    EXPECT_EQ(urls.urls().first(), QUrl(ApplicationConfig::instance().webShopOrigin() +
                                        QStringLiteral("/es_ar/support.html#geodrift")));
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 1);

    screen.onPreferencesButtonPressed();
    screen.getZephHeader()->pushButtonHelp->click();
    EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 1) << "the preferences page again";
    // Preferences is a single shared instance, so a language left at es_MX would carry over into
    // later tests of the same process.
    Preferences::instance().setLanguage(QStringLiteral("en_GB"));
}

// ---------------------------------------------------------------------------------------------
// Progress of a package

TEST_F(MapScreenActions, ProgressRedrawsOnlyThatPackagesRowsAndTheBarsWhenAsked)
{
    const auto bavaria =
        PackageBuilder(PackageState::StateFetching).name(QStringLiteral("Bavaria")).region(1).build();
    const auto saxony =
        PackageBuilder(PackageState::StateFetching).name(QStringLiteral("Saxony")).region(2).build();
    iSupervisor->setProjectedMapSpace(kPlenty, 0);
    NdsMapManagementScreen& screen = screenWith({bavaria, saxony}, 0);
    // The labels are fetched once and read again after both signals, so progress has to change the
    // text of the existing labels. Rebuilding the rows would leave these pointers without their
    // widgets.
    auto* bavariaText = rowWidget<QLabel>(screen.tableWidgetChartfixes, "desc_Bavaria");
    auto* saxonyText = rowWidget<QLabel>(screen.tableWidgetChartfixes, "desc_Saxony");
    ASSERT_TRUE(bavariaText && saxonyText);
    // Both packages move to 42 before either signal is sent. Saxony still showing 0% after
    // Bavaria's signal therefore proves that only the rows of the named package were redrawn.
    bavaria->setUpdatePackageDownloadPercentage(42);
    saxony->setUpdatePackageDownloadPercentage(42);
    iSupervisor->clearCalls();

    emit iSupervisor->sendUpdateProgress(bavaria, false);
    EXPECT_EQ(bavariaText->text(), QStringLiteral("Downloading update (42%) "));
    EXPECT_EQ(saxonyText->text(), QStringLiteral("Downloading update (0%) "));
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 0);

    // The second argument asks for the space bars as well. With false the projected space was not
    // read at all, with true it is read exactly once, and the stick is not queried either way,
    // which keeps frequent progress signals cheap.
    emit iSupervisor->sendUpdateProgress(saxony, true);
    EXPECT_EQ(saxonyText->text(), QStringLiteral("Downloading update (42%) "));
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 1);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
}

} // namespace
