// The map management screen's page and tab selection and its message pages.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/screens/HeaderButtons.h"
#include "ui/screens/MapScreenRules.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <array>

namespace {

// The map that a stopped full-map download concerns: the one the user paused, else one whose
// pause has not been taken over yet, one interrupted by the download itself, or one on offer.
NWholechart::MapInfo stoppedDownloadMap(const std::shared_ptr<NWholechart::IManager>& manager)
{
    // The list is in order of preference: a paused map wins over an interrupted one even if both
    // exist. Within one state the first entry is taken.
    for (const NWholechart::MapInfo::State state :
         {NWholechart::MapInfo::MapPaused, NWholechart::MapInfo::MapDownloading,
          NWholechart::MapInfo::MapInterrupted, NWholechart::MapInfo::MapAvailable}) {
        const NWholechart::MapInfoMap maps = NWholechart::MapsByState(state, manager);
        if (!maps.isEmpty())
            return maps.first();
    }
    // An empty MapInfo means that no map is in one of these states; the caller tests Valid()
    // before using its id.
    return NWholechart::MapInfo();
}

// What the full-map manager and the supervisor say for the full-map checks; questionAllowed: the
// software-update question is neither deferred nor to be skipped.
MapScreenRules::FullMapFacts fullMapFactsOf(const std::shared_ptr<NWholechart::IManager>& manager,
                                            const ScreenSupervisor& supervisor, bool questionAllowed)
{
    MapScreenRules::FullMapFacts facts;
    // The manager is used without a check, so callers must pass one that exists.
    const NWholechart::MapInfoMap mandatory = NWholechart::MandatoryMaps(manager);
    facts.applicationUpdateMandatory = manager->IsApplicationUpdateMandatory();
    facts.softwareUpdateOffered = supervisor.IsToolUpdateAvailable() && questionAllowed;
    facts.mandatoryMaps = mandatory.size();
    // The id stays at its default when nothing is mandatory or when the first entry is not valid.
    if (!mandatory.isEmpty() && mandatory.first().Valid()) // the lowest map id
        facts.firstMandatoryMap = mandatory.first().packageId;
    facts.fullMapDownloaded =
        !NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager).isEmpty();
    facts.fullMapDownloading = supervisor.IsFullMapDownloading();
    facts.projectedFree = supervisor.GetProjectedFreeMapSpace();
    facts.downloadStopped = supervisor.GetState() == ApplicationState::FullMapDownloadStopped;
    // The search for the stopped map is made just for a stopped download; otherwise stoppedMap
    // keeps its default.
    if (facts.downloadStopped) {
        const NWholechart::MapInfo stopped = stoppedDownloadMap(manager);
        if (stopped.Valid())
            facts.stoppedMap = stopped.packageId;
    }
    return facts;
}

} // namespace

// Gives the same five buttons of the four brand headers in one form, so that callers can set them
// in a loop. Hidden headers are included, which keeps them in step with the visible one.
std::array<HeaderButtons, 4> NdsMapManagementScreen::headerButtons() const
{
    // The four headers are unrelated generated classes. The generic lambda works because they use
    // the same button names; a header that lacks one would not compile.
    const auto buttonsOf = [](auto* header) {
        return HeaderButtons{header->pushButtonChartfixes, header->pushButtonInstalledMaps,
                             header->pushButtonAddMaps, header->pushButtonPreferences,
                             header->pushButtonHelp};
    };
    return {
        {buttonsOf(iZephHeader), buttonsOf(iLumoHeader), buttonsOf(iOstrandHeader), buttonsOf(iQRTHeader)}};
}

// Translates a tab number into its page within the maps area. Null tells showTabPage() to leave
// that area as it is.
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

// Gives null without a supervisor. A manager that is not null therefore also proves that
// iStewardManager is set, and showSelectedMapsTab() and enableTabButtons() rely on that.
std::shared_ptr<NWholechart::IManager> NdsMapManagementScreen::fullMapManager() const
{
    return iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
}

// Switches to a tab in steps: chooseTab() decides what the request means, the full-map checks may
// put a message in its place, and showTabPage() then shows the page. The early returns leave the
// later steps undone.
void NdsMapManagementScreen::showSelectedMapsTab(int tab)
{
    logEnter("showSelectedMapsTab");
    const MapScreenRules::TabChoice choice = MapScreenRules::chooseTab(tab, iCurrentTab, iPreferencesOpen);
    // Nothing is touched here, neither the remembered tab nor the banner.
    if (choice.unchanged)
        return;
    // A choice that is not to be remembered is still shown below, while iCurrentTab keeps its
    // earlier value.
    if (choice.remembered) {
        iCurrentTab = tab;
        iPreferencesOpen = false;
    }
    // A full-map situation takes the place of the requested tab.
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    const ApplicationState state =
        iStewardManager ? iStewardManager->GetState() : ApplicationState::NoDeviceConnected;
    if (MapScreenRules::fullMapChecksRun(manager != nullptr, state, choice.shown)) {
        const MapScreenRules::FullMapPage page = MapScreenRules::fullMapPageFor(
            choice.shown, fullMapFactsOf(manager, *iStewardManager,
                                         !iSoftwareUpdateDeferred && !iSkipSoftwareUpdateQuestion));
        // False means that no tab page may follow: a message already fills the maps area, or there
        // is nothing to show.
        if (!showFullMapPage(page))
            return;
    }
    // Gets the remembered tab besides the shown one, since the two differ when the choice was not
    // remembered.
    showTabPage(MapScreenRules::tabPageOf(choice.shown, iCurrentTab));
    // Follows the page change because the banner depends on which page is current.
    ShowNotificationBanner();
}

// Carries out the full-map decision. The result tells showSelectedMapsTab() whether to go on to
// the tab page.
bool NdsMapManagementScreen::showFullMapPage(const MapScreenRules::FullMapPage& page)
{
    switch (page.outcome) {
    case MapScreenRules::FullMapPage::TabOnly:
        return true;
    case MapScreenRules::FullMapPage::Nothing:
        log("showSelectedMapsTab",
            QStringLiteral("No full map is in a download state, the stop question cannot be shown."),
            Logger::ELogWarning);
        return false;
    case MapScreenRules::FullMapPage::MessageOnly:
    case MapScreenRules::FullMapPage::MessageThenTab:
        // Both message outcomes prepare the message in the same way. With MessageThenTab the
        // caller goes on and sets the page itself; with MessageOnly the message stays in front.
        showOnMapArea(page.message, page.mapId);
        if (page.remembersMessageTab)
            iCurrentTab = MapTabMapsMessage;
        break;
    }
    return page.outcome == MapScreenRules::FullMapPage::MessageThenTab;
}

// Shows the page that the rules picked. A known page sets the tab buttons and checks one of them;
// an unknown one is logged and puts the remembered tab back to the first.
void NdsMapManagementScreen::showTabPage(const MapScreenRules::TabPage& page)
{
    if (page.known) {
        enableTabButtons(page.messageShown, true);
        // The button is checked in the four headers alike, so the selection is right whichever
        // brand's header is visible.
        for (const HeaderButtons& header : headerButtons())
            header.buttonOf(page.checkedButton)->setChecked(true);
    } else {
        // Logged before the reset below, so that the message names the unsupported tab and not its
        // replacement.
        log("showSelectedMapsTab",
            QStringLiteral("Warning: Unsupported tab selected %1, revert to first tab.").arg(iCurrentTab),
            Logger::ELogWarning);
        iCurrentTab = MapTabChartfixes;
    }
    stackedWidgetMainWindow->setCurrentWidget(page.preferencesPage ? pagePreferences : pageManageMaps);
    // A page without a place in the maps area gives null, and the area keeps its last page behind
    // the one now shown.
    if (QWidget* mapsArea = mapsPage(page.mapsPage))
        stackedWidgetManageMaps->setCurrentWidget(mapsArea);
}

// Decides which header buttons can be used. messageShown says that a message fills the maps area;
// navigationAllowed set to false locks the whole header, help and preferences included. Without a
// full-map manager the buttons keep their present state.
void NdsMapManagementScreen::enableTabButtons(bool messageShown, bool navigationAllowed)
{
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (!manager)
        return;
    // Two flags describe the three tabs: tabs opens them together, extra opens a single one while
    // tabs is off.
    bool tabs = true;
    bool extra = false; // the one tab that stays usable while the others are locked
    // Until the device check is complete the three tabs are locked, while preferences and help
    // still follow navigationAllowed.
    if (!navigationAllowed || !iStewardManager->IsDeviceCheckComplete()) {
        tabs = false;
    } else {
        const int mandatory = NWholechart::MandatoryMaps(manager).size();
        const bool downloaded =
            !NWholechart::MapsByState(NWholechart::MapInfo::MapDownloaded, manager).isEmpty();
        // With two mandatory maps, or one downloaded full map, and no full-map download running,
        // extra leaves one tab open. During a full-map download this case is passed over and the
        // next one is tried.
        if ((mandatory > 1 || downloaded) && !iStewardManager->IsFullMapDownloading()) {
            extra = true;
            tabs = false;
        } else if (mandatory == 1 || messageShown) {
            // With the preferences open, one tab stays usable as the way back to the maps area;
            // otherwise the three are locked.
            extra = iPreferencesOpen;
            tabs = false;
        }
    }
    // Decides which tab extra stands for: normally chartfixes, on a full-map-only device the
    // add-maps tab. Chartfixes and installed maps are then locked in any case.
    const bool fullMapOnly = manager->IsFullMapOnly();
    for (const HeaderButtons& header : headerButtons()) {
        header.chartfixes->setEnabled(!fullMapOnly && (tabs || extra));
        header.installedMaps->setEnabled(!fullMapOnly && tabs);
        header.addMaps->setEnabled(fullMapOnly ? tabs || extra : tabs);
        header.preferences->setEnabled(navigationAllowed);
        header.help->setEnabled(navigationAllowed);
    }
}

// Puts a message into the maps area, with the header still in reach. The pages are switched before
// the banner is updated, because the banner is chosen by the current page.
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

// Picks where a message goes. Unsaved settings and quitting take the whole window and lock
// navigation until they are answered; the other types go to the maps area through showOnMapArea().
void NdsMapManagementScreen::showMessageScreen(NdsMessageScreen::MessageScreenType type,
                                               const QString& fullMapId)
{
    if (type == NdsMessageScreen::UnsavedSettingsScreen || type == NdsMessageScreen::QuitApplicationScreen) {
        // False for navigation disables preferences and help too, so the user cannot leave the
        // question by the header.
        enableTabButtons(true, false);
        iMessageScreen->showMessage(type);
        stackedWidgetMainWindow->setCurrentWidget(pageMessage);
        ShowNotificationBanner();
        return;
    }
    // These two are remembered as the current tab, so the next tab request is compared with the
    // message and not with the tab that was open before.
    if (type == NdsMessageScreen::FullMapDownloadingScreen ||
        type == NdsMessageScreen::SoftwareUpdateAvailableScreen)
        iCurrentTab = MapTabMapsMessage;
    showOnMapArea(type, fullMapId);
}

void NdsMapManagementScreen::showQuitApplicationScreen()
{
    showMessageScreen(NdsMessageScreen::QuitApplicationScreen, QString());
}

// Shows the progress message for the full map now being downloaded. When no manager or no running
// download is found, it logs a warning and leaves the current page in place.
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
    // If several maps are in that state, the first in the manager's order is shown.
    const NWholechart::MapInfo map = running.first();
    if (map.Valid())
        showMessageScreen(NdsMessageScreen::FullMapDownloadingScreen, map.packageId);
}
