// What the map management screen does for its tab buttons, the delete mode and the package rows.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/Preferences.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"
#include "ui/preferences/NdsPreferencesScreen.h"
#include "ui/rows/TableViewMapRow.h"
#include "ui/screens/MapScreenRules.h"

#include <Lodestar/InstalledPackageWithState.h>
#include <Lodestar/UpdatePackageWithState.h>
#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// Added in pixels to the measured label in updateDeleteButton: a text 120 wide gives a button 170
// wide.
constexpr int kDeleteButtonPadding = 50;

// Drops every entry that points to the package object.
void removeAll(NdsMapManagementScreen::PackageList& list, const NdsMapManagementScreen::PackagePtr& package)
{
    // remove_if moves the kept entries forward and erase cuts off the tail, so a package entered
    // twice goes in one call. A package that is not in the list changes nothing.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&package](const NdsMapManagementScreen::PackagePtr& entry) {
                                  // Entries match by object, not by content: two package objects
                                  // that describe the same map count as different.
                                  return entry.data() == package.data();
                              }),
               list.end());
}

// The rows whose package or map matches, guarded: a row's refill may ask the supervisor for
// something that rebuilds the tables and deletes the rows.
template <typename Rows, typename Match>
QList<QPointer<TableViewMapRow>> rowsWhere(const Rows& rows, Match match)
{
    // The matches are collected before any row is refilled. The callers loop over this list and
    // not over the row table, so a refill that changes the table cannot spoil a running iterator.
    QList<QPointer<TableViewMapRow>> found;
    for (auto entry = rows.cbegin(); entry != rows.cend(); ++entry) {
        if (entry.key() && match(entry.value()))
            found.append(entry.key());
    }
    return found;
}

// sender() is null when a slot is called directly instead of through a signal; the warning then
// carries an empty name.
QString objectNameOf(const QObject* object)
{
    return object ? object->objectName() : QString();
}

} // namespace

// --- Tab buttons ---------------------------------------------------------------------------------

void NdsMapManagementScreen::onChartfixesButtonPressed()
{
    logEnter("onChartfixesButtonPressed");
    // The add-maps button, finished downloads and message answers also come through here, so
    // nothing in this method may depend on sender().
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    // Read once, so that the choice of tab and the full head unit warning below go by the same
    // answer.
    const bool fullMapDownloading = iStewardManager->IsFullMapDownloading();
    // A running full-map download keeps the tab it was started from.
    if (!fullMapDownloading)
        iCurrentTab = manager && manager->IsFullMapOnly() ? MapTabAddMaps : MapTabChartfixes;
    // Unsaved edits stop the switch: iPreferencesOpen stays true and the page keeps its edits
    // until the user answers.
    if (iPreferencesOpen && iPreferencesScreen->hasUnsavedChanges()) {
        onShowMessageDiscardSettings(); // the tab is remembered for "Yes, discard"
        return;
    }
    iPreferencesOpen = false;
    // The warning needs all four conditions: a manager, no downloaded full map waiting, no
    // projected room and no full map under way. A projection of 0 bytes brings it up, a projection
    // of 1 byte does not.
    if (manager && NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager).isEmpty() &&
        iStewardManager->GetProjectedFreeMapSpace() <= 0 && !fullMapDownloading)
        showMessageScreen(NdsMessageScreen::HeadUnitFullScreen, QString());
    // So far the tab has only been stored in iCurrentTab; this refresh asks for the remembered
    // tab, and only while the window is visible.
    onUpdateMainWindowUI();
}

// The common path of the installed-maps and add-maps buttons. The tab is stored here only when the
// question about unsaved settings comes first; otherwise showSelectedMapsTab receives it directly.
void NdsMapManagementScreen::selectTabOfButton(int tab)
{
    if (iPreferencesOpen && iPreferencesScreen->hasUnsavedChanges()) {
        iCurrentTab = tab; // shown after "Yes, discard"
        onShowMessageDiscardSettings();
        return;
    }
    // Nothing unsaved is left at this point, so the page counts as closed and the next press of
    // the preferences button loads the stored values again.
    iPreferencesOpen = false;
    showSelectedMapsTab(tab);
    onUpdateMainWindowUI();
}

void NdsMapManagementScreen::onInstalledMapsButtonPressed()
{
    logEnter("onInstalledMapsButtonPressed");
    selectTabOfButton(MapTabInstalledMaps);
}

void NdsMapManagementScreen::onAddMapsButtonPressed()
{
    logEnter("onAddMapsButtonPressed");
    // With a manager that offers full maps only, the other handler does the work: it picks
    // MapTabAddMaps itself, or keeps the current tab while a full map is downloading. Without a
    // manager the ordinary path is taken.
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (manager && manager->IsFullMapOnly())
        onChartfixesButtonPressed();
    else
        selectTabOfButton(MapTabAddMaps);
}

void NdsMapManagementScreen::onPreferencesButtonPressed()
{
    logEnter("onPreferencesButtonPressed");
    // A page already open keeps the user's edits.
    if (!iPreferencesOpen)
        iPreferencesScreen->loadPreferences();
    // Set after the test above, which needs the old value: the first press loads the page, and a
    // second one finds the flag true and skips the load.
    iPreferencesOpen = true;
    showSelectedMapsTab(MapTabPreferences);
}

void NdsMapManagementScreen::openLocalisedPage(const QString& pattern) const
{
    // The language is put in lower case before the lookup. The pattern must hold a place marker
    // such as %1, which arg() replaces with the resulting code.
    const QString languageCode = mapLocaleCode(Preferences::instance().language().toLower());
    QDesktopServices::openUrl(QUrl(pattern.arg(languageCode)));
}

void NdsMapManagementScreen::onHelpButtonPressed()
{
    logEnter("onHelpButtonPressed");
    openLocalisedPage(supportUrl());
    // Help leaves the user where they were: an open preferences page stays with its edits,
    // otherwise the remembered tab is shown.
    showSelectedMapsTab(iPreferencesOpen ? MapTabPreferences : MapTabRemembered);
    retranslate();
}

void NdsMapManagementScreen::onShowMessageDiscardSettings()
{
    // This only asks. The answer arrives later in one of the message button slots, where
    // DiscardSettings drops the edits and BackToPreferences returns to them.
    logEnter("onShowMessageDiscardSettings");
    showMessageScreen(NdsMessageScreen::UnsavedSettingsScreen, QString());
}

// --- Refresh and package progress ----------------------------------------------------------------

void NdsMapManagementScreen::onUpdateMainWindowUI()
{
    logEnter("onUpdateMainWindowUI");
    // A hidden window is not brought up by a refresh; only its form texts and the delete button
    // are updated. iWasVisible is read later, when the user backs out of the quit question.
    if (isVisible()) {
        iWasVisible = true;
        showSelectedMapsTab(MapTabRemembered);
        retranslate();
        // Qt counts a minimised window as visible, so it gets this far and needs showNormal to
        // come back.
        if (isMinimized())
            showNormal();
        else
            show();
    }
    retranslateUi(this);
    // The form's text of the delete button knows nothing of the ticked rows.
    updateDeleteButton();
}

void NdsMapManagementScreen::onUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage,
                                              bool aUpdateFreeSpace)
{
    refreshPackageRows(aInstalledPackage);
    if (aUpdateFreeSpace)
        RefreshFreeSpaceBars();
}

// iPackageRows leads from row to package, so finding the rows of a package means walking all its
// values.
void NdsMapManagementScreen::refreshPackageRows(const PackagePtr& package)
{
    for (const QPointer<TableViewMapRow>& row :
         rowsWhere(iPackageRows, [&package](const PackagePtr& p) { return p.data() == package.data(); })) {
        // The guarded pointer turns null when its row is deleted, so a row lost during an earlier
        // refill is passed over.
        if (row)
            row->initializeMapRow();
    }
}

void NdsMapManagementScreen::refreshFullMapRows(const QString& mapId)
{
    // Full-map rows are matched by their ID text, case included, whereas package rows are matched
    // by object.
    for (const QPointer<TableViewMapRow>& row :
         rowsWhere(iFullMapRows, [&mapId](const QString& id) { return id == mapId; })) {
        if (row)
            row->initializeFullMapRow();
    }
}

// --- Delete mode ---------------------------------------------------------------------------------

void NdsMapManagementScreen::onCancelButtonPressed()
{
    onDeletionModeStateChange(QStringLiteral("#manage_mode_off"));
}

void NdsMapManagementScreen::onManageMapsButtonPressed()
{
    onDeletionModeStateChange(QStringLiteral("#manage_mode_on"));
}

void NdsMapManagementScreen::onDeletionModeStateChange(QString aLink)
{
    // Any text other than the two links leaves the mode and the marks alone, but still refreshes
    // the button and the window.
    log("onDeletionModeStateChange", aLink, Logger::ELogImportant);
    if (aLink == QLatin1String("#manage_mode_on")) {
        stackedManageInstalledMapsMode->setCurrentWidget(pageDeleteMaps);
        iDeleteMode = true;
    } else if (aLink == QLatin1String("#manage_mode_off")) {
        stackedManageInstalledMapsMode->setCurrentWidget(pageManageInstalledMaps);
        iDeleteMode = false;
        // Marks do not outlive the mode: cancelling drops them, and the next round starts with
        // none.
        iMarkedForDeletion.clear();
    }
    updateDeleteButton();
    onUpdateMainWindowUI(); // the rows in the new mode
}

void NdsMapManagementScreen::onCheckBoxMarked()
{
    QObject* box = sender();
    {
        // The lock covers both the search through the rows and the change to the marks. It ends
        // with the inner block, before the button is updated.
        QMutexLocker lock(&iMutex);
        const PackagePtr package = findPackageForButton(box);
        if (!package) {
            log("onCheckBoxMarked",
                QStringLiteral("Warning: checkbox %1 not found, no action performed.").arg(objectNameOf(box)),
                Logger::ELogWarning);
            return;
        }
        const auto* checkBox = qobject_cast<const QCheckBox*>(box);
        // Only a fully checked box adds a mark. A partly checked box, or a sender that is no check
        // box, takes the mark away.
        if (checkBox && checkBox->checkState() == Qt::Checked)
            iMarkedForDeletion.append(package);
        else
            removeAll(iMarkedForDeletion, package);
    }
    updateDeleteButton();
}

void NdsMapManagementScreen::onDeleteMapsPressed()
{
    logEnter("onDeleteMapsPressed");
    // A copy: each deletion may rebuild the screen before it returns.
    const PackageList selection = iMarkedForDeletion;
    for (const PackagePtr& package : selection)
        iStewardManager->DeleteMap(package);
    // Leaving the mode clears the marks, which the copy above has made safe to do at any point,
    // and disables the button again.
    onDeletionModeStateChange(QStringLiteral("#manage_mode_off"));
}

// Called with iMutex held from onButtonMapActionPressed, so locking iMutex in here would block on
// a mutex that is not recursive.
void NdsMapManagementScreen::updateDeleteButton()
{
    // The number of marks decides both state and label: 0 gives a disabled "Delete maps", 1 gives
    // "Delete 1 map", 3 gives "Delete 3 maps".
    const int marked = iMarkedForDeletion.size();
    pushButtonDeleteMaps->setEnabled(marked > 0);
    if (marked == 0)
        pushButtonDeleteMaps->setText(tr("Delete maps"));
    else if (marked == 1)
        pushButtonDeleteMaps->setText(tr("Delete 1 map"));
    else
        pushButtonDeleteMaps->setText(tr("Delete %1 maps").arg(marked));
    // Measured after the new text is set and with the button's own font, because the label's
    // length changes with the count and the language.
    const QFontMetrics metrics(pushButtonDeleteMaps->font());
    pushButtonDeleteMaps->setFixedWidth(metrics.horizontalAdvance(pushButtonDeleteMaps->text()) +
                                        kDeleteButtonPadding);
}

// --- Package rows --------------------------------------------------------------------------------

NdsMapManagementScreen::PackagePtr NdsMapManagementScreen::pressedPackage(QObject* button,
                                                                          const char* operation)
{
    // The caller must hold iMutex, since the search walks the row table without locking. A null
    // result has already been logged, so callers simply return.
    const PackagePtr package = findPackageForButton(button);
    if (!package)
        log(operation,
            QStringLiteral("Warning: button %1 not found, no action performed.").arg(objectNameOf(button)),
            Logger::ELogWarning);
    return package;
}

void NdsMapManagementScreen::onButtonMapActionPressed()
{
    QObject* button = sender();
    // Declared outside the locked block: the shared pointer keeps the package alive for the steps
    // below, even if the lists are rebuilt meanwhile.
    PackagePtr package;
    {
        QMutexLocker lock(&iMutex);
        package = pressedPackage(button, "onButtonMapActionPressed");
        if (!package)
            return;
        // Pressing the row's action button takes back its deletion mark, so that a later press on
        // the delete button does not include this package.
        if (isMarkedForDeletion(package)) {
            removeAll(iMarkedForDeletion, package);
            updateDeleteButton();
        }
        // Disabled before the request is made, so a second click cannot repeat it. The full-stick
        // case in startPressedDownload enables the button again.
        setMapRowButtonEnabled(package, button, false);
    }
    // Saved before the cancel or the start, since the refresh that follows either may move the
    // tables.
    storeScrollPositions();

    if (package->getState() == InstalledPackageWithState::StateFetching)
        cancelPressedDownload(button, package); // a cancel needs no room anywhere
    else
        startPressedDownload(button, package);
}

void NdsMapManagementScreen::cancelPressedDownload(QObject* button, const PackagePtr& package)
{
    setButtonDownloadingProperty(button, false);
    iStewardManager->CancelUpdate(package);
    // The supervisor handles the cancel and brings its running packages up to date first; the
    // window is refreshed last, so that it shows the result.
    iStewardManager->OnUpdateInstalledPackagesInProgress();
    log("onButtonMapActionPressed",
        QStringLiteral("Update Mainwindow UI to enable and disable mapaction buttons based on Headunit "
                       "used and free space when downloading a package is cancelled"),
        Logger::ELogImportant);
    onUpdateMainWindowUI();
}

void NdsMapManagementScreen::startPressedDownload(QObject* button, const PackagePtr& package)
{
    const char* operation = "onButtonMapActionPressed";
    // A package need not have an update attached; its download size then counts as 0.
    const UpdatePackageWithState* update = package->getUpdatePackage();
    const qint64 downloadSize = update ? update->getSizeInBytes() : 0;
    const bool offered = package->showInAvailableMapsList() || package->showInAvailableUpdatesList();
    // Read once, so that the log line and the decision below use the same figure.
    const qint64 stickFree = iStewardManager->GetUsbStorageInfo().bytesFree;
    log(operation,
        QStringLiteral("About to download %1 bytes on a usb stick with %2 bytes free.")
            .arg(downloadSize)
            .arg(stickFree),
        Logger::ELogDetail);
    // The last argument is the size only for a package offered as a map or an update. An offered
    // download of 300 bytes passes 300 twice; one in neither list passes 300 and 0.
    switch (MapScreenRules::downloadPressOf(
        downloadSize, stickFree, iStewardManager->GetProjectedFreeMapSpace(), offered ? downloadSize : 0)) {
    case MapScreenRules::DownloadPress::StickFull:
        // Nothing has started, so the button is given back for another try; telling the user is
        // left to the supervisor.
        setMapRowButtonEnabled(package, button, true);
        iStewardManager->ReportStickFull();
        break;
    case MapScreenRules::DownloadPress::HeadUnitFull:
        setButtonDownloadingProperty(button, false);
        showMessageScreen(NdsMessageScreen::HeadUnitFullScreen, QString());
        break;
    case MapScreenRules::DownloadPress::Start:
        setButtonDownloadingProperty(button, true);
        iStewardManager->UpdateMap(package, false);
        log(operation,
            QStringLiteral("Update Mainwindow UI to enable and disable mapaction buttons based on Headunit "
                           "used and free space when downloading a package"),
            Logger::ELogImportant);
        onUpdateMainWindowUI();
        break;
    }
}

void NdsMapManagementScreen::onButtonDiscardPressed()
{
    QObject* button = sender();
    PackagePtr package;
    {
        QMutexLocker lock(&iMutex);
        package = pressedPackage(button, "onButtonDiscardPressed");
        if (!package)
            return;
        package->initiateOperation();
        setMapRowButtonEnabled(package, button, false);
    }
    storeScrollPositions();

    // Taking a pending deletion back keeps its space taken on the head unit.
    const qint64 keptSize =
        package->getState() == InstalledPackageWithState::StateRemovalFetched ? package->getSizeInBytes() : 0;
    // Read before RestoreMap, which may itself change the projection; reading it afterwards could
    // count the kept size twice. With 100 bytes projected and 300 kept, the check below compares
    // 100 with 300.
    const qint64 projectedFree = iStewardManager->GetProjectedFreeMapSpace();
    // The restore goes ahead whether or not the space suffices. The message afterwards only
    // informs and takes nothing back.
    iStewardManager->RestoreMap(package);
    if (!ScreenSupervisor::FitsOnHeadUnit(projectedFree, keptSize))
        showMessageScreen(NdsMessageScreen::HeadUnitFullScreen, QString());
}
