// The map management screen's package lists and the three map tables.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/rows/TableViewMapRow.h"

#include <Lodestar/InstalledPackageWithState.h>
#include <Wholechart/Wholechart.h>

#include <QAbstractButton>
#include <QDate>
#include <QHeaderView>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The two regions that North American full maps hold only from the release of December 2017 on.
constexpr int kLateRegions[] = {1401, 1402};

// True when the add-maps table leaves out the late regions: a North American head unit whose map
// is older than December 2017, or whose release cycle cannot be read.
bool dropsLateRegions(const std::shared_ptr<NWholechart::IManager>& manager)
{
    if (!manager || manager->GetRegion() != QLatin1String("NAM"))
        return false;
    const QString format = QStringLiteral("yyyy.MM");
    const QDate releaseCycle = QDate::fromString(manager->GetReleaseCycle(), format);
    return !releaseCycle.isValid() || releaseCycle < QDate::fromString(QStringLiteral("2017.12"), format);
}

bool isLateRegion(const NdsMapManagementScreen::PackagePtr& package)
{
    return std::find(std::begin(kLateRegions), std::end(kLateRegions), package->getRegionId()) !=
           std::end(kLateRegions);
}

} // namespace

void NdsMapManagementScreen::AdjustUpdatesModel()
{
    // Clearing a table lets go of its row widgets with deleteLater; releaseMapRows does the same.
    for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps}) {
        table->clear();
        table->setRowCount(0);
    }
    const PackageList packages =
        iStewardManager
            ? iStewardManager->NavigationPackages(iStewardManager->GetDownloadedPackagesWithState())
            : PackageList();
    {
        QMutexLocker lock(&iMutex);
        releaseMapRows();
        for (PackageList* list : {&iPackagesToTransfer, &iAvailableUpdates, &iInstalledMaps, &iAvailableMaps})
            list->clear();
        for (const PackagePtr& package : packages) {
            if (!package || package->isAllRegions())
                continue;
            if (package->needsTransfer())
                iPackagesToTransfer.append(package);
            if (package->showInAvailableUpdatesList())
                iAvailableUpdates.append(package);
            if (package->showInInstalledMapsList())
                iInstalledMaps.append(package);
            if (package->showInAvailableMapsList())
                iAvailableMaps.append(package);
        }
    }
    ShowNotificationBanner();
    formChartfixesModel();
    formInstalledMapsModel();
    formAvailableMapsModel();
    updateDeleteButton();
}

void NdsMapManagementScreen::releaseMapRows()
{
    for (TableViewMapRow* row : iPackageRows.keys())
        row->deleteLater();
    for (TableViewMapRow* row : iFullMapRows.keys())
        row->deleteLater();
    iPackageRows.clear();
    iFullMapRows.clear();
}

void NdsMapManagementScreen::formChartfixesModel()
{
    PackageList transfers;
    PackageList updates;
    {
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
        if (transfers.isEmpty())
            addTitleRow(table, row++, tr("Updates ready (%1)").arg(downloaded.size()));
        for (const NWholechart::MapInfo& map : downloaded) {
            if (map.Valid())
                addFullMapRow(table, row++, map);
        }
        return;
    }
    addTitleRow(table, row++, tr("Available updates"));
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
        if (dropsLateRegions(manager))
            iAvailableMaps.erase(std::remove_if(iAvailableMaps.begin(), iAvailableMaps.end(), isLateRegion),
                                 iAvailableMaps.end());
        available = iAvailableMaps;
        transfersWait = !iPackagesToTransfer.isEmpty();
    }

    QTableWidget* table = tableWidgetAddedMaps;
    int row = 0;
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
    if (!offered.isEmpty()) {
        addTitleRow(table, row++, tr("Full map reset & update"));
        for (const NWholechart::MapInfo& map : offered) {
            if (map.Valid())
                addFullMapRow(table, row++, map);
        }
    }
}

NdsMapManagementScreen::PackagePtr NdsMapManagementScreen::findPackageForButton(QObject* button)
{
    if (!button)
        return PackagePtr();
    const QString name = button->objectName();
    for (auto entry = iPackageRows.cbegin(); entry != iPackageRows.cend(); ++entry) {
        if (entry.key() && entry.key()->findChild<QAbstractButton*>(name) == button)
            return entry.value();
    }
    return PackagePtr();
}

bool NdsMapManagementScreen::isMarkedForDeletion(const PackagePtr& package) const
{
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
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->clearFocus();
}
