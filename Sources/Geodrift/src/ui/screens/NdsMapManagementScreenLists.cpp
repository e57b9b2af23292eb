// The map management screen's package lists and the three map tables.
#include "ui/screens/NdsMapManagementScreen.h"

#include <Lodestar/InstalledPackageWithState.h>

void NdsMapManagementScreen::AdjustUpdatesModel()
{
    for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps}) {
        table->clear();
        table->setRowCount(0);
    }
}

void NdsMapManagementScreen::formChartfixesModel() {}

void NdsMapManagementScreen::formInstalledMapsModel() {}

void NdsMapManagementScreen::formAvailableMapsModel() {}

NdsMapManagementScreen::PackagePtr NdsMapManagementScreen::findPackageForButton(QObject*)
{
    return PackagePtr();
}

bool NdsMapManagementScreen::isMarkedForDeletion(const PackagePtr& package) const
{
    for (const PackagePtr& marked : iMarkedForDeletion) {
        if (marked.data() == package.data())
            return true;
    }
    return false;
}

void NdsMapManagementScreen::configureMapTable(QTableWidget*) {}
