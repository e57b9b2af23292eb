// The rows of the map tables: the message row's height and look, lines placed into a table, the
// map row's object names, a row filled again, the head-unit rule of its button, a download that no
// longer fits, full-map progress, twin rows and rows rebuilt away under their own click.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/Preferences.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/rows/TableViewMapRow.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "MapScreenFixture.h"
#include "MapScreenProbe.h"
#include "MapTables.h"
#include "PackageBuilder.h"
#include "Screenshots.h"
#include "SignalReceivers.h"

#include "ui_TableViewMapRow.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include <memory>

namespace {

using Installed = InstalledPackageWithState;
using NWholechart::MapInfo;

// The LL suffix makes the product 64 bits wide, so multiples such as 8 * kGiB do not overflow.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

using MapRowsTest = MapScreenFixture;

// ---------------------------------------------------------------------------------------------
// Message rows

enum TableId
{
    // The values serve as indexes into the array of tables in the test and the array of names in
    // heightCaseName. A new or moved entry has to be followed in both.
    Updates,
    InstalledTable,
    Add
};

// The inputs that decide a message row's height, with the height in pixels that addMessageRow must
// give for them.
struct HeightCase
{
    TableId table;
    bool mandatory;   // a full map is required
    bool available;   // a full map can be downloaded
    bool downloading; // a package download runs
    bool waiting;     // packages wait for the head unit
    int height;
};

void PrintTo(const HeightCase& c, std::ostream* out)
{
    *out << "table " << c.table << (c.mandatory ? " mandatory" : "") << (c.available ? " available" : "")
         << (c.downloading ? " downloading" : "") << (c.waiting ? " waiting" : "");
}

// Every combination with the height the table's rule gives it.
std::vector<HeightCase> heightCases()
{
    // Three tables, three valid pairs of mandatory and available, and four pairs of downloading
    // and waiting make 36 cases.
    std::vector<HeightCase> cases;
    for (TableId table : {Updates, InstalledTable, Add})
        for (bool mandatory : {false, true})
            for (bool available : {false, true})
                for (bool downloading : {false, true})
                    for (bool waiting : {false, true}) {
                        if (mandatory && !available)
                            continue; // a required full map is one that can be downloaded
                        // The height of a row that fills the page. A running download or waiting
                        // packages take 74 pixels from it: 301 - 227.
                        const int standalone = downloading || waiting ? 227 : 301;
                        // The small height remains where no branch below applies: in the add table
                        // when a full map is on offer, and in the updates table when packages
                        // wait.
                        int height = 65;
                        // The order of the branches counts. Updates with a required map and
                        // waiting packages gives 196, because the mandatory branch comes before
                        // the one that looks at waiting; without the requirement the same row
                        // stays at 65, and with only a download running it gets 227.
                        if (table == InstalledTable || (table == Add && !available))
                            height = standalone;
                        else if (table == Updates && mandatory)
                            height = 196;
                        else if (table == Updates && !waiting)
                            height = standalone;
                        cases.push_back({table, mandatory, available, downloading, waiting, height});
                    }
    return cases;
}

// Joins the screen fixture with the parameter interface, since a fixture that is already a
// testing::Test cannot derive from TestWithParam as well.
class MessageRowHeights : public MapRowsTest, public testing::WithParamInterface<HeightCase>
{};

TEST_P(MessageRowHeights, FollowTheTableTheFullMapsAndWhatIsUnderWay)
{
    const HeightCase& c = GetParam();
    // The manager, its maps and the download flag are set before the screen is first asked for, so
    // the screen finds them from the start.
    auto manager = withManager();
    if (c.mandatory)
        manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapAvailable, 100, true));
    else if (c.available)
        manager->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 100));
    iSupervisor->setDownloading(c.downloading);
    NdsMapManagementScreen& s = screen();
    // The waiting packages are put straight into the screen's list through the probe, without a
    // rebuild that could fill the tables with rows of its own.
    if (c.waiting)
        MapScreenProbe(s).packagesToTransfer() = {PackageBuilder(Installed::StateUpdateFetched).build()};

    QTableWidget* const tables[] = {s.tableWidgetChartfixes, s.tableWidgetInstalledMaps,
                                    s.tableWidgetAddedMaps};
    QTableWidget* table = tables[c.table];
    table->setRowCount(0);
    s.addMessageRow(table, 2, QStringLiteral("Title"), QStringLiteral("Message"));
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->rowHeight(2), c.height);

    QWidget* row = table->cellWidget(2, 0);
    ASSERT_NE(row, nullptr);
    // The warning look belongs to the updates table alone; the other two keep the plain title even
    // when a map is required.
    const bool required = c.mandatory && c.table == Updates;
    // isHidden reads the widget's own flag. isVisible would be false for each of them here, as the
    // screen is not shown.
    EXPECT_EQ(!row->findChild<QFrame*>("frameIcon")->isHidden(), required);
    EXPECT_EQ(!row->findChild<QLabel*>("labelTitleUpdateRequired")->isHidden(), required);
    EXPECT_EQ(!row->findChild<QLabel*>("labelTitleMessageRow")->isHidden(), !required);
    // The title is expected in this label even when it is hidden; only the visibility changes
    // between the two looks.
    EXPECT_EQ(row->findChild<QLabel*>("labelTitleUpdateRequired")->text(), QStringLiteral("Title"));
    EXPECT_EQ(row->findChild<QLabel*>("labelMessage")->text(), QStringLiteral("Message"));
    if (required) {
        const QFrame* icon = row->findChild<QFrame*>("frameIcon");
        EXPECT_EQ(icon->maximumHeight(), 72);
        EXPECT_TRUE(icon->styleSheet().contains(QLatin1String("background-position: center;")))
            << "\"middle\" is no position the style sheets know";
    }

    // Standing alone the row takes the height of the rest of the page.
    s.adjustMessageRowHeight(table, 2);
    // The table and the required map no longer count here: a required row in the updates table
    // goes from 196 to 301, or to 227 with something under way.
    EXPECT_EQ(table->rowHeight(2), c.downloading || c.waiting ? 227 : 301);
}

std::string heightCaseName(const testing::TestParamInfo<HeightCase>& info)
{
    // Test names allow no spaces, so the words are joined with underscores, as in
    // "Updates_Mandatory_Available_Waiting". Each input takes part in the name, which keeps the
    // names unique.
    const HeightCase& c = info.param;
    const char* const tables[] = {"Updates", "Installed", "Add"};
    return std::string(tables[c.table]) + (c.mandatory ? "_Mandatory" : "") +
           (c.available ? "_Available" : "") + (c.downloading ? "_Downloading" : "") +
           (c.waiting ? "_Waiting" : "");
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, MessageRowHeights, testing::ValuesIn(heightCases()),
                         heightCaseName);

TEST_F(MapRowsTest, RowsGrowTheTableButNeverShrinkItAndAdjustingALineThatIsNotThereDoesNothing)
{
    NdsMapManagementScreen& s = screen();
    QTableWidget* table = s.tableWidgetInstalledMaps;
    table->setRowCount(0);
    s.addTitleRow(table, 5, QStringLiteral("Maps & more"));
    EXPECT_EQ(table->rowCount(), 6);
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(table->cellWidget(line, 0), nullptr) << line;
    EXPECT_EQ(table->rowHeight(5), 34);
    EXPECT_EQ(table->cellWidget(5, 0)->findChild<QLabel*>("labelTitle")->text(),
              QStringLiteral("Maps & more"));

    s.addTitleRow(table, 1, QStringLiteral("Earlier"));
    EXPECT_EQ(table->rowCount(), 6);

    const int before = table->rowHeight(5);
    s.adjustMessageRowHeight(table, 6);
    s.adjustMessageRowHeight(nullptr, 0);
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->rowHeight(5), before);

    s.addMapRow(nullptr, 0, PackageBuilder(Installed::StateInstalled).build());
    s.addMapRow(table, -1, PackageBuilder(Installed::StateInstalled).build());
    // A refused row must also not be entered in the screen's list of package rows, where it would
    // stand for a widget that no table holds.
    EXPECT_TRUE(MapScreenProbe(s).packageRows().isEmpty());
}

TEST_F(MapRowsTest, StoringScrollPositionsTwiceKeepsTheFirst)
{
    ScreenSupervisor::PackageList list;
    // Enough rows to overflow the table at the window size set below, so that there is something
    // to scroll.
    for (int i = 0; i < 30; ++i)
        list.append(PackageBuilder(Installed::StateInstalled).name(QStringLiteral("Map %1").arg(i)).build());
    NdsMapManagementScreen& s = rebuilt(list);
    s.resize(1080, 720);
    s.stackedWidgetManageMaps->setCurrentIndex(1);
    // The scroll bar gets its range from the layout, which needs the table's page to be the
    // current one and the window to be shown.
    s.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = s.tableWidgetInstalledMaps->verticalScrollBar();
    // A scroll bar clamps its value to its range. With a smaller maximum, setting 12 below would
    // store another number and the test would prove nothing.
    ASSERT_GT(bar->maximum(), 12);
    MapScreenProbe probe(s);
    bar->setValue(5);
    s.storeScrollPositions();
    bar->setValue(12);
    s.storeScrollPositions();
    // The second call finds a position still waiting to be restored and leaves it, so several
    // rebuilds in a row cannot replace the user's position with one in between.
    EXPECT_EQ(probe.installedMapsScrollPosition(), 5);

    bar->setValue(0);
    s.restoreScrollPositions();
    EXPECT_EQ(bar->value(), 5);
    // Restoring uses the position up and sets it back to 0, which makes room for the next one to
    // be stored.
    EXPECT_EQ(probe.installedMapsScrollPosition(), 0);
}

// ---------------------------------------------------------------------------------------------
// Map rows

TEST_F(MapRowsTest, ObjectNamesComeFromThePackageNameOrTheMapIdInAlphanumerics)
{
    // A space becomes an underscore, while the hyphen and the dot of "AB-1.2" and the umlaut of
    // "Zürich" are dropped. Full maps carry a prefix, so a map and a package with the same text
    // still get different names.
    const struct
    {
        const char* name;
        bool fullMap;
        const char* prefix; // of every name in the row
        const char* id;
    } cases[] = {
        {"Europe West", false, "", "Europe_West"},
        {"AB-1.2", true, "full_map_", "AB12"},
        {"Zürich", false, "", "Zrich"},
    };
    NdsMapManagementScreen& s = screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read as UTF-8, because the umlaut takes more than one byte in the source text.
        const QString name = QString::fromUtf8(c.name);
        // Held by a unique_ptr although the screen is its parent, so each row is gone again before
        // the next case.
        std::unique_ptr<TableViewMapRow> row =
            c.fullMap ? std::make_unique<TableViewMapRow>(
                            &s, iSupervisor.get(), FakeFullMapManager::map(name, MapInfo::MapAvailable))
                      : std::make_unique<TableViewMapRow>(
                            &s, iSupervisor.get(),
                            PackageBuilder(Installed::StateInstalled).name(name).build(), false);
        const QString prefix = QLatin1String(c.prefix);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(row->objectName(), prefix + "row_" + id);
        const Ui::TableViewMapRow& form = *row->form();
        EXPECT_EQ(form.labelMapTitle->objectName(), prefix + "title_" + id);
        EXPECT_EQ(form.labelDescription->objectName(), prefix + "desc_" + id);
        EXPECT_EQ(form.pushButtonMapAction->objectName(), prefix + "btnaction_" + id);
        EXPECT_EQ(form.pushButtonDiscard->objectName(), prefix + "btndiscard_" + id);
        EXPECT_EQ(form.checkBoxSelect->objectName(), prefix + "chkbox_" + id);
    }
}

TEST_F(MapRowsTest, ARowFilledAgainCallsEachSlotOncePerClickAndARefillTicksNothing)
{
    const auto alpha = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build();
    const auto beta = PackageBuilder(Installed::StateInstalled).name("Beta").build();
    const auto gamma = PackageBuilder(Installed::StateNotInstalled).name("Gamma").build();
    withManager()->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 100));
    NdsMapManagementScreen& s = screen();
    // Delete mode and the marked package are set before the rebuild, so that Beta's row is made
    // with a check box already ticked.
    MapScreenProbe(s).deleteMode() = true;
    MapScreenProbe(s).markedForDeletion() = {beta};
    rebuilt({alpha, beta, gamma});

    // The state of each package decides its table: a fetched update stands among the updates, an
    // installed map among the installed and one not installed among those to add.
    TableViewMapRow* discardRow = MapTables::mapRow(s.tableWidgetChartfixes, "Alpha");
    TableViewMapRow* selectRow = MapTables::mapRow(s.tableWidgetInstalledMaps, "Beta");
    TableViewMapRow* addRow = MapTables::mapRow(s.tableWidgetAddedMaps, "Gamma");
    TableViewMapRow* fullMapRow = MapTables::mapRow(s.tableWidgetAddedMaps, "M2");
    // The rebuild has filled the rows once already, so these are the second and third fills. If
    // each fill connected its slots again, the counts below would be 3.
    for (int fill = 0; fill < 2; ++fill) {
        discardRow->initializeMapRow();
        selectRow->initializeMapRow();
        addRow->initializeMapRow();
        fullMapRow->initializeFullMapRow();
    }
    EXPECT_EQ(receiverCount(discardRow->form()->pushButtonDiscard, SIGNAL(clicked(bool))), 1);
    EXPECT_EQ(receiverCount(addRow->form()->pushButtonMapAction, SIGNAL(clicked(bool))), 1);
    EXPECT_EQ(receiverCount(fullMapRow->form()->pushButtonMapAction, SIGNAL(clicked(bool))), 1);
    const QCheckBox* box = selectRow->form()->checkBoxSelect;
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(receiverCount(box, SIGNAL(clicked(bool))), 1);
    // setChecked emits toggled and stateChanged but not clicked. Listening to clicked alone keeps
    // a refill that ticks the box from acting like the user.
    EXPECT_EQ(receiverCount(box, SIGNAL(toggled(bool))), 0) << "a refill's setChecked must reach no slot";
    EXPECT_EQ(receiverCount(box, SIGNAL(stateChanged(int))), 0);
}

TEST_F(MapRowsTest, TheButtonOffersAnUpdateOnlyWhenTheHeadUnitKeepsSpaceLeftOver)
{
    // The comparison is strict: 1001 free for 1000 fits with one byte left over, 1000 for 1000
    // does not. For the same reason an update of size 0 needs at least one free byte.
    const struct
    {
        qint64 projectedFree;
        qint64 size;
        bool fits;
    } cases[] = {
        {1001, 1000, true},
        {1000, 1000, false},
        {999, 1000, false},
        {0, 0, false},
        {-5, 0, false},
        {5 * kGiB + 1, 5 * kGiB, true}, // beyond 32 bits
        {5 * kGiB, 5 * kGiB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.projectedFree << " free, " << c.size << " needed");
        EXPECT_EQ(ScreenSupervisor::FitsOnHeadUnit(c.projectedFree, c.size), c.fits);
        iSupervisor->setProjectedMapSpace(c.projectedFree, 0);
        const auto hesse =
            PackageBuilder(Installed::StateUpdateAvailable).name("Hesse").updateSizeInBytes(c.size).build();
        NdsMapManagementScreen& s = rebuilt({hesse});
        const TableViewMapRow* row = MapTables::mapRow(s.tableWidgetChartfixes, "Hesse");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->form()->pushButtonMapAction->isEnabled(), c.fits);
        // A button that is off has no slot connected either, so enabling it elsewhere would not be
        // enough to start the download.
        EXPECT_EQ(receiverCount(row->form()->pushButtonMapAction, SIGNAL(clicked(bool))), c.fits ? 1 : 0);
        EXPECT_EQ(row->form()->pushButtonMapAction->property("mapSizeProperty").toString(),
                  QString::number(hesse->calculateDownloadSize()));
    }
}

TEST_F(MapRowsTest, ADownloadThatNoLongerFitsIsCancelledOnceAfterTheRebuild)
{
    // With no space left, the running download of Saxony cannot fit, whatever its size.
    iSupervisor->setProjectedMapSpace(0, 0);
    const auto saxony = PackageBuilder(Installed::StateFetching).name("Saxony").build();
    NdsMapManagementScreen& s = rebuilt({saxony});
    // A second rebuild before the event loop runs; each of them finds the same download that does
    // not fit, and still only one cancel may follow.
    s.AdjustUpdatesModel();
    // Cancelling at once could start another rebuild while this one is still filling the tables,
    // so the cancel has to wait for the event loop.
    EXPECT_EQ(iSupervisor->count("CancelUpdate"), 0) << "not from inside the rebuild";
    const TableViewMapRow* row = MapTables::mapRow(s.tableWidgetChartfixes, "Saxony");
    ASSERT_NE(row, nullptr);
    // The row already shows the outcome before the cancel goes out: it is neither usable nor
    // marked as downloading.
    EXPECT_FALSE(row->form()->pushButtonMapAction->isEnabled());
    EXPECT_FALSE(row->form()->pushButtonMapAction->property("downloading").toBool());

    QCoreApplication::processEvents();
    EXPECT_EQ(iSupervisor->count("CancelUpdate"), 1) << "two rebuilds, one cancel";
    EXPECT_EQ(iSupervisor->count("OnUpdateInstalledPackagesInProgress"), 1);

    // With space again the download keeps running and its cancel button works.
    iSupervisor->setProjectedMapSpace(10'000, 0);
    // Drops the cancel counted above, so the 0 below speaks only of the rebuild with enough space.
    iSupervisor->clearCalls();
    s.AdjustUpdatesModel();
    QCoreApplication::processEvents();
    EXPECT_EQ(iSupervisor->count("CancelUpdate"), 0);
    // Looked up again because the rebuild replaces the row widgets; the pointer from above belongs
    // to the old one.
    row = MapTables::mapRow(s.tableWidgetChartfixes, "Saxony");
    EXPECT_TRUE(row->form()->pushButtonMapAction->isEnabled());
    EXPECT_TRUE(row->form()->pushButtonMapAction->property("downloading").toBool());
}

TEST_F(MapRowsTest, ACancelWhoseHandlerRebuildsTheTablesLetsItsRowGoOnlyAfterTheClick)
{
    // Under AddressSanitizer this shows that the clicked button outlives its own click.
    iSupervisor->setRefreshesOnOperations(true);
    const auto saxony = PackageBuilder(Installed::StateFetching).name("Saxony").build();
    NdsMapManagementScreen& s = rebuilt({saxony});
    // This connection brings the rebuild into the click: the cancel makes the fake announce a
    // refresh, and the tables are rebuilt while the button's handler is still on the stack.
    QObject::connect(iSupervisor.get(), &ScreenSupervisor::sendUpdateMainWindowUI, &s,
                     &NdsMapManagementScreen::AdjustUpdatesModel);
    // Turns null on deletion, so the test can tell a row that is still alive from one already
    // freed.
    QPointer<TableViewMapRow> row = MapTables::mapRow(s.tableWidgetChartfixes, "Saxony");
    ASSERT_FALSE(row.isNull());
    // The screen's own handler of the row's button cancels.
    QPushButton* cancel = row->form()->pushButtonMapAction;

    cancel->click();
    EXPECT_EQ(iSupervisor->count("CancelUpdate"), 1);
    EXPECT_FALSE(row.isNull()) << "still alive until the event loop lets it go";
    // The old row is out of the table but not deleted. Deleting it at once would free the button
    // while its own click is being handled.
    EXPECT_NE(MapTables::mapRow(s.tableWidgetChartfixes, "Saxony"), row.data()) << "a new row stands there";
    // No event loop runs here, so the deletions waiting for it are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
}

TEST_F(MapRowsTest, TwinRowsOfOnePackageOrMapAreEnabledTogether)
{
    auto manager = withManager();
    manager->setFullMapOnly(true);
    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapDownloaded, 100));
    const auto alpha = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build();
    // Same name but another package object: the twins must be found by the package, since a search
    // by name would hit this one too.
    const auto other = PackageBuilder(Installed::StateUpdateFetched).name("Alpha").build(); // same name
    NdsMapManagementScreen& s = rebuilt({alpha, other});
    // Collects the buttons by object name from all three tables, in table order and then line
    // order. Both packages are called Alpha, so their buttons share one name.
    const auto discardButtons = [&](const QString& name) {
        QList<QPushButton*> buttons;
        for (QTableWidget* table :
             {s.tableWidgetChartfixes, s.tableWidgetInstalledMaps, s.tableWidgetAddedMaps})
            for (int line = 0; line < table->rowCount(); ++line)
                if (QWidget* w = table->cellWidget(line, 0))
                    if (auto* b = w->findChild<QPushButton*>(name))
                        buttons.append(b);
        return buttons;
    };
    const QList<QPushButton*> alphaButtons = discardButtons("btndiscard_Alpha");
    ASSERT_EQ(alphaButtons.size(), 4) << "two packages, two tables each";
    // One button is passed in, two change: this row's and its twin's in the other table. Four
    // disabled buttons would mean the match went by name.
    s.setMapRowButtonEnabled(alpha, alphaButtons.first(), false);
    int disabled = 0;
    for (QPushButton* b : alphaButtons)
        disabled += b->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 2) << "both rows of the package, none of the other with the same name";

    const QList<QPushButton*> mapButtons = discardButtons("full_map_btndiscard_M1");
    ASSERT_EQ(mapButtons.size(), 2) << "the updates table and, on a full-map-only device, the add-maps table";
    s.setFullMapRowButtonEnabled(QStringLiteral("M1"), mapButtons.first(), false);
    EXPECT_FALSE(mapButtons.at(0)->isEnabled());
    EXPECT_FALSE(mapButtons.at(1)->isEnabled());
    // Without a button the call must change nothing. The request is to enable and the buttons are
    // still off, so an effect would be seen.
    s.setFullMapRowButtonEnabled(QStringLiteral("M1"), nullptr, true);
    EXPECT_FALSE(mapButtons.at(1)->isEnabled());

    s.setButtonDownloadingProperty(alphaButtons.first(), true);
    EXPECT_TRUE(alphaButtons.first()->property("downloading").toBool());
    EXPECT_FALSE(s.styleSheet().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Full-map rows

TEST_F(MapRowsTest, AFullMapRowShowsItsReceivedBytesAsAProgressStep)
{
    // The icon has steps up to 18, taken from the percentage and rounded down: 75 percent of 18 is
    // 13.5 and gives 13. More bytes than the size count as 100 percent, and a size of 0 gives 0
    // instead of a division by zero.
    const struct
    {
        qint64 received;
        qint64 size;
        int percent;
        int step;
    } cases[] = {
        {0, 8 * kGiB, 0, 0},           {4 * kGiB, 8 * kGiB, 50, 9},   {6 * kGiB, 8 * kGiB, 75, 13},
        {8 * kGiB, 8 * kGiB, 100, 18}, {9 * kGiB, 8 * kGiB, 100, 18}, {5, 0, 0, 0},
    };
    auto manager = withManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.received << " of " << c.size);
        EXPECT_EQ(TableViewMapRow::fullMapPercent(c.received, c.size), c.percent);
        MapInfo map = FakeFullMapManager::map("M1", MapInfo::MapDownloading, c.size);
        map.progress = c.received;
        // Empties the manager first, so each case leaves it with just the one M1 that the row
        // looks up.
        manager->setMaps({});
        manager->addMap(map);
        TableViewMapRow row(&screen(), iSupervisor.get(), map);
        row.initializeFullMapRow();
        EXPECT_TRUE(row.form()->frameMapIcon->styleSheet().contains(
            QStringLiteral(":/MainWindow/ic_progress_%1.png)").arg(c.step)))
            << row.form()->frameMapIcon->styleSheet().toStdString();
        EXPECT_EQ(row.form()->pushButtonMapAction->property("fullMapSizeProperty").toString(),
                  QString::number(c.size));
    }
}

TEST_F(MapRowsTest, AFullMapRowOffersItsMapAndKeepsItsFirstTitle)
{
    auto manager = withManager();
    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapDownloaded, 3 * kGiB));
    manager->addMap(FakeFullMapManager::map("M2", MapInfo::MapAvailable, 7 * kGiB, true));
    manager->addMap(FakeFullMapManager::map("M3", MapInfo::MapAvailable, 7 * kGiB, false));
    NdsMapManagementScreen& s = screen();

    TableViewMapRow downloaded(&s, iSupervisor.get(), manager->GetMaps().value("M1"));
    downloaded.initializeFullMapRow();
    const Ui::TableViewMapRow& form = *downloaded.form();
    EXPECT_EQ(form.labelMapTitle->text(), QStringLiteral("Full map reset && update - Full map M1"));
    EXPECT_EQ(form.labelDescription->text(), QStringLiteral("Download complete"));
    EXPECT_TRUE(form.pushButtonMapAction->isHidden());
    EXPECT_EQ(form.pushButtonDiscard->text(), QStringLiteral("Cancel update"));
    EXPECT_EQ(form.pushButtonDiscard->property("FullMapId").toString(), QStringLiteral("M1"));

    // The title was filled once: a later fill leaves it.
    manager->addMap(FakeFullMapManager::map("M1", MapInfo::MapAvailable, 3 * kGiB));
    downloaded.initializeFullMapRow();
    EXPECT_EQ(form.labelMapTitle->text(), QStringLiteral("Full map reset && update - Full map M1"));
    EXPECT_FALSE(form.pushButtonMapAction->isHidden());
    EXPECT_TRUE(form.pushButtonDiscard->isHidden());

    // The two maps differ in the last argument given above: the required one offers "Use map", the
    // other "Reset map".
    for (const auto& [id, text] : {std::pair{"M2", "Use map"}, std::pair{"M3", "Reset map"}}) {
        TableViewMapRow row(&s, iSupervisor.get(), manager->GetMaps().value(id));
        row.initializeFullMapRow();
        EXPECT_EQ(row.form()->pushButtonMapAction->text(), QLatin1String(text));
        EXPECT_EQ(row.form()->pushButtonMapAction->property("FullMapId").toString(), QLatin1String(id));
        // The size is shown in units of 1024, so 7 * kGiB reads exactly 7.00 GB.
        EXPECT_EQ(row.form()->labelDescription->text(), QStringLiteral("Version 2024.03   |   7.00 GB"));
    }

    // A map the manager no longer knows leaves the row as it was.
    manager->setMaps({});
    // Built from a map that the now empty manager does not have. The fill asks the manager and not
    // the map passed in, so it finds nothing to show.
    TableViewMapRow gone(&s, iSupervisor.get(), FakeFullMapManager::map("M9", MapInfo::MapAvailable));
    gone.initializeFullMapRow();
    // The form's own placeholder is still there, which proves that no text was set.
    EXPECT_TRUE(gone.form()->labelMapTitle->text().contains(QLatin1String("%TITLE%")));
}

TEST_F(MapRowsTest, InHebrewRowsAndTitlesRunRightToLeftAndVersionNamesAreTranslated)
{
    // Made before the screen, so the rows are built in Hebrew from the start; the language lasts
    // as long as this object.
    ScopedLanguage hebrew(QStringLiteral("he_IL"));
    ASSERT_TRUE(hebrew.loaded());
    const auto package = PackageBuilder(Installed::StateUpdateAvailable)
                             .name("Hesse")
                             .updateVersionName(QStringLiteral("2024 Update 2"))
                             .build();
    NdsMapManagementScreen& s = rebuilt({package});
    const TableViewMapRow* row = MapTables::mapRow(s.tableWidgetChartfixes, "Hesse");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(row->form()->labelMapTitle->styleSheet().contains(QLatin1String("Text-align:right")));
    const QString description = row->form()->labelDescription->text();
    // Neither English word may be left over: "Update" would come from the version's name,
    // "Version" from the label before it.
    EXPECT_FALSE(description.contains(QLatin1String("Update"))) << description.toStdString();
    EXPECT_FALSE(description.contains(QLatin1String("Version"))) << description.toStdString();
    // The version name stays one left-to-right run inside the Hebrew text.
    const QString version = QString(QChar(0x202A)) + QStringLiteral("2024 ");
    // U+202A opens a left-to-right run and U+202C closes it; the right-to-left mark U+200F after
    // it returns the text to the Hebrew direction. Without them the number and the words around it
    // could change places on screen.
    EXPECT_TRUE(description.contains(version)) << description.toStdString();
    EXPECT_TRUE(description.contains(QString(QChar(0x202C)) + QChar(0x200F))) << description.toStdString();

    // Packages in four different states, so that the pictures below show rows in the tables and
    // not only messages.
    rebuilt({package, PackageBuilder(Installed::StateFetching).name("Saxony").downloadPercentage(60).build(),
             PackageBuilder(Installed::StateUpdateFetched).name("Bavaria").build(),
             PackageBuilder(Installed::StateNotInstalled).name("Bosnia & Herzegovina").build()});
    s.show();
    s.retranslate();
    // One picture for each page of the stack; an empty path from save means that it could not be
    // written.
    for (int tab : {0, 1, 2}) {
        s.stackedWidgetManageMaps->setCurrentIndex(tab);
        EXPECT_FALSE(Screenshots::save(&s, QStringLiteral("tab%1").arg(tab)).isEmpty());
    }
}

} // namespace
