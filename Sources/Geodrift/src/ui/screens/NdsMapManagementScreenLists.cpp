// The map management screen's package lists and the three map tables.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/rows/TableViewMapRow.h"
#include "ui/screens/MapScreenRules.h"

#include <Lodestar/InstalledPackageWithState.h>
#include <Wholechart/Wholechart.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QMutexLocker>

#include <algorithm>

void NdsMapManagementScreen::AdjustUpdatesModel()
{
    // Clearing a table lets go of its row widgets with deleteLater; releaseMapRows does the same.
    for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps}) {
        table->clear();
        // clear() empties the cells but keeps the table's dimensions, so without this the old rows
        // would remain as blank lines.
        table->setRowCount(0);
    }
    // Fetched before the lock is taken, so iMutex is not held while the supervisor works. Without
    // a supervisor the lists become empty and the tables show their titles and messages.
    const PackageList packages =
        iStewardManager
            ? iStewardManager->NavigationPackages(iStewardManager->GetDownloadedPackagesWithState())
            : PackageList();
    {
        QMutexLocker lock(&iMutex);
        // The old rows go in the same locked block that replaces the lists, so a button lookup
        // under the lock does not meet old rows beside new lists.
        releaseMapRows();
        MapScreenRules::PackageLists lists = MapScreenRules::partition(packages);
        iPackagesToTransfer = std::move(lists.toTransfer);
        iAvailableUpdates = std::move(lists.availableUpdates);
        iInstalledMaps = std::move(lists.installedMaps);
        iAvailableMaps = std::move(lists.availableMaps);
    }
    // The lock must be gone by now: the three form methods take iMutex themselves and would block
    // on a mutex that is not recursive.
    ShowNotificationBanner();
    formChartfixesModel();
    formInstalledMapsModel();
    formAvailableMapsModel();
    updateDeleteButton();
}

// The caller holds iMutex, because both row tables are changed here.
void NdsMapManagementScreen::releaseMapRows()
{
    // Deletion waits for the event loop because a rebuild can begin in a slot called by one of
    // these rows' own buttons; deleting that button at once would pull it away while its signal is
    // still being delivered.
    for (TableViewMapRow* row : iPackageRows.keys())
        row->deleteLater();
    for (TableViewMapRow* row : iFullMapRows.keys())
        row->deleteLater();
    // Emptied at once, so no lookup finds a row that is only waiting to be deleted.
    iPackageRows.clear();
    iFullMapRows.clear();
}

void NdsMapManagementScreen::formChartfixesModel()
{
    PackageList transfers;
    PackageList updates;
    {
        // The lists are copied under the lock and the rows built from the copies, so the lock is
        // not held while widgets are made.
        QMutexLocker lock(&iMutex);
        transfers = iPackagesToTransfer;
        updates = iAvailableUpdates;
    }
    QTableWidget* table = tableWidgetChartfixes;
    int row = 0;
    if (!transfers.isEmpty()) {
        addTitleRow(table, row++, tr("Updates ready (%1)").arg(transfers.size()));
        for (const PackagePtr& package : transfers)
            addMapRow(table, row++, package);
    }
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    const NWholechart::MapInfoMap downloaded =
        NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager);
    if (!downloaded.isEmpty()) {
        // One title heads both kinds: full maps follow the waiting transfers directly and get a
        // title of their own only when there are none.
        if (transfers.isEmpty())
            addTitleRow(table, row++, tr("Updates ready (%1)").arg(downloaded.size()));
        for (const NWholechart::MapInfo& map : downloaded) {
            if (map.Valid())
                addFullMapRow(table, row++, map);
        }
        // Downloaded full maps end the table: available updates are not listed while such maps
        // wait.
        return;
    }
    addTitleRow(table, row++, tr("Available updates"));
    // An empty list gives the message row, and the loop below then adds nothing.
    if (updates.isEmpty())
        addMessageRow(table, row++, tr("No updates available"), QString());
    for (const PackagePtr& package : updates)
        addMapRow(table, row++, package);
}

void NdsMapManagementScreen::formInstalledMapsModel()
{
    PackageList installed;
    {
        QMutexLocker lock(&iMutex);
        installed = iInstalledMaps;
    }
    QTableWidget* table = tableWidgetInstalledMaps;
    int row = 0;
    addTitleRow(table, row++, tr("Installed maps"));
    if (installed.isEmpty())
        addMessageRow(table, row++, tr("No maps available"),
                      tr("There are no maps installed on your navigation system"));
    for (const PackagePtr& package : installed)
        addMapRow(table, row++, package);
    // Without installed maps there is nothing to manage or delete, so the whole area for it is
    // hidden.
    stackedManageInstalledMapsMode->setVisible(!installed.isEmpty());
}

void NdsMapManagementScreen::formAvailableMapsModel()
{
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    PackageList available;
    bool transfersWait = false;
    {
        QMutexLocker lock(&iMutex);
        // The rule changes the list itself, until the next rebuild.
        if (manager && MapScreenRules::dropsLateRegions(manager->GetRegion(), manager->GetReleaseCycle()))
            iAvailableMaps = MapScreenRules::withoutLateRegions(iAvailableMaps);
        // Copied after the filter and under the same lock, so the table shows what the list now
        // holds.
        available = iAvailableMaps;
        transfersWait = !iPackagesToTransfer.isEmpty();
    }

    QTableWidget* table = tableWidgetAddedMaps;
    int row = 0;
    // In this mode the chartfixes button leads to this table, so the downloaded full maps have to
    // appear here as well.
    if (manager && manager->IsFullMapOnly()) {
        const NWholechart::MapInfoMap downloaded =
            NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager);
        if (!downloaded.isEmpty()) {
            if (!transfersWait)
                addTitleRow(table, row++, tr("Updates ready (%1)").arg(downloaded.size()));
            for (const NWholechart::MapInfo& map : downloaded) {
                if (map.Valid())
                    addFullMapRow(table, row++, map);
            }
        }
    }
    addTitleRow(table, row++, tr("Available maps"));
    if (available.isEmpty())
        addMessageRow(table, row++, tr("No maps available"),
                      tr("You have already downloaded all available maps"));
    for (const PackagePtr& package : available)
        addMapRow(table, row++, package);
    const NWholechart::MapInfoMap offered =
        NWholechart::MapsByState(NWholechart::MapInfo::MapAvailable, manager);
    // This title appears only when a full map is on offer, whereas the package part above has a
    // title and a message even when empty.
    if (!offered.isEmpty()) {
        addTitleRow(table, row++, tr("Full map reset & update"));
        for (const NWholechart::MapInfo& map : offered) {
            if (map.Valid())
                addFullMapRow(table, row++, map);
        }
    }
}

// The caller holds iMutex, since the row table is walked here. Null is returned for a null button
// and for one that belongs to no current row.
NdsMapManagementScreen::PackagePtr NdsMapManagementScreen::findPackageForButton(QObject* button)
{
    if (!button)
        return PackagePtr();
    const QString name = button->objectName();
    for (auto entry = iPackageRows.cbegin(); entry != iPackageRows.cend(); ++entry) {
        // Rows may use the same object names, so the name only picks a candidate within a row and
        // the pointer decides. Names must be unique inside a row, because findChild returns a
        // single match. Check boxes are found too, being abstract buttons.
        if (entry.key() && entry.key()->findChild<QAbstractButton*>(name) == button)
            return entry.value();
    }
    return PackagePtr();
}

bool NdsMapManagementScreen::isMarkedForDeletion(const PackagePtr& package) const
{
    // Compares objects, as removeAll does, so whatever is found here can also be removed there.
    // With no marks the result is false.
    return std::any_of(iMarkedForDeletion.cbegin(), iMarkedForDeletion.cend(),
                       [&package](const PackagePtr& marked) { return marked.data() == package.data(); });
}

void NdsMapManagementScreen::configureMapTable(QTableWidget* table)
{
    table->viewport()->update();
    table->verticalHeader()->hide();
    table->horizontalHeader()->hide();
    table->setAutoScroll(false);
    table->setShowGrid(false);
    // The table only lays out the row widgets: its cells take no edits, selection or focus, and
    // input is handled by the buttons and boxes inside the rows.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->clearFocus();
}
