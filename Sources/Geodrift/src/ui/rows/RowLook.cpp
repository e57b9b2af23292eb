/*
 * Works out how a map row looks from a set of facts about its package. rowLookOf() first lets
 * rowActionOf() turn the package state and the kind of list into one action; picture, texts,
 * buttons and check box then follow from that action. The helpers read look.action, so it has to
 * be set before they run. No state is kept between calls.
 */
#include "ui/rows/RowLook.h"

#include "supervisor/ScreenSupervisor.h"

#include <QCoreApplication>

namespace RowLooks {

namespace {

using Installed = InstalledPackageWithState;

// Returns the untranslated source text: QT_TRANSLATE_NOOP just marks it for extraction, so it
// still needs a lookup in the "TableViewMapRow" context. Null for actions without an action
// button.
const char* actionTextOf(RowAction action)
{
    switch (action) {
    case TableViewMapRow::RowActionCancel:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Cancel");
    case TableViewMapRow::RowActionAdd:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Add map");
    case TableViewMapRow::RowActionUpdate:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Update");
    default:
        return nullptr;
    }
}

// Chosen by state because three states share RowActionDiscard. The cases have to match those
// rowActionOf() maps to that action, or a visible discard button gets a null text.
const char* discardTextOf(Installed::PackageState state)
{
    switch (state) {
    case Installed::StateNewMapFetched:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Discard new map");
    case Installed::StateRemovalFetched:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Cancel deletion");
    case Installed::StateUpdateFetched:
        return QT_TRANSLATE_NOOP("TableViewMapRow", "Cancel update");
    default:
        return nullptr;
    }
}

// The picture and the "downloading" property as the action chooses them.
void setIconOf(RowLook& look, const RowFacts& facts)
{
    look.icon = QLatin1String(kIconDone);
    switch (look.action) {
    case TableViewMapRow::RowActionCancel:
        look.downloading = true;
        // Without an update package the done picture set above stays, although the row counts as
        // downloading.
        if (facts.hasUpdate)
            look.icon =
                QString::fromLatin1(kIconProgress).arg(TableViewMapRow::progressStep(facts.downloadPercent));
        break;
    case TableViewMapRow::RowActionAdd:
        look.icon = QLatin1String(kIconAdd);
        break;
    case TableViewMapRow::RowActionUpdate:
        look.icon = QLatin1String(kIconMap);
        look.downloading = false;
        break;
    case TableViewMapRow::RowActionDiscard:
        look.icon = QLatin1String(kIconPending);
        break;
    default:
        break;
    }
}

// The action button of a row with an update package.
void setActionButtonOf(RowLook& look, const RowFacts& facts)
{
    if (!showsActionButton(look.action) || !facts.hasUpdate)
        return;
    // A running download with no projected space left is flagged here and its button is not
    // offered: 0 ends here, 1 goes on to the offer below.
    if (look.action == TableViewMapRow::RowActionCancel && facts.projectedFree <= 0) {
        look.cancelsDownload = true;
        return;
    }
    // Cancel skips the size check, since it needs no room on the device.
    if (look.action != TableViewMapRow::RowActionCancel &&
        !ScreenSupervisor::FitsOnHeadUnit(facts.projectedFree, facts.updateSize)) {
        look.actionButton = RowLook::ActionButton::TooLarge;
        return;
    }
    look.actionButton = RowLook::ActionButton::Offered;
    // While an operation is under way the button stays offered but disabled.
    look.actionEnabled = !facts.operationInitiated;
}

} // namespace

RowAction rowActionOf(Installed::PackageState state, bool installed, bool inInstalledMapsList,
                      bool deleteMode)
{
    switch (state) {
    case Installed::StateUpdateFetched:
    case Installed::StateRemovalFetched:
    case Installed::StateNewMapFetched:
        return TableViewMapRow::RowActionDiscard;
    // The installed-maps list never offers the update itself; there such a row can just be
    // selected, and that in delete mode.
    case Installed::StateUpdateAvailable:
        if (!inInstalledMapsList)
            return TableViewMapRow::RowActionUpdate;
        return deleteMode ? TableViewMapRow::RowActionSelect : TableViewMapRow::RowActionNone;
    case Installed::StateFetching:
        // The installed-maps table shows the download without a button.
        return installed && inInstalledMapsList ? TableViewMapRow::RowActionNone
                                                : TableViewMapRow::RowActionCancel;
    case Installed::StateInstalled:
        return deleteMode ? TableViewMapRow::RowActionSelect : TableViewMapRow::RowActionNone;
    case Installed::StateNotInstalled:
        return TableViewMapRow::RowActionAdd;
    case Installed::StateUnknown:
    case Installed::StateRemovalFetching:
        break;
    }
    return TableViewMapRow::RowActionNone;
}

bool showsActionButton(RowAction action)
{
    return action == TableViewMapRow::RowActionCancel || action == TableViewMapRow::RowActionAdd ||
           action == TableViewMapRow::RowActionUpdate;
}

// Same condition as the guard in setActionButtonOf(): when this is false, projectedFree is not
// read. Keep the two in step.
bool asksProjectedFree(RowAction action, bool hasUpdate)
{
    return hasUpdate && showsActionButton(action);
}

RowLook rowLookOf(const RowFacts& facts)
{
    RowLook look;
    look.action = rowActionOf(facts.state, facts.installed, facts.inInstalledMapsList, facts.deleteMode);
    setIconOf(look, facts);
    look.actionText = actionTextOf(look.action);
    if (look.action == TableViewMapRow::RowActionDiscard)
        look.discardText = discardTextOf(facts.state);
    look.actionVisible = showsActionButton(look.action);
    look.discardVisible = look.action == TableViewMapRow::RowActionDiscard;
    // Visible even on rows that cannot be selected, such as one being fetched; those get a
    // disabled box.
    look.checkBoxVisible = facts.deleteMode && facts.inInstalledMapsList;
    setActionButtonOf(look, facts);
    look.discardOffered = look.discardVisible;
    look.discardEnabled = look.discardOffered && !facts.operationInitiated;
    look.checkBoxTouched = facts.deleteMode;
    look.checkBoxEnabled = facts.deleteMode && look.action == TableViewMapRow::RowActionSelect;
    look.checkBoxOffered = look.checkBoxEnabled;
    // A mark on a row that cannot be selected now is not shown.
    look.checkBoxChecked = look.checkBoxOffered && facts.marked;
    return look;
}

} // namespace RowLooks
