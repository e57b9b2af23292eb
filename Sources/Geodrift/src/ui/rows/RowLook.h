#pragma once

// For its RowAction only: no row is made or touched here.
#include "ui/rows/TableViewMapRow.h"

#include <Lodestar/InstalledPackageWithState.h>

#include <QString>

#include <optional>

// What a package row of the map tables shows and offers, as a function of its package's state,
// its table, the screen's delete mode and the space left: the action, the picture, the button
// texts, which widgets are visible, usable and connected. The row gathers the facts, asks
// rowLookOf and applies the answer in its own order.
//
// Threads: any; the functions keep no state.
namespace RowLooks {

using RowAction = TableViewMapRow::RowAction;

// The rows' pictures; %1 = the progress step (0 to 18).
constexpr const char* kIconMap = ":/MainWindow/ic_map.png";
constexpr const char* kIconAdd = ":/MainWindow/ic_full_map_add.png";
constexpr const char* kIconDone = ":/MainWindow/ic_full_map_done.png";
constexpr const char* kIconPending = ":/MainWindow/ic_full_map_pending.png";
constexpr const char* kIconRequired = ":/MainWindow/ic_full_map_required.png";
constexpr const char* kIconProgress = ":/MainWindow/ic_progress_%1.png";

struct RowFacts
{
    InstalledPackageWithState::PackageState state = InstalledPackageWithState::StateUnknown;
    bool installed = false;
    bool inInstalledMapsList = false;
    bool deleteMode = false;
    bool hasUpdate = false;   // the package has an update package
    int downloadPercent = 0;  // of the update package
    qint64 updateSize = 0;    // of the update package
    qint64 projectedFree = 0; // the head unit's projected free map space (see asksProjectedFree)
    bool operationInitiated = false;
    bool marked = false; // ticked for deletion
};

// What the row offers.
RowAction rowActionOf(InstalledPackageWithState::PackageState state, bool installed, bool inInstalledMapsList,
                      bool deleteMode);
// The action button stands for an operation to start or cancel.
bool showsActionButton(RowAction action);
// Whether the look depends on the head unit's projected free map space.
bool asksProjectedFree(RowAction action, bool hasUpdate);

struct RowLook
{
    // How the action button is left.
    enum class ActionButton
    {
        Untouched, // no operation to offer, or a download cancelled for lack of space
        TooLarge,  // the update does not fit on the head unit: disabled and not connected
        Offered,   // connected; usable unless an operation is under way
    };

    RowAction action = TableViewMapRow::RowActionNone;
    QString icon;
    const char* actionText = nullptr;  // context "TableViewMapRow"; null: the text stays
    const char* discardText = nullptr; // likewise
    bool actionVisible = false;
    bool discardVisible = false;
    bool checkBoxVisible = false;
    // The "downloading" property as the icon is chosen; none: not written.
    std::optional<bool> downloading;
    // The running download no longer fits on the head unit: "downloading" false, the button
    // disabled, the download cancelled.
    bool cancelsDownload = false;
    ActionButton actionButton = ActionButton::Untouched;
    bool actionEnabled = false;
    bool discardOffered = false;  // connected
    bool discardEnabled = false;  // and the separator shown
    bool checkBoxTouched = false; // in delete mode: enabled or disabled as below
    bool checkBoxEnabled = false;
    bool checkBoxOffered = false; // connected, ticked as marked
    bool checkBoxChecked = false;
};

RowLook rowLookOf(const RowFacts& facts);

} // namespace RowLooks
