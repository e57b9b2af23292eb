// The rows of the map management screen's tables.
#include "ui/screens/NdsMapManagementScreen.h"

#include <Lodestar/InstalledPackageWithState.h>

#include <QScrollBar>

void NdsMapManagementScreen::addTitleRow(QTableWidget*, int, const QString&) {}

void NdsMapManagementScreen::addMessageRow(QTableWidget*, int, const QString&, const QString&) {}

void NdsMapManagementScreen::addMapRow(QTableWidget*, int, const PackagePtr&) {}

void NdsMapManagementScreen::addFullMapRow(QTableWidget*, int, const NWholechart::MapInfo&) {}

void NdsMapManagementScreen::adjustMessageRowHeight(QTableWidget*, int) {}

void NdsMapManagementScreen::storeScrollPositions()
{
    // A position stored before stays until it is put back.
    for (const auto& [table, saved] : scrollPositions()) {
        if (*saved == 0)
            *saved = table->verticalScrollBar()->value();
    }
}

void NdsMapManagementScreen::setMapRowButtonEnabled(const PackagePtr&, QObject*, bool) {}

void NdsMapManagementScreen::setFullMapRowButtonEnabled(const QString&, QObject*, bool) {}

void NdsMapManagementScreen::setButtonDownloadingProperty(QObject*, bool) {}
