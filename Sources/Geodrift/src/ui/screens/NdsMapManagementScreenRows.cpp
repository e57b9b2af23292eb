// The rows of the map management screen's tables.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/common/FormFonts.h"
#include "ui/common/UiUtilities.h"
#include "ui/rows/TableViewMapRow.h"
#include "ui/screens/MapScreenConstants.h"

#include "ui_TableViewMessageRow.h"
#include "ui_TableViewTitleRow.h"

#include <Lodestar/InstalledPackageWithState.h>
#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QAbstractButton>
#include <QScrollBar>

namespace {

// Chosen by standaloneMessageRowHeight() for a message that is the table's main content; the idle
// height below is its counterpart.
constexpr int kMessageRowHeightWaiting = 227; // something downloads or waits for the head unit
constexpr int kMessageRowHeightIdle = 301;
// Goes to the chartfixes table while a mandatory full map exists, the same case in which the row
// shows its icon.
constexpr int kMessageRowHeightFullMapRequired = 196;
constexpr int kMessageRowIconHeight = 72;

// Puts the widget into line row of the table, which then owns it; the table grows to hold the line
// and never shrinks here.
void placeRow(QTableWidget* table, int row, QWidget* widget, int height)
{
    // The cell has to exist before the widget goes in: setCellWidget() ignores a position outside
    // the table. A new table can have no column at all, so column 0 is made first.
    if (table->columnCount() < 1)
        table->setColumnCount(1);
    if (table->rowCount() < row + 1)
        table->setRowCount(row + 1);
    // The table deletes a widget that already sat in this cell, so pointers to a replaced row must
    // not be used afterwards.
    table->setCellWidget(row, 0, widget);
    table->setRowHeight(row, height);
}

// The first button in the row's tree with that object name.
void enableNamedButton(QWidget* row, const QString& name, bool enabled)
{
    // A missing row or a row without such a button is passed over silently, so callers need not
    // know which buttons a row has.
    if (!row)
        return;
    if (QAbstractButton* button = row->findChild<QAbstractButton*>(name))
        button->setEnabled(enabled);
}

} // namespace

// Fills line row with a heading built from the title form. Lines after the table's end are created
// by placeRow(); a null table or a negative row adds nothing.
void NdsMapManagementScreen::addTitleRow(QTableWidget* table, int row, const QString& title)
{
    if (!table || row < 0)
        return;
    // The screen is the parent just until placeRow() hands the widget to the table.
    auto* widget = new QWidget(this);
    applyStyleSheetFile(QLatin1String(MapScreen::kTitleRowStyleSheet), widget);
    // The form object merely holds pointers. The labels it creates are children of widget, so they
    // outlive this local variable.
    Ui::TableViewTitleRow form;
    form.setupUi(widget);
    applyFonts(widget, FormFonts::kTitleRow);
    // The title replaces the placeholder inside the form's own text, which keeps whatever the form
    // puts around it.
    form.labelTitle->setText(form.labelTitle->text().replace(QLatin1String("%TITLE%"), title));
    placeRow(table, row, widget, widget->height());
}

// Builds a row that stands for an empty or blocked table. The row first gets the form's height;
// the full-map state, the table and the waiting packages then decide which title label shows,
// whether the icon shows and how high the line ends up.
void NdsMapManagementScreen::addMessageRow(QTableWidget* table, int row, const QString& title,
                                           const QString& message)
{
    if (!table || row < 0)
        return;
    auto* widget = new QWidget(this);
    applyStyleSheetFile(QLatin1String(MapScreen::kMessageRowStyleSheet), widget);
    Ui::TableViewMessageRow form;
    form.setupUi(widget);
    applyFonts(widget, FormFonts::kMessageRow);
    // Both title labels get the same text because just one of them is made visible further down.
    form.labelTitleMessageRow->setText(title);
    form.labelTitleUpdateRequired->setText(title);
    form.labelMessage->setText(message);
    // Read before the widget goes into the table, which resizes its cell widgets to fit the line.
    const int formHeight = widget->height();
    placeRow(table, row, widget, formHeight);

    // Without a supervisor or a full-map manager both facts below are false, and the row is an
    // ordinary message.
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    const bool fullMapOffered =
        manager && !NWholechart::MapsByState(NWholechart::MapInfo::MapAvailable, manager).isEmpty();
    const bool fullMapRequired = manager && !NWholechart::MandatoryMaps(manager).isEmpty();

    // A mandatory full map changes the look of the row in the chartfixes table alone; the other
    // tables keep the plain title.
    const bool requiredMessage = fullMapRequired && table == tableWidgetChartfixes;
    if (requiredMessage) {
        form.frameIcon->setStyleSheet(QString::fromLatin1(MapScreen::kMessageRowIconStyle)
                                          .arg(QLatin1String(MapScreen::kMessageRowIcon)));
        form.frameIcon->setFixedHeight(kMessageRowIconHeight);
    }
    form.frameIcon->setVisible(requiredMessage);
    form.labelTitleMessageRow->setVisible(!requiredMessage);
    form.labelTitleUpdateRequired->setVisible(requiredMessage);

    int height = formHeight;
    // The order of the cases matters. In the chartfixes table a required full map gives 196 even
    // while packages wait; without one, an empty transfer list gives the standalone height, and a
    // filled list leaves the form's height. The add-maps table keeps the form's height while a
    // full map is on offer.
    if (table == tableWidgetInstalledMaps || (table == tableWidgetAddedMaps && !fullMapOffered))
        height = standaloneMessageRowHeight();
    else if (table == tableWidgetChartfixes && fullMapRequired)
        height = kMessageRowHeightFullMapRequired;
    else if (table == tableWidgetChartfixes && iPackagesToTransfer.isEmpty())
        height = standaloneMessageRowHeight();
    table->setRowHeight(row, height);
}

int NdsMapManagementScreen::standaloneMessageRowHeight() const
{
    // Either a running download or one package in the transfer list is enough for 227; with
    // neither the result is 301. Without a supervisor the list alone decides.
    const bool waiting =
        (iStewardManager && iStewardManager->IsDownloading()) || !iPackagesToTransfer.isEmpty();
    return waiting ? kMessageRowHeightWaiting : kMessageRowHeightIdle;
}

// Resizes a line that already exists and, unlike placeRow(), adds none. ShowNotificationBanner()
// uses it when the banner state may have changed.
void NdsMapManagementScreen::adjustMessageRowHeight(QTableWidget* table, int row)
{
    if (table && row >= 0 && table->rowCount() > row)
        table->setRowHeight(row, standaloneMessageRowHeight());
}

// Adds the row of one map package and registers it, so that setMapRowButtonEnabled() can later
// find it by its package.
void NdsMapManagementScreen::addMapRow(QTableWidget* table, int row, const PackagePtr& package)
{
    if (!table || row < 0)
        return;
    auto* mapRow = new TableViewMapRow(this, iStewardManager, package, table == tableWidgetInstalledMaps);
    // The row is the key and the package the value, so one package can have rows in several
    // tables.
    iPackageRows.insert(mapRow, package);
    placeRow(table, row, mapRow, mapRow->height());
    // Comes last, when the row already has its line in the table and its entry in iPackageRows, so
    // a lookup made during the call finds it.
    mapRow->initializeMapRow();
}

// The counterpart of addMapRow() for full maps. iFullMapRows keeps the package id alone, which is
// what setFullMapRowButtonEnabled() compares.
void NdsMapManagementScreen::addFullMapRow(QTableWidget* table, int row, const NWholechart::MapInfo& map)
{
    if (!table || row < 0)
        return;
    auto* mapRow = new TableViewMapRow(this, iStewardManager, map);
    if (!iFullMapRows.contains(mapRow))
        iFullMapRows.insert(mapRow, map.packageId);
    placeRow(table, row, mapRow, mapRow->height());
    mapRow->initializeFullMapRow();
}

void NdsMapManagementScreen::storeScrollPositions()
{
    // A position stored before stays until it is put back.
    for (const auto& [table, saved] : scrollPositions()) {
        // Zero doubles as "nothing stored". A table scrolled to the top therefore stores nothing,
        // and restoreScrollPositions() leaves it alone.
        if (*saved == 0)
            *saved = table->verticalScrollBar()->value();
    }
}

// Switches the button of the same name in the rows of this package, so that a package listed in
// two tables shows the same state in both. The button passed in supplies its object name; it need
// not belong to one of those rows.
void NdsMapManagementScreen::setMapRowButtonEnabled(const PackagePtr& package, QObject* button, bool enabled)
{
    if (!button)
        return;
    const QString name = button->objectName();
    for (auto entry = iPackageRows.cbegin(); entry != iPackageRows.cend(); ++entry) {
        // Packages are compared by address: a second object describing the same map does not
        // match.
        if (entry.value().data() == package.data())
            enableNamedButton(entry.key(), name, enabled);
    }
}

// Works like setMapRowButtonEnabled(), but matches rows by map id, so the caller needs no map
// object.
void NdsMapManagementScreen::setFullMapRowButtonEnabled(const QString& mapId, QObject* button, bool enabled)
{
    if (!button)
        return;
    const QString name = button->objectName();
    for (auto entry = iFullMapRows.cbegin(); entry != iFullMapRows.cend(); ++entry) {
        if (entry.value() == mapId)
            enableNamedButton(entry.key(), name, enabled);
    }
}

void NdsMapManagementScreen::setButtonDownloadingProperty(QObject* button, bool downloading)
{
    // An object that is no push button, or a null one, gets no property; the style sheet is
    // applied again all the same.
    if (auto* pushButton = qobject_cast<QPushButton*>(button))
        pushButton->setProperty("downloading", downloading);
    // Rules that select on the property take effect only when the sheet is applied again.
    applyStyleSheetFile(QLatin1String(MapScreen::kScreenStyleSheet), this);
}

// Cancels a download from the event loop, after the current call has returned, so that the
// cancellation cannot change rows or package lists while the caller still works on them.
void NdsMapManagementScreen::cancelUpdateAfterRebuild(const PackagePtr& package)
{
    // The set of pending cancels keeps a package from being queued twice when this is called again
    // before the first cancel has run.
    if (!package || !iStewardManager || iPendingCancels.contains(package.data()))
        return;
    iPendingCancels.insert(package.data());
    Logger::LogAllowed(tag("cancelUpdateAfterRebuild"),
                       QStringLiteral("The download of %1 no longer fits on the head unit: it is cancelled.")
                           .arg(package->getName()),
                       true, Logger::ELogImportant, 0);
    // With this as the context object, Qt drops the queued call if the screen is destroyed first.
    // The lambda holds package by value, so the address kept in iPendingCancels still belongs to
    // it when the call runs.
    QMetaObject::invokeMethod(
        this,
        [this, package] {
            // Taken out before CancelUpdate(), so that a new request made during that call is
            // accepted.
            iPendingCancels.remove(package.data());
            iStewardManager->CancelUpdate(package);
            iStewardManager->OnUpdateInstalledPackagesInProgress();
        },
        Qt::QueuedConnection);
}
