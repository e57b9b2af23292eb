// The map management screen's page and tab selection and its message pages.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <array>

namespace {

// The five buttons of one header form.
struct HeaderButtons
{
    QPushButton* chartfixes;
    QPushButton* installedMaps;
    QPushButton* addMaps;
    QPushButton* preferences;
    QPushButton* help;
};

template <typename... Headers> std::array<HeaderButtons, sizeof...(Headers)> buttonsOf(Headers*... headers)
{
    return {{HeaderButtons{headers->pushButtonChartfixes, headers->pushButtonInstalledMaps,
                           headers->pushButtonAddMaps, headers->pushButtonPreferences,
                           headers->pushButtonHelp}...}};
}

// The map that a stopped full-map download concerns: the one the user paused, else one whose
// pause has not been taken over yet, one interrupted by the download itself, or one on offer.
NWholechart::MapInfo stoppedDownloadMap(const std::shared_ptr<NWholechart::IManager>& manager)
{
    for (const NWholechart::MapInfo::State state :
         {NWholechart::MapInfo::MapPaused, NWholechart::MapInfo::MapDownloading,
          NWholechart::MapInfo::MapInterrupted, NWholechart::MapInfo::MapAvailable}) {
        const NWholechart::MapInfoMap maps = NWholechart::MapsByState(state, manager);
        if (!maps.isEmpty())
            return maps.first();
    }
    return NWholechart::MapInfo();
}

} // namespace

QWidget* NdsMapManagementScreen::mapsPage(int tab) const
{
    switch (tab) {
    case MapTabChartfixes:
        return pageChartfixes;
    case MapTabInstalledMaps:
        return pageInstalledMaps;
    case MapTabAddMaps:
        return pageAddMaps;
    case MapTabMapsMessage:
        return pageMapsMessage;
    default:
        return nullptr;
    }
}

std::shared_ptr<NWholechart::IManager> NdsMapManagementScreen::fullMapManager() const
{
    return iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
}

void NdsMapManagementScreen::showSelectedMapsTab(int tab)
{
    logEnter("showSelectedMapsTab");
    if (tab == iCurrentTab)
        return;
    int shown = tab;
    if (iPreferencesOpen || tab == MapTabPreferences) {
        shown = MapTabPreferences;
    } else if (tab == MapTabRemembered) {
        shown = iCurrentTab;
    } else {
        iCurrentTab = tab;
        iPreferencesOpen = false;
    }

    // A full-map situation takes the place of the requested tab.
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (manager && iStewardManager->GetState() != ApplicationState::FullMapDownloading &&
        shown != MapTabPreferences) {
        const NWholechart::MapInfoMap downloaded =
            NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager);
        const NWholechart::MapInfoMap mandatory = NWholechart::MandatoryMaps(manager);
        const bool noFullMapDownload = !iStewardManager->IsFullMapDownloading();

        if (manager->IsApplicationUpdateMandatory() ||
            (iStewardManager->IsToolUpdateAvailable() && !iSoftwareUpdateDeferred &&
             !iSkipSoftwareUpdateQuestion)) {
            showOnMapArea(NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
            iCurrentTab = MapTabMapsMessage;
            return;
        }
        if (downloaded.isEmpty() && noFullMapDownload &&
            ((mandatory.size() > 1 && shown == MapTabChartfixes) || mandatory.size() == 1)) {
            const NWholechart::MapInfo required = mandatory.first(); // the lowest map id
            if (required.Valid()) {
                showOnMapArea(NdsMessageScreen::MandatoryFullMapScreen, required.packageId);
                return;
            }
        }
        if (downloaded.isEmpty() && iStewardManager->GetProjectedFreeMapSpace() <= 0 && noFullMapDownload &&
            shown == MapTabChartfixes) {
            showOnMapArea(NdsMessageScreen::HeadUnitFullScreen, QString());
            return;
        }
        if (iStewardManager->GetState() == ApplicationState::FullMapDownloadStopped) {
            const NWholechart::MapInfo stopped = stoppedDownloadMap(manager);
            if (!stopped.Valid()) {
                log("showSelectedMapsTab",
                    QStringLiteral("No full map is in a download state, the stop question cannot be shown."),
                    Logger::ELogWarning);
                return;
            }
            // The question stays on the map-area page; another tab's page replaces it.
            showOnMapArea(NdsMessageScreen::StopDownloadScreen, stopped.packageId);
        }
    }

    const auto headers = buttonsOf(iZephHeader, iLumoHeader, iOstrandHeader, iQRTHeader);
    const auto check = [&headers](QPushButton* HeaderButtons::*button) {
        for (const HeaderButtons& header : headers)
            (header.*button)->setChecked(true);
    };
    switch (shown) {
    case MapTabPreferences:
        enableTabButtons(iCurrentTab == MapTabMapsMessage, true);
        check(&HeaderButtons::preferences);
        stackedWidgetMainWindow->setCurrentWidget(pagePreferences);
        if (QWidget* page = mapsPage(iCurrentTab))
            stackedWidgetManageMaps->setCurrentWidget(page);
        break;
    case MapTabChartfixes:
    case MapTabInstalledMaps:
    case MapTabAddMaps:
    case MapTabMapsMessage: {
        enableTabButtons(shown == MapTabMapsMessage, true);
        static constexpr QPushButton* HeaderButtons::*kTabButtons[] = {
            &HeaderButtons::chartfixes, &HeaderButtons::installedMaps, &HeaderButtons::addMaps,
            &HeaderButtons::chartfixes};
        check(kTabButtons[shown]);
        stackedWidgetMainWindow->setCurrentWidget(pageManageMaps);
        stackedWidgetManageMaps->setCurrentWidget(mapsPage(shown));
        break;
    }
    default:
        log("showSelectedMapsTab",
            QStringLiteral("Warning: Unsupported tab selected %1, revert to first tab.").arg(iCurrentTab),
            Logger::ELogWarning);
        iCurrentTab = MapTabChartfixes;
        stackedWidgetMainWindow->setCurrentWidget(pageManageMaps);
        stackedWidgetManageMaps->setCurrentWidget(pageChartfixes);
        break;
    }
    ShowNotificationBanner();
}

void NdsMapManagementScreen::enableTabButtons(bool messageShown, bool navigationAllowed)
{
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (!manager)
        return;
    bool tabs = true;
    bool extra = false; // the one tab that stays usable while the others are locked
    if (!navigationAllowed || !iStewardManager->IsDeviceCheckComplete()) {
        tabs = false;
    } else {
        const int mandatory = NWholechart::MandatoryMaps(manager).size();
        const bool downloaded =
            !NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager).isEmpty();
        if ((mandatory > 1 || downloaded) && !iStewardManager->IsFullMapDownloading()) {
            extra = true;
            tabs = false;
        } else if (mandatory == 1 || messageShown) {
            extra = iPreferencesOpen;
            tabs = false;
        }
    }
    const bool fullMapOnly = manager->IsFullMapOnly();
    for (const HeaderButtons& header : buttonsOf(iZephHeader, iLumoHeader, iOstrandHeader, iQRTHeader)) {
        header.chartfixes->setEnabled(!fullMapOnly && (tabs || extra));
        header.installedMaps->setEnabled(!fullMapOnly && tabs);
        header.addMaps->setEnabled(fullMapOnly ? tabs || extra : tabs);
        header.preferences->setEnabled(navigationAllowed);
        header.help->setEnabled(navigationAllowed);
    }
}

void NdsMapManagementScreen::showOnMapArea(NdsMessageScreen::MessageScreenType type, const QString& fullMapId)
{
    enableTabButtons(true, true);
    // The connection-lost message concerns no map: its form without one, on every device.
    if (type == NdsMessageScreen::ConnectionLostScreen)
        iMapsMessageScreen->showMessage(type);
    else
        iMapsMessageScreen->showMessage(type, fullMapId);
    stackedWidgetMainWindow->setCurrentWidget(pageManageMaps);
    stackedWidgetManageMaps->setCurrentWidget(pageMapsMessage);
    ShowNotificationBanner();
}

void NdsMapManagementScreen::showMessageScreen(NdsMessageScreen::MessageScreenType type,
                                               const QString& fullMapId)
{
    if (type == NdsMessageScreen::UnsavedSettingsScreen || type == NdsMessageScreen::QuitApplicationScreen) {
        enableTabButtons(true, false);
        iMessageScreen->showMessage(type);
        stackedWidgetMainWindow->setCurrentWidget(pageMessage);
        ShowNotificationBanner();
        return;
    }
    if (type == NdsMessageScreen::FullMapDownloadingScreen ||
        type == NdsMessageScreen::SoftwareUpdateAvailableScreen)
        iCurrentTab = MapTabMapsMessage;
    showOnMapArea(type, fullMapId);
}

void NdsMapManagementScreen::showQuitApplicationScreen()
{
    showMessageScreen(NdsMessageScreen::QuitApplicationScreen, QString());
}

void NdsMapManagementScreen::showMandatoryFullMapDownloadingScreen()
{
    logEnter("showMandatoryFullMapDownloadingScreen");
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (!manager) {
        log("showMandatoryFullMapDownloadingScreen",
            QStringLiteral("Full map manager not initialized, unable to show downloading screen"),
            Logger::ELogWarning);
        return;
    }
    // A download that lost its connection retries on its own: it is still the running one.
    NWholechart::MapInfoMap running = NWholechart::MapsByState(NWholechart::MapInfo::MapDownloading, manager);
    if (running.isEmpty())
        running = NWholechart::MapsByState(NWholechart::MapInfo::MapInterrupted, manager);
    if (running.isEmpty()) {
        log("showMandatoryFullMapDownloadingScreen",
            QStringLiteral("No full maps in download state, unable to show downloading screen"),
            Logger::ELogWarning);
        return;
    }
    const NWholechart::MapInfo map = running.first();
    if (map.Valid())
        showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, map.packageId);
}
