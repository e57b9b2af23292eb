// The map management screen's package lists and its three tables: which package and which full map
// stands in which table, in which order, under which titles; the rows' looks per package state;
// the region rule of the add-maps table; the questions the rows ask of the screen.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/Preferences.h"
#include "ui/rows/TableViewMapRow.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "MapScreenFixture.h"
#include "MapScreenProbe.h"
#include "MapTables.h"
#include "PackageBuilder.h"
#include "Screenshots.h"

#include "ui_TableViewMapRow.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>

#include <memory>
#include <vector>

namespace {

using Installed = InstalledPackageWithState;
using NWholechart::MapInfo;

using MapTablesTest = MapScreenFixture;

// ---------------------------------------------------------------------------------------------
// One package in each state: the tables it stands in and how its row looks there

enum TableId
{
    // The values serve as indexes into the tables array of the state test, so their order must
    // match the order there: chart fixes, installed maps, added maps. Reordering one without the
    // other would check rows against the wrong table.
    Updates,
    InstalledTable,
    Add
};

// The expected look of one package row in one table. A null button text stands for a hidden
// button, so a row without an action needs no extra flag.
struct RowLook
{
    TableId table;
    TableViewMapRow::RowAction action;
    const char* actionText;  // nullptr: the action button is hidden
    const char* discardText; // nullptr: the discard button is hidden
    const char* description;
    // Just the file name. The test puts the resource folder in front and searches the icon frame's
    // style sheet for the result, so the rest of the style sheet may change freely.
    const char* icon;
};

// One parameter of the state test. The installed flag is kept apart from the state because
// StateFetching occurs both for an update of an installed map and for a new map, and the two stand
// in different tables.
struct StateCase
{
    Installed::PackageState state;
    bool installed;
    // An empty list is a real expectation: the package must then be absent from the three tables,
    // as for StateUnknown.
    std::vector<RowLook> rows; // the tables the package stands in
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StateCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const StateCase& stateCase, std::ostream* out)
{
    *out << PackageBuilder::stateName(stateCase.state) << (stateCase.installed ? " installed" : " new");
}

// The size must stay in bytes at 1000, so the step to KB lies above that value. The two texts
// differ in version and size, which lets the test tell whether a row describes the waiting update
// or the map already installed.
const char* const kUpdateInfo = "Version 2024.Q2   |   1000.00 B";  // the update package
const char* const kInstalledInfo = "Version 2024.Q1   |   4.88 KB"; // the installed map
const char* const kDone = "ic_full_map_done.png";
const char* const kPending = "ic_full_map_pending.png";
// The trailing blank belongs to the expected text, because the label is compared for equality. The
// percentage is 0 as the state test sets no download progress on its package.
const char* const kDownloadingDescription = "Downloading update (0%) ";
const char* const kProgressStart = "ic_progress_0.png";

class PackageStates : public MapTablesTest, public testing::WithParamInterface<StateCase>
{};

// Checks both directions: the package has a row where one is expected and none elsewhere, and then
// each expected row is compared in its buttons, texts, icon and height.
TEST_P(PackageStates, StandInTheirTablesWithTheirButtonsTextsAndIcons)
{
    const StateCase& stateCase = GetParam();
    // The installed flag is set explicitly from the parameter, since the state alone does not
    // settle it for StateFetching.
    const auto package =
        PackageBuilder(stateCase.state).name("Bavaria").installed(stateCase.installed).build();
    NdsMapManagementScreen& screen = rebuilt({package});
    // Indexed by TableId, so the order of the entries matters.
    QTableWidget* const tables[] = {screen.tableWidgetChartfixes, screen.tableWidgetInstalledMaps,
                                    screen.tableWidgetAddedMaps};

    std::vector<TableId> expectedTables;
    for (const RowLook& look : stateCase.rows)
        expectedTables.push_back(look.table);
    // Goes through the three tables and not just the expected ones, so that a row turning up in a
    // wrong table fails too. For StateNotInstalled the expected answers are false, false, true.
    for (TableId table : {Updates, InstalledTable, Add}) {
        const bool expected =
            std::find(expectedTables.begin(), expectedTables.end(), table) != expectedTables.end();
        EXPECT_EQ(MapTables::mapRow(tables[table], "Bavaria") != nullptr, expected) << "table " << table;
    }

    for (const RowLook& look : stateCase.rows) {
        SCOPED_TRACE(testing::Message() << "table " << look.table);
        TableViewMapRow* row = MapTables::mapRow(tables[look.table], "Bavaria");
        // An assertion and not an expectation, because the row is dereferenced right after; a
        // missing row ends the test here instead of crashing it.
        ASSERT_NE(row, nullptr);
        const Ui::TableViewMapRow& form = *row->form();
        EXPECT_EQ(row->rowAction(), look.action);
        // isHidden reports the widget's own hidden flag, whereas isVisible would also be false for
        // a shown button whose screen is not on display.
        EXPECT_EQ(form.pushButtonMapAction->isHidden(), look.actionText == nullptr);
        if (look.actionText) {
            EXPECT_EQ(form.pushButtonMapAction->text(), QLatin1String(look.actionText));
            EXPECT_TRUE(form.pushButtonMapAction->isEnabled());
        }
        EXPECT_EQ(form.pushButtonDiscard->isHidden(), look.discardText == nullptr);
        if (look.discardText) {
            EXPECT_EQ(form.pushButtonDiscard->text(), QLatin1String(look.discardText));
            EXPECT_TRUE(form.pushButtonDiscard->isEnabled());
            // The separator goes with the discard button, not with a pair of buttons: for
            // StateUpdateFetched the action button is hidden, yet the separator must show.
            EXPECT_FALSE(form.labelButtonSeparator->isHidden());
        } else {
            EXPECT_TRUE(form.labelButtonSeparator->isHidden());
        }
        EXPECT_TRUE(form.checkBoxSelect->isHidden()) << "not in delete mode";
        EXPECT_EQ(form.labelDescription->text(), QLatin1String(look.description));
        EXPECT_TRUE(form.frameMapIcon->styleSheet().contains(QLatin1String(":/MainWindow/") + look.icon))
            << form.frameMapIcon->styleSheet().toStdString();
        EXPECT_EQ(form.labelMapTitle->text(), QStringLiteral("Bavaria"));
        // lineOf turns the row widget back into its line number, because a title stands above the
        // maps and the line therefore depends on the table's contents. Map rows are higher than
        // title rows, which the empty-list test expects at 34.
        EXPECT_EQ(tables[look.table]->rowHeight(MapTables::lineOf(tables[look.table], row)), 65);
    }
}

// The same package may look different in its two tables. During StateFetching the updates row
// offers Cancel and shows the progress icon, while the installed row has no button and keeps the
// done icon. With StateUpdateAvailable the updates row describes the new version and the installed
// row the present one.
INSTANTIATE_TEST_SUITE_P(
    AllStates, PackageStates,
    testing::Values(
        StateCase{Installed::StateUnknown, false, {}},
        StateCase{Installed::StateUpdateFetched,
                  true,
                  {{Updates, TableViewMapRow::RowActionDiscard, nullptr, "Cancel update", "Download complete",
                    kPending},
                   {InstalledTable, TableViewMapRow::RowActionDiscard, nullptr, "Cancel update",
                    "Download complete", kPending}}},
        StateCase{
            Installed::StateUpdateAvailable,
            true,
            {{Updates, TableViewMapRow::RowActionUpdate, "Update", nullptr, kUpdateInfo, "ic_map.png"},
             {InstalledTable, TableViewMapRow::RowActionNone, nullptr, nullptr, kInstalledInfo, kDone}}},
        StateCase{Installed::StateFetching,
                  true,
                  {{Updates, TableViewMapRow::RowActionCancel, "Cancel", nullptr, kDownloadingDescription,
                    kProgressStart},
                   {InstalledTable, TableViewMapRow::RowActionNone, nullptr, nullptr, kDownloadingDescription,
                    kDone}}},
        StateCase{Installed::StateFetching,
                  false,
                  {{Add, TableViewMapRow::RowActionCancel, "Cancel", nullptr, kDownloadingDescription,
                    kProgressStart}}},
        StateCase{
            Installed::StateInstalled,
            true,
            {{InstalledTable, TableViewMapRow::RowActionNone, nullptr, nullptr, kInstalledInfo, kDone}}},
        StateCase{Installed::StateRemovalFetched,
                  true,
                  {{Updates, TableViewMapRow::RowActionDiscard, nullptr, "Cancel deletion",
                    "Pending deletion", kPending},
                   {InstalledTable, TableViewMapRow::RowActionDiscard, nullptr, "Cancel deletion",
                    "Pending deletion", kPending}}},
        StateCase{Installed::StateNewMapFetched,
                  false,
                  {{Updates, TableViewMapRow::RowActionDiscard, nullptr, "Discard new map",
                    "Download complete", kPending}}},
        StateCase{
            Installed::StateNotInstalled,
            false,
            {{Add, TableViewMapRow::RowActionAdd, "Add map", nullptr, kUpdateInfo, "ic_full_map_add.png"}}},
        StateCase{
            Installed::StateRemovalFetching,
            true,
            {{InstalledTable, TableViewMapRow::RowActionNone, nullptr, nullptr, "Pending deletion", kDone}}}),
    [](const testing::TestParamInfo<StateCase>& info) {
        // GoogleTest demands unique test names. StateFetching is listed twice, so the suffix for
        // packages that are not installed keeps the two names apart.
        return std::string(PackageBuilder::stateName(info.param.state)) + (info.param.installed ? "" : "New");
    });

// Three installed packages cover the cases of the check box: free to tick, already marked, and
// shown but disabled because a removal is under way.
TEST_F(MapTablesTest, InDeleteModeOnlyInstalledMapsOfTheInstalledTableCanBeTickedAndTheMarkIsByIdentity)
{
    const auto installed = PackageBuilder(Installed::StateInstalled).name("Alpha").build();
    const auto updatable = PackageBuilder(Installed::StateUpdateAvailable).name("Beta").build();
    const auto removing = PackageBuilder(Installed::StateRemovalFetching).name("Gamma").build();
    iSupervisor->setPackages({installed, updatable, removing});
    iScreen = std::make_unique<NdsMapManagementScreen>(iSupervisor.get(), nullptr);
    MapScreenProbe probe(*iScreen);
    // The probe hands out a reference to the screen's own flag, so this assignment changes the
    // screen directly. The rows do not follow until the tables are rebuilt below.
    probe.deleteMode() = true;
    // A copy with the same data is another package: only the marked object itself is ticked.
    probe.markedForDeletion() = {updatable, QSharedPointer<Installed>::create(*installed)};
    // Rebuilds the rows so that they take up the mode and the marks. Both must be set before this
    // call, or the boxes would still show the earlier state.
    iScreen->AdjustUpdatesModel();

    // Alpha stays unticked although a copy with its data is marked. Gamma's box is visible but
    // disabled, since its removal has already begun.
    const struct
    {
        const char* name;
        bool enabled;
        bool checked;
    } expected[] = {{"Alpha", true, false}, {"Beta", true, true}, {"Gamma", false, false}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.name);
        const TableViewMapRow* mapRow = MapTables::mapRow(iScreen->tableWidgetInstalledMaps, row.name);
        ASSERT_NE(mapRow, nullptr);
        const QCheckBox* box = mapRow->form()->checkBoxSelect;
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(box->isEnabled(), row.enabled);
        EXPECT_EQ(box->isChecked(), row.checked);
    }
    // The same identity rule, asked of the screen directly: the marked object answers true, while
    // the original whose copy was marked answers false.
    EXPECT_TRUE(iScreen->isMarkedForDeletion(updatable));
    EXPECT_FALSE(iScreen->isMarkedForDeletion(installed));
    // In the map-updates table the same package offers its update, never a check box.
    const TableViewMapRow* updateRow = MapTables::mapRow(iScreen->tableWidgetChartfixes, "Beta");
    // The package is marked and has a row here as well, so this table could pick up the delete
    // mode by mistake; the row is needed for the checks that follow.
    ASSERT_NE(updateRow, nullptr);
    EXPECT_TRUE(updateRow->form()->checkBoxSelect->isHidden());
    EXPECT_EQ(updateRow->rowAction(), TableViewMapRow::RowActionUpdate);
}

// ---------------------------------------------------------------------------------------------
// Table contents

struct Contents
{
    // One string per line from top to bottom, with a prefix for the kind of line: title, message,
    // map or full map. Comparing the lists therefore checks order and headings as well as
    // membership.
    QStringList updates;
    QStringList installed;
    QStringList add;
};

Contents contentsOf(const NdsMapManagementScreen& screen)
{
    return {MapTables::contents(screen.tableWidgetChartfixes),
            MapTables::contents(screen.tableWidgetInstalledMaps),
            MapTables::contents(screen.tableWidgetAddedMaps)};
}

// Uses expectations throughout, so one run reports the differences of the three tables together
// and does not stop at the first.
void expectContents(const NdsMapManagementScreen& screen, const Contents& expected)
{
    const Contents actual = contentsOf(screen);
    EXPECT_EQ(actual.updates, expected.updates);
    EXPECT_EQ(actual.installed, expected.installed);
    EXPECT_EQ(actual.add, expected.add);
}

// A table without packages still has two lines, a title and a message.
TEST_F(MapTablesTest, AnEmptyListGivesEachTableItsTitleAndMessageAndHidesTheManageBar)
{
    NdsMapManagementScreen& screen = rebuilt({});
    expectContents(screen, {{"title: Available updates", "message: No updates available"},
                            {"title: Installed maps", "message: No maps available"},
                            {"title: Available maps", "message: No maps available"}});
    EXPECT_TRUE(screen.stackedManageInstalledMapsMode->isHidden());
    const QLabel* message =
        screen.tableWidgetInstalledMaps->cellWidget(1, 0)->findChild<QLabel*>("labelMessage");
    EXPECT_EQ(message->text(), QStringLiteral("There are no maps installed on your navigation system"));
    message = screen.tableWidgetAddedMaps->cellWidget(1, 0)->findChild<QLabel*>("labelMessage");
    EXPECT_EQ(message->text(), QStringLiteral("You have already downloaded all available maps"));
    EXPECT_EQ(screen.tableWidgetChartfixes->rowHeight(0), 34) << "a title row keeps its form's height";

    // With a full map on offer the add-maps table lists it in a section of its own.
    withManager()->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 100));
    // The full map was added after the tables were filled, so they must be rebuilt. The message of
    // the packages section stays, because a full map does not count as an available package.
    screen.AdjustUpdatesModel();
    EXPECT_EQ(MapTables::contents(screen.tableWidgetAddedMaps),
              (QStringList{"title: Available maps", "message: No maps available",
                           "title: Full map reset & update", "full map: M2"}));
}

// The number in the title counts the waiting packages: Alpha and Beta give 2, and M1 stands under
// the same title without raising it. Beta is a new map, so it has no line among the installed
// maps, whereas Alpha stands in both tables.
TEST_F(MapTablesTest, WaitingPackagesAndADownloadedFullMapShareOneUpdatesReadyTitle)
{
    auto manager = withManager();
    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapDownloaded, 100));
    manager->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 100));
    const auto alpha = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build();
    const auto beta = PackageBuilder(Installed::StateNewMapFetched).name("Beta").build();
    const auto gamma = PackageBuilder(Installed::StateUpdateAvailable).name("Gamma").build();
    const auto delta = PackageBuilder(Installed::StateNotInstalled).name("Delta").build();
    NdsMapManagementScreen& screen = rebuilt({alpha, beta, gamma, delta});
    expectContents(
        screen, {{"title: Updates ready (2)", "map: Alpha", "map: Beta", "full map: M1"},
                 {"title: Installed maps", "map: Alpha", "map: Gamma"},
                 {"title: Available maps", "map: Delta", "title: Full map reset & update", "full map: M2"}});
    EXPECT_FALSE(screen.stackedManageInstalledMapsMode->isHidden());
    MapScreenProbe probe(screen);
    EXPECT_EQ(probe.packagesToTransfer(), (ScreenSupervisor::PackageList{alpha, beta}));
    // Gamma has no line in the updates table while the downloaded full map is there, but it
    // remains in the screen's list of available updates. The table and the list have to be judged
    // separately.
    EXPECT_EQ(probe.availableUpdates(), ScreenSupervisor::PackageList{gamma});
    // The ids are sorted before the comparison, because the test is about which full maps have
    // rows and not about the order in which the container returns them.
    QStringList fullMapIds = probe.fullMapRows().values();
    fullMapIds.sort();
    EXPECT_EQ(fullMapIds, (QStringList{"M1", "M2"}));

    // Without waiting packages the downloaded full map gets the title of its own.
    screen.tableWidgetChartfixes->setRowCount(9);
    // The nine lines set just before are leftovers which the rebuild has to clear away; what
    // remains is the title and M1. With no package waiting, the 1 in the title now counts the full
    // map.
    rebuilt({gamma});
    EXPECT_EQ(MapTables::contents(screen.tableWidgetChartfixes),
              (QStringList{"title: Updates ready (1)", "full map: M1"}));
}

// With no manager the ready section and the available section stand one below the other, in
// contrast to the previous test, where Gamma's update had no line.
TEST_F(MapTablesTest, WithoutAManagerTheUpdatesSectionAlwaysShowsAndNoFullMapSectionDoes)
{
    const auto gamma = PackageBuilder(Installed::StateUpdateAvailable).name("Gamma").build();
    const auto alpha = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build();
    // 1401 is a region that the region rule can leave out. Without a manager there is neither a
    // device region nor a release cycle to apply the rule to, so Delta must still be listed.
    const auto delta = PackageBuilder(Installed::StateNotInstalled).name("Delta").region(1401).build();
    NdsMapManagementScreen& screen = rebuilt({alpha, gamma, delta});
    expectContents(screen,
                   {{"title: Updates ready (1)", "map: Alpha", "title: Available updates", "map: Gamma"},
                    {"title: Installed maps", "map: Alpha", "map: Gamma"},
                    {"title: Available maps", "map: Delta"}});
}

TEST_F(MapTablesTest, AFullMapOnlyDeviceListsItsDownloadedFullMapsFirstInTheAddMapsTable)
{
    auto manager = withManager();
    // This setting moves the downloaded full map into the add-maps table, ahead of the available
    // maps; on other devices it stands in the updates table.
    manager->setFullMapOnly(true);
    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapDownloaded, 100));
    NdsMapManagementScreen& screen = rebuilt({});
    EXPECT_EQ(MapTables::contents(screen.tableWidgetAddedMaps),
              (QStringList{"title: Updates ready (1)", "full map: M1", "title: Available maps",
                           "message: No maps available"}));

    // While packages wait for the head unit, the full map goes without a title of its own.
    rebuilt({PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build()});
    // M1 keeps its place at the top and loses just its title. The waiting package has no line
    // here, as it belongs to the updates and installed tables.
    EXPECT_EQ(MapTables::contents(screen.tableWidgetAddedMaps),
              (QStringList{"full map: M1", "title: Available maps", "message: No maps available"}));
}

// The three packages share one state and differ in name, in covering all regions, or in being
// declared non-navigation. So only those two properties can explain why Bavaria alone is listed.
TEST_F(MapTablesTest, AllRegionsAndNonNavigationPackagesStandInNoTable)
{
    const auto wholeProduct =
        PackageBuilder(Installed::StateUpdateAvailable).name("All").allRegions().build();
    const auto traffic = PackageBuilder(Installed::StateUpdateAvailable).name("Traffic").build();
    const auto bavaria = PackageBuilder(Installed::StateUpdateAvailable).name("Bavaria").build();
    iSupervisor->setNotNavigation(traffic);
    NdsMapManagementScreen& screen = rebuilt({wholeProduct, traffic, bavaria});
    expectContents(screen, {{"title: Available updates", "map: Bavaria"},
                            {"title: Installed maps", "map: Bavaria"},
                            {"title: Available maps", "message: No maps available"}});
    // The screen must ask the supervisor once for the whole list instead of once per package. The
    // counters fail if a later change goes back to single questions, even when the tables still
    // come out right.
    EXPECT_EQ(iSupervisor->count("NavigationPackages"), 1) << "one question for the whole list";
    EXPECT_EQ(iSupervisor->count("IsNavigationType"), 0);
}

// Whether a package belongs to navigation is decided per product, not per package: one entry with
// the navigation bit brings in the other entries of the same product, even those without a bit.
TEST(ScreenSupervisor, ANavigationPackageIsOneWhoseProductHasANavigationEntryInTheList)
{
    // Varies the four values that matter to the selection and keeps the rest fixed, so a
    // difference in the result can come from nothing else.
    const auto record = [](int product, int supplier, int typeMask, int region) {
        NChartfix::TInstalledPackage package("p", 7, product, region, 2, supplier, 1, "v", "d", typeMask, {},
                                             10, NChartfix::TUpdateAction());
        return QSharedPointer<Installed>::create(package);
    };
    const auto navigationProduct = record(3, 1, 1, 0);
    const auto regionOfIt = record(3, 1, 0, 5);    // no bit of its own, but its product has one
    // Shares product number 3 with the navigation entry but has another supplier, which shows that
    // product and supplier together identify a product.
    const auto otherSupplier = record(3, 9, 0, 5); // another product altogether
    // Its type mask is not zero, so a mere test for a set mask would wrongly let it in; the bit
    // itself has to be looked at.
    const auto traffic = record(4, 1, 2, 6);
    // The result keeps the order of the input list, as the comparison is on ordered lists.
    EXPECT_EQ(
        ScreenSupervisor::SelectNavigationPackages({navigationProduct, regionOfIt, otherSupplier, traffic}),
        (ScreenSupervisor::PackageList{navigationProduct, regionOfIt}));
}

// ---------------------------------------------------------------------------------------------
// The region rule of the add-maps table

struct RegionCase
{
    // Year and month joined by a dot in the regular cases; the empty text and "x" stand for cycles
    // that cannot be read.
    const char* releaseCycle;
    int regionId;
    bool shown;
};

void PrintTo(const RegionCase& regionCase, std::ostream* out)
{
    *out << '"' << regionCase.releaseCycle << "\" region " << regionCase.regionId;
}

class RegionRule : public MapTablesTest, public testing::WithParamInterface<RegionCase>
{};

// Runs each parameter twice on the same screen: first as a North American device, where the cycle
// and region decide, then as a European one, where the package must appear whatever they are.
TEST_P(RegionRule, NorthAmericanMapsBeforeDecember2017LeaveOutTheLateRegions)
{
    const RegionCase& regionCase = GetParam();
    auto manager = withManager();
    manager->setRegion(QStringLiteral("NAM"));
    manager->setReleaseCycle(QLatin1String(regionCase.releaseCycle));
    const auto package =
        PackageBuilder(Installed::StateNotInstalled).name("Region").region(regionCase.regionId).build();
    NdsMapManagementScreen& screen = rebuilt({package});
    EXPECT_EQ(MapTables::contents(screen.tableWidgetAddedMaps),
              (QStringList{"title: Available maps", regionCase.shown
                                                        ? QStringLiteral("map: Region")
                                                        : QStringLiteral("message: No maps available")}));
    // The package is taken out of the screen's list of available maps and not merely skipped while
    // the table is drawn, so code working on that list sees the same choice as the user.
    EXPECT_EQ(MapScreenProbe(screen).availableMaps().size(), regionCase.shown ? 1 : 0)
        << "the list itself changes";

    // Elsewhere the rule does not apply.
    manager->setRegion(QStringLiteral("EUR"));
    screen.AdjustUpdatesModel();
    // In the cases that hid the package this also shows that the earlier removal was not final:
    // the rebuild starts from the supervisor's packages again and brings it back.
    EXPECT_NE(MapTables::mapRow(screen.tableWidgetAddedMaps, "Region"), nullptr);
}

// Five cycles times three regions give fifteen cases. The flag called late is true for cycles that
// hide the regions: those before 2017.12, and also those that cannot be read, which are treated
// like old ones.
std::vector<RegionCase> regionCases()
{
    std::vector<RegionCase> cases;
    for (const auto& [cycle, late] :
         {std::pair{"2017.11", true}, std::pair{"2017.12", false}, std::pair{"2018.01", false},
          std::pair{"", true}, std::pair{"x", true}}) {
        // Region 7 is the control value that the rule leaves alone. Cycle 2017.11 with region 1401
        // gives shown = false, 2017.11 with 7 gives true, and 2017.12 with 1401 gives true,
        // because December itself is no longer too early.
        for (int region : {1401, 1402, 7})
            cases.push_back({cycle, region, !(late && region != 7)});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cycles, RegionRule, testing::ValuesIn(regionCases()),
                         [](const testing::TestParamInfo<RegionCase>& info) {
                             // Test names may not contain dots or be ambiguous, so "2017.11" with
                             // region 1401 becomes Cycle201711Region1401, and the empty cycle
                             // becomes EmptyRegion1401.
                             std::string cycle = info.param.releaseCycle;
                             cycle.erase(std::remove(cycle.begin(), cycle.end(), '.'), cycle.end());
                             return (cycle.empty() ? std::string("Empty") : "Cycle" + cycle) + "Region" +
                                    std::to_string(info.param.regionId);
                         });

// ---------------------------------------------------------------------------------------------
// Questions of the rows

TEST_F(MapTablesTest, APackageButtonLeadsToItsPackageAndNothingElseDoes)
{
    auto manager = withManager();
    manager->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 100));
    const auto alpha = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build();
    const auto delta = PackageBuilder(Installed::StateNotInstalled).name("Delta").build();
    NdsMapManagementScreen& screen = rebuilt({alpha, delta});

    // Alpha has two rows; the button of either leads to it.
    for (QTableWidget* table : {screen.tableWidgetChartfixes, screen.tableWidgetInstalledMaps})
        EXPECT_EQ(screen.findPackageForButton(MapTables::mapRow(table, "Alpha")->form()->pushButtonDiscard),
                  alpha);
    // Kept for the later checks, which reuse its object name and then pass the same pointer again
    // after a rebuild.
    QPushButton* addDelta =
        MapTables::mapRow(screen.tableWidgetAddedMaps, "Delta")->form()->pushButtonMapAction;
    EXPECT_EQ(screen.findPackageForButton(addDelta), delta);
    // A null button is allowed input and leads to no package.
    EXPECT_EQ(screen.findPackageForButton(nullptr), nullptr);
    EXPECT_EQ(screen.findPackageForButton(
                  MapTables::mapRow(screen.tableWidgetAddedMaps, "M2")->form()->pushButtonMapAction),
              nullptr)
        << "a full-map row";
    // A button with a row's object name that is not that row's.
    QPushButton stranger;
    // The names are now equal, so a lookup that compared names alone would return Delta; the
    // button object itself has to match.
    stranger.setObjectName(addDelta->objectName());
    EXPECT_EQ(screen.findPackageForButton(&stranger), nullptr);

    // A row that was rebuilt away no longer answers.
    screen.AdjustUpdatesModel();
    // The rebuild gave Delta a new row with a button of its own. The old button must therefore
    // lead nowhere, although Delta is still in the list.
    EXPECT_EQ(screen.findPackageForButton(addDelta), nullptr);
}

TEST_F(MapTablesTest, EachTableIsConfiguredWithoutHeadersGridEditingSelectionOrFocus)
{
    // A bare table with no screen behind it is enough, because the function is static and works on
    // nothing but the table it is given.
    QTableWidget table(3, 1);
    // Focus is requested first so that the check at the end also covers a table which had asked
    // for it before being configured.
    table.setFocus();
    NdsMapManagementScreen::configureMapTable(&table);
    EXPECT_TRUE(table.verticalHeader()->isHidden());
    EXPECT_TRUE(table.horizontalHeader()->isHidden());
    EXPECT_FALSE(table.hasAutoScroll());
    EXPECT_FALSE(table.showGrid());
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(table.hasFocus());
}

TEST_F(MapTablesTest, ScreenshotsOfTheTables)
{
    // Takes one picture per tab of the screen the fixture holds at the time of the call. It
    // rebuilds the tables itself, so the scenarios below merely change the data and need no
    // separate update call.
    const auto shoot = [this](const QString& scenario, QList<int> tabs = {0, 1, 2}) {
        NdsMapManagementScreen& screen = *iScreen;
        screen.show();
        screen.retranslate(); // rebuilds and configures the tables, as the program does
        for (int tab : tabs) {
            screen.stackedWidgetManageMaps->setCurrentIndex(tab);
            // An empty return value counts as a picture that was not saved, which fails the test
            // but lets the remaining tabs go on.
            EXPECT_FALSE(
                Screenshots::save(&screen, QStringLiteral("%1_tab%2").arg(scenario).arg(tab)).isEmpty());
        }
    };
    // The screen must exist before the first call of shoot, which dereferences it. This first
    // scenario runs before the manager is created, so it shows the screen without one.
    iScreen = std::make_unique<NdsMapManagementScreen>(iSupervisor.get(), nullptr);
    shoot(QStringLiteral("empty"));

    auto manager = withManager();
    // The size does not fit into 32 bits, so this scenario also relies on sizes being carried in a
    // 64-bit type up to the display.
    manager->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 7'200'000'000, true));
    shoot(QStringLiteral("full_map_required"), {0, 2});

    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapDownloaded, 3'500'000'000));
    // Seven packages in seven different states fill the three tables at once. Two of the names
    // contain an umlaut and an ampersand, so the pictures show how such characters are drawn.
    iSupervisor->setPackages({
        PackageBuilder(Installed::StateUpdateFetched).name("Bavaria").build(),
        PackageBuilder(Installed::StateFetching).name("Baden-Württemberg").downloadPercentage(42).build(),
        PackageBuilder(Installed::StateUpdateAvailable).name("Hesse").build(),
        PackageBuilder(Installed::StateRemovalFetched).name("Saxony").build(),
        PackageBuilder(Installed::StateInstalled).name("Thuringia").build(),
        PackageBuilder(Installed::StateNotInstalled).name("Bosnia & Herzegovina").build(),
        PackageBuilder(Installed::StateNewMapFetched).name("Switzerland").build(),
    });
    shoot(QStringLiteral("mixed"));

    // Set ahead of shoot, whose rebuild gives the installed rows their check boxes.
    MapScreenProbe(*iScreen).deleteMode() = true;
    // The probe sets just the flag, so the page of the manage bar has to be switched here to match
    // it.
    iScreen->stackedManageInstalledMapsMode->setCurrentIndex(1);
    shoot(QStringLiteral("delete_mode"), {1});

    // Removes the full maps, since a downloaded one would take the place of the available updates
    // that this scenario is meant to show. Delete mode is still on, but it puts no check boxes
    // into the updates table, and no other tab is pictured.
    manager->setMaps({});
    iSupervisor->setPackages(
        {PackageBuilder(Installed::StateUpdateAvailable).name("Hesse").build(),
         PackageBuilder(Installed::StateFetching).name("Saxony").downloadPercentage(77).build()});
    shoot(QStringLiteral("updates"), {0});
}

} // namespace
