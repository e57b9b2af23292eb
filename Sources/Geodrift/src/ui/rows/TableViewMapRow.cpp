/*
 * Fills one row widget of the map tables, either from a package or from a full map, depending on
 * which constructor made it. For a package, initializeMapRow gathers the facts, has rowLookOf turn
 * them into a look, writes texts and visibility, and leaves enabling and connecting to
 * applyButtonOffers. For a full map, initializeFullMapRow fetches the map's current entry by its
 * id and decides everything itself. Both can run again at any time: they first drop the
 * connections of the previous fill and then make only those the current state calls for.
 */
#include "ui/rows/TableViewMapRow.h"

#include "platform/LogTag.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/FormFonts.h"
#include "ui/common/StringUtilities.h"
#include "ui/common/UiUtilities.h"
#include "ui/rows/RowLook.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include "ui_TableViewMapRow.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <algorithm>

namespace {

using Installed = InstalledPackageWithState;

const char* const kStyleSheet = ":/Styles/TableViewMapRow.qss";
const char* const kIconStyle =
    "QFrame#frameMapIcon\n{\n    background: url(%1);    background-repeat: no-repeat;\n"
    "    background-position: center;\n}";
// Alignment is part of the title's own style sheet, so setTitleAndDirection swaps the whole style
// whenever it sets the layout direction.
const char* const kTitleStyleLeftToRight = "font:18px;color: #444444;border: none; Text-align:left;";
const char* const kTitleStyleRightToLeft = "font:18px;color: #444444;border: none; Text-align:right;";
const char* const kTitlePlaceholder = "%TITLE%";
const char* const kFullMapPrefix = "full_map_";

// Both sizes are stored on the action button as decimal text, not as numbers, so a reader has to
// convert them back.
const char* const kMapSizeProperty = "mapSizeProperty";
const char* const kFullMapSizeProperty = "fullMapSizeProperty";
const char* const kDownloadingProperty = "downloading";
const char* const kFullMapIdProperty = "FullMapId";

// A version name kept in its own left-to-right run in a right-to-left text: the bidi algorithm
// would otherwise tear "2024.Q2" apart and join its digits with the size that follows. The
// right-to-left mark after it lets the separator and the size read right to left again.
QString leftToRightRun(const QString& text)
{
    // Left-to-right languages get the text unchanged, without invisible characters in the label.
    if (!ScreenSupervisor::IsRightToLeftLanguage())
        return text;
    // The pop has to come before the mark: the mark must stand outside the embedded run to affect
    // what follows it.
    return QChar(0x202A) + text + QChar(0x202C) + QChar(0x200F); // embedding, pop, mark
}

// Logs the value read back from the widget beside the value that was meant to be stored, so a
// property that did not take shows up as a difference between the two.
void logStoredProperty(const QString& tag, const QString& name, const QVariant& readBack, qint64 value)
{
    Logger::LogAllowed(tag,
                       QStringLiteral("Stored property for map %1: property: %2 value: %3")
                           .arg(name, readBack.toString(), QString::number(value)),
                       true, Logger::ELogImportant, 0);
}

} // namespace

// iPackage stays null here, which makes initializeMapRow and rowAction return early on a full-map
// row. The map is copied into iMap and is not updated afterwards; initializeFullMapRow looks up
// the live state by iMap.packageId.
TableViewMapRow::TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                                 const NWholechart::MapInfo& map)
    : QWidget(screen), iForm(new Ui::TableViewMapRow), iStewardManager(supervisor), iMap(map), iScreen(screen)
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    iForm->setupUi(this);
    applyFonts(this, FormFonts::kMapRow);
    setObjectNames(QLatin1String(kFullMapPrefix), iMap.packageId);
}

// iMap is only a MapInvalid filler in a package row; what the row shows comes from iPackage, which
// may be null.
TableViewMapRow::TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                                 QSharedPointer<InstalledPackageWithState> package, bool inInstalledMapsList)
    : QWidget(screen), iForm(new Ui::TableViewMapRow), iStewardManager(supervisor),
      iPackage(std::move(package)), iMap(NWholechart::MapInfo::MapInvalid, 0), iScreen(screen),
      iInInstalledMapsList(inInstalledMapsList)
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    iForm->setupUi(this);
    applyFonts(this, FormFonts::kMapRow);
    // Reads iPackage because the parameter has already been moved from. Without a package the
    // names end after their role part.
    setObjectNames(QString(), iPackage ? iPackage->getName() : QString());
}

// Frees only the struct of pointers that setupUi filled. The widgets it points to are children of
// the row and are deleted by QWidget's destructor after this body.
TableViewMapRow::~TableViewMapRow()
{
    delete iForm;
}

void TableViewMapRow::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

// Integer division rounds down, so the last picture is kept for a finished download: 5 gives 90 /
// 100 = 0, 50 gives 9, 99 gives 1782 / 100 = 17 and only 100 gives 18. The clamp keeps an
// out-of-range percentage from naming a picture outside 0 to 18.
int TableViewMapRow::progressStep(int percent)
{
    return std::clamp(percent, 0, 100) * 18 / 100;
}

// Multiplies before dividing, as the integer quotient would otherwise be 0 until the very end:
// 1500 of 4000 bytes gives 150000 / 4000 = 37. Clamping the result covers a count that runs past
// the stated size.
int TableViewMapRow::fullMapPercent(qint64 receivedBytes, qint64 sizeInBytes)
{
    // A size of zero would divide by zero, and a negative one has no meaningful percentage.
    if (sizeInBytes <= 0)
        return 0;
    return static_cast<int>(std::clamp<qint64>(receivedBytes * 100 / sizeInBytes, 0, 100));
}

// Each name is prefix, role and stripped id in that order, such as "full_map_" + "btnaction_" +
// "AB12". Only the constructors call this, so refilling a row never renames its widgets.
void TableViewMapRow::setObjectNames(const QString& prefix, const QString& id)
{
    const QString stripped = StringUtilities::StripNonAlphaNumeric(id);
    const auto name = [&](const char* role) { return prefix + QLatin1String(role) + stripped; };
    setObjectName(name("row_"));
    iForm->labelMapTitle->setObjectName(name("title_"));
    iForm->labelDescription->setObjectName(name("desc_"));
    iForm->pushButtonMapAction->setObjectName(name("btnaction_"));
    iForm->pushButtonDiscard->setObjectName(name("btndiscard_"));
    iForm->checkBoxSelect->setObjectName(name("chkbox_"));
}

void TableViewMapRow::setTitleAndDirection(const QString& title)
{
    QString text = iForm->labelMapTitle->text();
    if (text.contains(QLatin1String(kTitlePlaceholder))) {
        // The title is a button: a single "&" would mark a shortcut instead of showing.
        QString shown = title;
        // Doubled on a copy, so "A & B" is written as "A && B" and displays with one ampersand,
        // while the caller's title stays as it was.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        iForm->labelMapTitle->setText(text.replace(QLatin1String(kTitlePlaceholder), shown));
    }
    // Done on every fill, outside the placeholder test, so a refill after a language change still
    // turns the row round.
    const bool rightToLeft = ScreenSupervisor::IsRightToLeftLanguage();
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    iForm->labelMapTitle->setStyleSheet(
        QLatin1String(rightToLeft ? kTitleStyleRightToLeft : kTitleStyleLeftToRight));
}

// The selector limits the background to the icon frame. A progress picture must arrive with its
// step already filled in: the one arg call here is used up by the template's own %1.
void TableViewMapRow::setIcon(const QString& picture)
{
    iForm->frameMapIcon->setStyleSheet(QString::fromLatin1(kIconStyle).arg(picture));
}

// Uses the same rule as rowFacts, so it agrees with the look of the last fill as long as the
// package and the screen's mode have not changed since. A row without a screen counts as not in
// delete mode.
TableViewMapRow::RowAction TableViewMapRow::rowAction() const
{
    if (!iPackage)
        return RowActionNone;
    return RowLooks::rowActionOf(iPackage->getState(), iPackage->isInstalled(), iInInstalledMapsList,
                                 iScreen && iScreen->isDeleteMode());
}

// Dereferences iPackage without a test, so it may be called only on a row that has a package;
// packageStateText checks first. If the update package is asked for but missing, the package's own
// version and size are used and a warning is logged.
QString TableViewMapRow::prettyPackageInfo(bool useUpdatePackage) const
{
    QString version = iPackage->getVersionName();
    qint64 size = iPackage->getSizeInBytes();
    if (useUpdatePackage) {
        if (const UpdatePackageWithState* update = iPackage->getUpdatePackage()) {
            version = update->getVersionName();
            size = update->getSizeInBytes();
        } else {
            Logger::LogAllowed(logTag(this, "prettyPackageInfo"),
                               QStringLiteral("No update package available for creating prettyPackageInfo"),
                               true, Logger::ELogWarning, 0);
        }
    }
    // Translated before the version is wrapped, so the translated word stays in the same
    // left-to-right run as the rest of the version.
    if (version.contains(QLatin1String("Update")))
        version.replace(QLatin1String("Update"), tr("Update"));
    return tr("Version %1   |   %2").arg(leftToRightRun(version), sizeText(size, 2));
}

// The table is a parameter because it decides which version is described: the installed one in the
// installed-maps table, the update package's in the other.
QString TableViewMapRow::packageStateText(bool inInstalledMapsList) const
{
    if (!iPackage)
        return tr("State Unknown");
    switch (iPackage->getState()) {
    case Installed::StateUpdateFetched:
    case Installed::StateNewMapFetched:
        return tr("Download complete");
    case Installed::StateUpdateAvailable:
    case Installed::StateNotInstalled:
        return prettyPackageInfo(!inInstalledMapsList);
    case Installed::StateFetching: {
        const UpdatePackageWithState* update = iPackage->getUpdatePackage();
        // At 42 percent this gives " (42%) ". The second percent sign is literal, since no digit
        // follows it. Without an update package the text goes without a figure.
        const QString suffix =
            update ? QStringLiteral(" (%1%) ").arg(update->getDownloadPercentage()) : QString();
        return tr("Downloading update") + suffix;
    }
    case Installed::StateInstalled:
        return prettyPackageInfo(false);
    case Installed::StateRemovalFetched:
    case Installed::StateRemovalFetching:
        return tr("Pending deletion");
    // Named instead of being left to a default, so a compiler that checks enum switches can point
    // out a state added later. Values outside the cases reach the same text below.
    case Installed::StateUnknown:
        break;
    }
    return tr("State Unknown");
}

// Only the state is taken from the argument; version and size come from iMap, the copy made with
// the row.
QString TableViewMapRow::fullMapStateText(const NWholechart::MapInfo& map) const
{
    switch (map.state) {
    case NWholechart::MapInfo::MapAvailable:
        return tr("Version %1   |   %2").arg(leftToRightRun(iMap.version), sizeText(iMap.sizeInBytes, 2));
    case NWholechart::MapInfo::MapDownloaded:
        return tr("Download complete");
    default:
        return tr("State Unknown");
    }
}

// Reads everything the look depends on in one go, so that a fill works from one set of values. The
// caller must have checked iPackage. Facts that do not apply keep the defaults of RowFacts, for
// example 0 percent and size 0 without an update package.
RowLooks::RowFacts TableViewMapRow::rowFacts() const
{
    RowLooks::RowFacts facts;
    facts.state = iPackage->getState();
    facts.installed = iPackage->isInstalled();
    facts.inInstalledMapsList = iInInstalledMapsList;
    facts.deleteMode = iScreen && iScreen->isDeleteMode();
    const UpdatePackageWithState* update = iPackage->getUpdatePackage();
    facts.hasUpdate = update != nullptr;
    if (update) {
        facts.downloadPercent = update->getDownloadPercentage();
        facts.updateSize = update->getSizeInBytes();
    }
    // Worked out ahead of the look because the action decides whether the free space has to be
    // asked for at all.
    const RowAction action =
        RowLooks::rowActionOf(facts.state, facts.installed, facts.inInstalledMapsList, facts.deleteMode);
    // When the look does not depend on the space, or there is no supervisor, projectedFree stays
    // 0.
    if (RowLooks::asksProjectedFree(action, facts.hasUpdate) && iStewardManager)
        facts.projectedFree = iStewardManager->GetProjectedFreeMapSpace();
    facts.operationInitiated = iPackage->isOperationInitiated();
    // The order of the tests matters: deleteMode can be true only if there is a screen, so iScreen
    // is not null by the time it is dereferenced.
    facts.marked = facts.deleteMode && action == RowActionSelect && iScreen->isMarkedForDeletion(iPackage);
    return facts;
}

// Facts and look are complete before the first widget changes. The steps after that depend on
// their order: old connections go before new ones are made, and the cancel branch overrides the
// "downloading" value written earlier.
void TableViewMapRow::initializeMapRow()
{
    if (!iPackage)
        return;
    const RowLooks::RowFacts facts = rowFacts();
    const RowLooks::RowLook look = RowLooks::rowLookOf(facts);
    Ui::TableViewMapRow& form = *iForm;

    setTitleAndDirection(iPackage->getName());
    form.labelDescription->setText(packageStateText(iInInstalledMapsList));
    // Hidden first on each fill; applyButtonOffers shows it again only when the discard button is
    // enabled.
    form.labelButtonSeparator->hide();
    // Qt::UniqueConnection prevents only duplicates. Without these disconnects, a button that
    // offered something in an earlier fill would go on calling its slot after the offer had gone.
    disconnect(form.pushButtonMapAction, &QPushButton::clicked, iScreen,
               &NdsMapManagementScreen::onButtonMapActionPressed);
    disconnect(form.pushButtonDiscard, &QPushButton::clicked, iScreen,
               &NdsMapManagementScreen::onButtonDiscardPressed);
    disconnect(form.checkBoxSelect, &QCheckBox::clicked, iScreen, &NdsMapManagementScreen::onCheckBoxMarked);

    // An empty optional leaves the property as an earlier fill set it, just as the null texts
    // below leave the button texts.
    if (look.downloading)
        form.pushButtonMapAction->setProperty(kDownloadingProperty, *look.downloading);
    if (look.actionText)
        form.pushButtonMapAction->setText(tr(look.actionText));
    if (look.discardText)
        form.pushButtonDiscard->setText(tr(look.discardText));
    form.pushButtonMapAction->setVisible(look.actionVisible);
    form.pushButtonDiscard->setVisible(look.discardVisible);
    form.checkBoxSelect->setVisible(look.checkBoxVisible);

    // Stored on every fill, even when the action button is hidden, so the property always belongs
    // to the latest fill.
    const qint64 downloadSize = iPackage->calculateDownloadSize();
    form.pushButtonMapAction->setProperty(kMapSizeProperty, QString::number(downloadSize));
    logStoredProperty(logTag(this, "initializeMapRow"), iPackage->getName(),
                      form.pushButtonMapAction->property(kMapSizeProperty), downloadSize);
    if (look.cancelsDownload) {
        // The running download no longer fits on the head unit. The cancel ends in a refresh of
        // the tables, so it waits until this rebuild is over.
        form.pushButtonMapAction->setProperty(kDownloadingProperty, false);
        // Stays disabled after applyButtonOffers, which does not touch the action button for a
        // look marked Untouched.
        form.pushButtonMapAction->setEnabled(false);
        if (iScreen)
            iScreen->cancelUpdateAfterRebuild(iPackage);
    }
    setIcon(look.icon);
    applyButtonOffers(look, facts);
}

// Second half of initializeMapRow: it relies on the disconnects made there and on the visibility
// already set. The choice is already in the look; the facts are passed only for the figures in the
// log line.
void TableViewMapRow::applyButtonOffers(const RowLooks::RowLook& look, const RowLooks::RowFacts& facts)
{
    Ui::TableViewMapRow& form = *iForm;
    if (look.actionButton == RowLooks::RowLook::ActionButton::TooLarge) {
        Logger::LogAllowed(logTag(this, "initializeMapRow"),
                           QStringLiteral("Disable mapaction button since updatePackage size %1 is greater "
                                          "than HeadUnit freespace %2")
                               .arg(facts.updateSize)
                               .arg(facts.projectedFree),
                           true, Logger::ELogImportant, 0);
        form.pushButtonMapAction->setEnabled(false);
    } else if (look.actionButton == RowLooks::RowLook::ActionButton::Offered) {
        // Connected even while disabled: a disabled button emits no clicked, so nothing reaches
        // the screen until a later fill enables it.
        form.pushButtonMapAction->setEnabled(look.actionEnabled);
        connect(form.pushButtonMapAction, &QPushButton::clicked, iScreen,
                &NdsMapManagementScreen::onButtonMapActionPressed, Qt::UniqueConnection);
    }
    if (look.discardOffered) {
        form.pushButtonDiscard->setEnabled(look.discardEnabled);
        form.labelButtonSeparator->setVisible(look.discardEnabled);
        connect(form.pushButtonDiscard, &QPushButton::clicked, iScreen,
                &NdsMapManagementScreen::onButtonDiscardPressed, Qt::UniqueConnection);
    }
    // Outside delete mode the check box keeps its enabled state; it is not visible then unless the
    // look says so.
    if (look.checkBoxTouched)
        form.checkBoxSelect->setEnabled(look.checkBoxEnabled);
    if (look.checkBoxOffered) {
        // A refill's setChecked emits no clicked: only the user's tick reaches the screen.
        form.checkBoxSelect->setChecked(look.checkBoxChecked);
        connect(form.checkBoxSelect, &QCheckBox::clicked, iScreen, &NdsMapManagementScreen::onCheckBoxMarked,
                Qt::UniqueConnection);
    }
}

// Unlike a package row, this one has no separate look: two flags, available and downloaded, drive
// texts, visibility and connections. Name, version, size and the mandatory flag come from iMap,
// while state and progress come from the fresh lookup.
void TableViewMapRow::initializeFullMapRow()
{
    const QString tag = logTag(this, "initializeFullMapRow");
    // Without a supervisor the lookup is made with a null manager; an empty or invalid result ends
    // the fill before any widget is touched.
    const NWholechart::MapInfo map = NWholechart::MapInfoById(
        iMap.packageId, iStewardManager ? iStewardManager->GetFullMapManager() : nullptr);
    if (map.packageId.isEmpty() || map.state == NWholechart::MapInfo::MapInvalid)
        return;
    Ui::TableViewMapRow& form = *iForm;
    // The two flags exclude each other. In any other state, such as MapDownloading, both are
    // false, so both buttons are hidden and neither is connected.
    const bool available = map.state == NWholechart::MapInfo::MapAvailable;
    const bool downloaded = map.state == NWholechart::MapInfo::MapDownloaded;

    setTitleAndDirection(downloaded ? tr("Full map reset & update - %1").arg(iMap.name) : iMap.name);
    form.labelDescription->setText(fullMapStateText(map));
    form.labelButtonSeparator->hide();
    // These are the full-map slots, not the ones initializeMapRow disconnects, so each fill clears
    // exactly the pair it may connect.
    disconnect(form.pushButtonMapAction, &QPushButton::clicked, iScreen,
               &NdsMapManagementScreen::onButtonFullMapActionPressed);
    disconnect(form.pushButtonDiscard, &QPushButton::clicked, iScreen,
               &NdsMapManagementScreen::onButtonFullMapDiscardPressed);

    form.pushButtonMapAction->setVisible(available);
    form.pushButtonMapAction->setEnabled(available);
    form.pushButtonDiscard->setVisible(downloaded);
    form.pushButtonDiscard->setEnabled(downloaded);
    form.checkBoxSelect->hide();
    // Only the button that is shown gets a new text; the hidden one keeps its old text.
    if (available)
        form.pushButtonMapAction->setText(iMap.mandatory ? tr("Use map") : tr("Reset map"));
    if (downloaded)
        form.pushButtonDiscard->setText(tr("Cancel update"));

    form.pushButtonMapAction->setProperty(kFullMapSizeProperty, QString::number(iMap.sizeInBytes));
    logStoredProperty(tag, iMap.name, form.pushButtonMapAction->property(kFullMapSizeProperty),
                      iMap.sizeInBytes);

    // The step goes into the picture name before setIcon sees it: 30 of 120 bytes is 25 percent,
    // 25 * 18 / 100 = 4, hence ic_progress_4.png.
    if (map.state == NWholechart::MapInfo::MapDownloading)
        setIcon(QString::fromLatin1(RowLooks::kIconProgress)
                    .arg(progressStep(fullMapPercent(map.progress, map.sizeInBytes))));
    else
        setIcon(QLatin1String(downloaded ? RowLooks::kIconPending : RowLooks::kIconRequired));

    // The map id is put on the very button that gets connected, and before the connection is made,
    // so a click always comes from a button that already carries its id.
    if (available) {
        form.pushButtonMapAction->setProperty(kFullMapIdProperty, iMap.packageId);
        connect(form.pushButtonMapAction, &QPushButton::clicked, iScreen,
                &NdsMapManagementScreen::onButtonFullMapActionPressed, Qt::UniqueConnection);
    } else if (downloaded) {
        form.pushButtonDiscard->setProperty(kFullMapIdProperty, iMap.packageId);
        connect(form.pushButtonDiscard, &QPushButton::clicked, iScreen,
                &NdsMapManagementScreen::onButtonFullMapDiscardPressed, Qt::UniqueConnection);
    }
}
