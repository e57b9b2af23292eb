#pragma once

#include <Lodestar/InstalledPackageWithState.h>
#include <Wholechart/MapInfo.h>

#include <QSharedPointer>
#include <QString>
#include <QWidget>

class NdsMapManagementScreen;
class ScreenSupervisor;

namespace Ui {
class TableViewMapRow;
}

namespace RowLooks {
struct RowFacts;
struct RowLook;
} // namespace RowLooks

// One line of the map management screen's tables: a package row (an installed or installable map
// package) or a full-map row (a whole map of the full-map manager), with its icon, title,
// description and at most one action button, one discard button and one selection check box,
// whose clicks reach the screen's slots. The screen creates the row with itself as parent, puts it
// into a table (which then owns it) and fills it with initializeMapRow or initializeFullMapRow,
// again whenever the package or map changes. Filling removes the connections it is about to
// make, so a row filled twice still calls each slot once per click.
//
// The buttons carry what they act on: the row's object names come from the package name or the
// map id ("row_Europe_West", "full_map_btnaction_AB12"), the full-map buttons the property
// "FullMapId"; "downloading" marks a cancel button for the style sheet.
//
// Threads: GUI thread only. A download that no longer fits on the head unit is cancelled through
// the screen after the current rebuild, never from inside it.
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
    Q_ENUM(RowAction)

    // A full-map row.
    TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                    const NWholechart::MapInfo& map);
    // A package row; inInstalledMapsList: it sits in the installed-maps table.
    TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                    QSharedPointer<InstalledPackageWithState> package, bool inInstalledMapsList);
    ~TableViewMapRow() override;

    // Fill the row from the current state of its package, resp. of its map in the manager's
    // table; a row without a package, or whose map the manager does not know, stays as it is.
    void initializeMapRow();
    void initializeFullMapRow();
    // Applies ":/Styles/TableViewMapRow.qss" again.
    void reloadStyleSheet();

    Ui::TableViewMapRow* form() const { return iForm; }
    const QSharedPointer<InstalledPackageWithState>& package() const { return iPackage; }
    // The map of a full-map row as it was when the row was made.
    const NWholechart::MapInfo& map() const { return iMap; }

    // What the package row offers in the screen's current mode; RowActionNone without a package.
    RowAction rowAction() const;
    // The description of the package row, resp. of the full-map row for the map as it is now.
    QString packageStateText(bool inInstalledMapsList) const;
    QString fullMapStateText(const NWholechart::MapInfo& map) const;
    // "Version %1   |   %2" of the installed package, or of its update package.
    QString prettyPackageInfo(bool useUpdatePackage) const;

    // The picture step (0 to 18) of a percentage.
    static int progressStep(int percent);
    // The whole percentage (0 to 100) of a full map's received bytes; 0 without a size.
    static int fullMapPercent(qint64 receivedBytes, qint64 sizeInBytes);

private:
    // What the package row's look depends on, asked of the package, the screen and the supervisor.
    RowLooks::RowFacts rowFacts() const;
    // The action, discard and selection widgets made usable and connected as the look says.
    void applyButtonOffers(const RowLooks::RowLook& look, const RowLooks::RowFacts& facts);
    void setObjectNames(const QString& prefix, const QString& id);
    // Replaces the title placeholder (only the first fill finds it) and lays the row out in the
    // language's direction.
    void setTitleAndDirection(const QString& title);
    void setIcon(const QString& picture);

    Ui::TableViewMapRow* iForm;
    ScreenSupervisor* iStewardManager;
    QSharedPointer<InstalledPackageWithState> iPackage;
    NWholechart::MapInfo iMap;
    NdsMapManagementScreen* iScreen;
    bool iInInstalledMapsList = false;
};
