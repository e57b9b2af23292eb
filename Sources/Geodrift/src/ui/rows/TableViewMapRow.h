#pragma once

#include <Wholechart/MapInfo.h>

#include <QSharedPointer>
#include <QWidget>

class InstalledPackageWithState;
class NdsMapManagementScreen;
class ScreenSupervisor;

// One line of the map management screen's tables: a package row (an installed or installable map
// package) or a full-map row (a whole map of the full-map manager), with its icon, title,
// description and buttons, whose clicks reach the screen's slots.
//
// Threads: GUI thread only.
class TableViewMapRow : public QWidget
{
    Q_OBJECT

public:
    enum RowAction : qint32
    {
        RowActionNone = 0,
        RowActionCancel = 1,
        RowActionAdd = 2,
        RowActionUpdate = 3,
        RowActionDiscard = 4,
        RowActionSelect = 5,
    };

    // A full-map row.
    TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                    const NWholechart::MapInfo& map);
    // A package row; inInstalledMapsList: it sits in the installed-maps table.
    TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                    QSharedPointer<InstalledPackageWithState> package, bool inInstalledMapsList);
    ~TableViewMapRow() override;

    // Fill the row from the current state of its package or map.
    void initializeMapRow();
    void initializeFullMapRow();
    // Applies ":/Styles/TableViewMapRow.qss" again.
    void reloadStyleSheet();

private:
    ScreenSupervisor* iStewardManager;
    QSharedPointer<InstalledPackageWithState> iPackage;
    NWholechart::MapInfo iMap;
    NdsMapManagementScreen* iScreen;
    bool iInInstalledMapsList = false;
};
