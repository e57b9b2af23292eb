// The map management screen's free-space bars and notification banner.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"
#include "ui/screens/MapScreenConstants.h"
#include "ui/screens/MapScreenRules.h"

#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QProgressBar>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace {

// The same colour goes into the bar's style and into the free-space text, so both turn red
// together.
constexpr const char* kColourFull = "#ff0000";
constexpr const char* kColourFree = "#ffffff";
// At or below this many free bytes the stick counts as full (100 MiB).
constexpr qint64 kStickFullBytes = 104'857'600;

// The line of the add-maps table that holds its message row ("No maps available"); -1 when none.
int messageRowOf(const QTableWidget* table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // Lines without a cell widget give null and are passed over. The message row is told from
        // map rows by its object name, and the first match ends the search.
        const QWidget* cell = table->cellWidget(row, 0);
        if (cell && cell->objectName() == QLatin1String("TableViewMessageRow"))
            return row;
    }
    return -1;
}

} // namespace

// Collects what the banner depends on, lets MapScreenRules::bannerFor() choose, and hands the
// choice to showBanner(). It reads the current pages, so a caller that changes page must do so
// before calling it.
void NdsMapManagementScreen::ShowNotificationBanner()
{
    if (!iStewardManager)
        return;
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    // Without a full-map manager this and the downloaded fact below are false, and the banner
    // depends on packages alone.
    const bool fullMapsOffered =
        manager && !NWholechart::MapsByState(NWholechart::MapInfo::MapAvailable, manager).isEmpty();
    MapScreenRules::BannerFacts facts;
    // Package downloads and full-map downloads are tracked separately; either one counts as
    // downloading.
    facts.downloading = iStewardManager->IsDownloading() || iStewardManager->IsFullMapDownloading();
    facts.packagesWaiting = !iPackagesToTransfer.isEmpty();
    facts.fullMapsDownloaded =
        manager && !NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager).isEmpty();
    const QWidget* mainPage = stackedWidgetMainWindow->currentWidget();
    // The preferences page counts, and so does the maps page unless its inner area shows a
    // message. With pageManageMaps outside and pageMapsMessage inside, the fact is false.
    facts.onBannerPage =
        mainPage == pagePreferences ||
        (mainPage == pageManageMaps && stackedWidgetManageMaps->currentWidget() != pageMapsMessage);
    showBanner(MapScreenRules::bannerFor(facts));

    // The add-maps message row stands alone: its height follows the banner.
    if (iAvailableMaps.isEmpty() && !fullMapsOffered) {
        // This applies while neither packages nor full maps are on offer. With a full map on
        // offer, addMessageRow() gave the line the form's height, which must stay.
        const int messageRow = messageRowOf(tableWidgetAddedMaps);
        if (messageRow >= 0)
            adjustMessageRowHeight(tableWidgetAddedMaps, messageRow);
    }
}

// Applies one banner to both places that can show it, the maps page and the preferences page, so
// the user sees the same text after switching between them.
void NdsMapManagementScreen::showBanner(const MapScreenRules::Banner& banner)
{
    // Texts and styles stay as they were while hidden; they are set again before the next show.
    if (!banner.shown) {
        widgetNotificationBannerPlaceholder->hide();
        widgetPreferencesNotificationBannerPlaceholder->hide();
        return;
    }
    const QString iconStyle =
        QString::fromLatin1(MapScreen::kBannerIconStyle).arg(QLatin1String(banner.icon));
    const QString backgroundStyle =
        QString::fromLatin1(MapScreen::kBannerBackgroundStyle).arg(QLatin1String(banner.colour));
    for (Ui::NotificationBanner* form : {iNotificationBanner, iPreferencesNotificationBanner}) {
        // The rules deliver untranslated texts. They are translated at this point, so a changed
        // language takes effect the next time the banner is shown.
        form->labelNotificationTitle->setText(tr(banner.title));
        form->labelNotificationText->setText(tr(banner.text));
        form->frameNotificationIcon->setStyleSheet(iconStyle);
        form->widgetNotificationBannerBackground->setStyleSheet(backgroundStyle);
    }
    widgetNotificationBannerPlaceholder->show();
    widgetPreferencesNotificationBannerPlaceholder->show();
}

// Takes no status from the caller: the banner is worked out afresh from the supervisor's present
// state.
void NdsMapManagementScreen::OnDownloadStatusChanged()
{
    ShowNotificationBanner();
}

// Sets the bar to the used share of its own range. Both byte counts must be zero or more, because
// they are cast to unsigned: -1 would become the largest 64-bit number. The callers clamp them
// first.
void NdsMapManagementScreen::setSpaceBar(QProgressBar* bar, qint64 used, qint64 free, const char* operation)
{
    try {
        bar->setValue(UsedSpaceProgress(static_cast<quint64>(used), static_cast<quint64>(free),
                                        static_cast<quint64>(bar->minimum()),
                                        static_cast<quint64>(bar->maximum())));
    } catch (const std::invalid_argument& error) {
        log(operation, QStringLiteral("UsedSpaceProgress: %1").arg(QString::fromUtf8(error.what())),
            Logger::ELogDebug);
        // Reached when used and free are both zero, as for a stick that is not ready, or when the
        // bar's range is reversed.
        bar->setValue(0);
    }
}

void NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace()
{
    // This check also covers showStickStorage(), which uses the supervisor without testing it.
    if (!iStewardManager)
        return;
    // Read off this thread: its answer shows when it comes (showStickStorage), the latest till then.
    iStewardManager->RefreshUsbStorageInfo();
    showStickStorage();
}

// Shows the latest known stick state in one of three ways: an empty bar without text while an
// answer is pending, zeros when the stick is invalid or not ready, and otherwise the real figures.
void NdsMapManagementScreen::showStickStorage()
{
    // Logs under the name of the operation that starts the refresh, not under this method's own
    // name.
    const char* operation = "OnUpdateMemoryDriveFreeSpace";
    const StickStorage storage = iStewardManager->GetUsbStorageInfo();
    log(operation, QStringLiteral("device location: %1").arg(storage.stickPath), Logger::ELogDetail);

    QProgressBar* bar = iFooter->MemoryDriveProgressBar;
    if (storage.pending) {
        bar->setValue(0);
        iFooter->labelUSBDriveSpace->clear();
        return;
    }
    qint64 free = 0;
    qint64 total = 0;
    // If this fails, both counts stay zero: the colour is red, the text reports zero of zero, and
    // setSpaceBar() falls back to an empty bar.
    if (storage.valid && storage.ready) {
        free = qMax<qint64>(0, storage.bytesFree);
        total = qMax<qint64>(0, storage.bytesTotal);
        log(operation, QStringLiteral("Memory Drive free space: %1").arg(free), Logger::ELogDetail);
        log(operation, QStringLiteral("Memory Drive total space: %1 bytes").arg(total), Logger::ELogDetail);
    }
    // Clamped in case the stick reports more free bytes than its total; used is then zero.
    const qint64 used = qMax<qint64>(0, total - free);
    // Exactly 104,857,600 free bytes still gives red; one byte more gives white.
    const QLatin1String colour(free <= kStickFullBytes ? kColourFull : kColourFree);

    bar->setStyleSheet(QString::fromLatin1(MapScreen::kBarChunkStyle).arg(colour));
    // With a total of 1000 and 250 free, used is 750, and a bar from 0 to 100 stands at 75.
    setSpaceBar(bar, used, free, operation);
    iFooter->labelUSBDriveSpace->setText(freeSpaceText(colour, free, total));
}

// Shows the head unit's space as it is projected to be, not as it is now. The figures come from
// the supervisor and are clamped before they reach the bar and the text.
void NdsMapManagementScreen::UpdateNavigationDeviceFreeSpace()
{
    const char* operation = "UpdateNavigationDeviceFreeSpace";
    log(operation, QStringLiteral("Dynamic Update of HeadUnit Free space"), Logger::ELogDetail);
    if (!iStewardManager)
        return;
    const qint64 projectedUsed = iStewardManager->GetProjectedUsedMapSpace();
    const qint64 projectedFree = iStewardManager->GetProjectedFreeMapSpace();
    log(operation, QStringLiteral("HeadUnit free space: %1").arg(projectedFree), Logger::ELogDetail);
    log(operation, QStringLiteral("HeadUnit used space: %1").arg(projectedUsed), Logger::ELogDetail);

    // A projection below zero (more pending than the head unit holds) shows as nothing left.
    const qint64 used = qMax<qint64>(0, projectedUsed);
    const qint64 free = qMax<qint64>(0, projectedFree);
    // The head unit has no reserve threshold like the stick's: red means that nothing at all is
    // left after clamping.
    const QLatin1String colour(free == 0 ? kColourFull : kColourFree);

    QProgressBar* bar = iFooter->NavigationDeviceProgressBar;
    setSpaceBar(bar, used, free, operation);
    bar->setStyleSheet(QString::fromLatin1(MapScreen::kBarChunkStyle).arg(colour));
    // The total is the sum of the clamped values. With 1050 projected as used and -50 as free, the
    // text shows 0 free of 1050.
    iFooter->labelHeadUnitSpace->setText(freeSpaceText(colour, free, free + used));
}

// Updates both bars. The head unit's changes during this call although it stands second, since the
// timer only schedules the stick's. The timer is tied to this screen and does not fire after its
// destruction.
void NdsMapManagementScreen::RefreshFreeSpaceBars()
{
    QTimer::singleShot(MapScreen::kStickBarDelayMs, Qt::PreciseTimer, this,
                       &NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace);
    UpdateNavigationDeviceFreeSpace();
}

// Maps the used share onto the range from minimum to maximum, rounded to the nearest step. With 3
// used, 1 free and a range from 10 to 20, the share is 0.75, 7.5 rounds to 8, and the result is
// 18.
int NdsMapManagementScreen::UsedSpaceProgress(quint64 used, quint64 free, quint64 minimum, quint64 maximum)
{
    // The difference below is unsigned and would wrap to a huge number for a reversed range.
    if (minimum > maximum)
        throw std::invalid_argument("Minimum greater than maximum.");
    // Zero used and zero free would divide zero by zero, which has no meaningful share.
    // setSpaceBar() catches both exceptions and shows an empty bar.
    if (used == 0 && free == 0)
        throw std::invalid_argument("Total space is zero.");
    // In double precision throughout, so that a sum beyond 64 bits cannot wrap.
    const double share = static_cast<double>(used) / (static_cast<double>(used) + static_cast<double>(free));
    return static_cast<int>(std::round(share * static_cast<double>(maximum - minimum)) +
                            static_cast<double>(minimum));
}

// Builds the label beside a bar: the free amount in the given colour inside markup, then the total
// without it. The sentence is translated as a whole, so a language can put the two amounts in its
// own order.
QString NdsMapManagementScreen::freeSpaceText(const QString& colour, qint64 free, qint64 total)
{
    const QString freePart = QString::fromLatin1(MapScreen::kFreeSpaceMarkup).arg(colour, sizeText(free, 2));
    // Both at once, so that nothing in the free part is taken for a placeholder.
    return tr("%1 free of %2").arg(freePart, sizeText(total, 2));
}
