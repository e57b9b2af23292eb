/*
 * Holds the map management screen's decisions as plain functions: which list a package belongs to,
 * which tab, message or banner is due, and what a message's buttons or a press on download lead
 * to. Each takes the facts as arguments and returns a value, touching no widget and keeping no
 * state, so the caller has to carry out the result. Where several situations apply at once, the
 * order of the tests is the priority.
 */
#include "ui/screens/MapScreenRules.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/screens/MapScreenConstants.h"

#include <Lodestar/InstalledPackageWithState.h>

#include <QCoreApplication>
#include <QDate>

#include <algorithm>

namespace MapScreenRules {

namespace {

// The two regions that North American full maps hold only from the release of December 2017 on.
constexpr int kLateRegions[] = {1401, 1402};

// Dereferences the package unchecked, so lists given to withoutLateRegions must hold no null
// entries. The lists made by partition meet this.
bool isLateRegion(const PackagePtr& package)
{
    return std::find(std::begin(kLateRegions), std::end(kLateRegions), package->getRegionId()) !=
           std::end(kLateRegions);
}

} // namespace

// The four tests are independent: one package can land in several lists or in none. Each list
// keeps the order of the input.
PackageLists partition(const PackageList& navigationPackages)
{
    PackageLists lists;
    for (const PackagePtr& package : navigationPackages) {
        // The null test must come first, since every call after it dereferences the package.
        if (!package || package->isAllRegions())
            continue;
        if (package->needsTransfer())
            lists.toTransfer.append(package);
        if (package->showInAvailableUpdatesList())
            lists.availableUpdates.append(package);
        if (package->showInInstalledMapsList())
            lists.installedMaps.append(package);
        if (package->showInAvailableMapsList())
            lists.availableMaps.append(package);
    }
    return lists;
}

// A cycle without a day is read as the first of its month, so "2017.11" is before 1 December 2017
// and drops the regions, while "2017.12" and later keep them. Text that does not parse, including
// an empty one, counts as too old.
bool dropsLateRegions(const QString& region, const QString& releaseCycle)
{
    if (region != QLatin1String("NAM"))
        return false;
    const QString format = QStringLiteral("yyyy.MM");
    const QDate cycle = QDate::fromString(releaseCycle, format);
    return !cycle.isValid() || cycle < QDate::fromString(QStringLiteral("2017.12"), format);
}

// Works on a copy, so the caller's list stays whole. remove_if moves the kept packages to the
// front in their order and erase cuts off the rest: regions 1400, 1401, 1500 become 1400, 1500.
PackageList withoutLateRegions(const PackageList& packages)
{
    PackageList kept = packages;
    kept.erase(std::remove_if(kept.begin(), kept.end(), isLateRegion), kept.end());
    return kept;
}

TabChoice chooseTab(int request, int rememberedTab, bool preferencesOpen)
{
    TabChoice choice;
    // Tested before the preferences, so it applies while they are open too. shown is not set in
    // this case; the caller has to look at unchanged first.
    if (request == rememberedTab) {
        choice.unchanged = true;
        return choice;
    }
    // While the preferences are open every request keeps them.
    if (preferencesOpen || request == MapTabPreferences) {
        // remembered is not set, so the tab behind the preferences is still known when they close.
        choice.shown = MapTabPreferences;
    } else if (request == MapTabRemembered) {
        choice.shown = rememberedTab;
    } else {
        // Only a tab asked for by its own value becomes the new remembered one. With installed
        // maps remembered and the preferences closed, a request for add maps shows that tab and
        // asks the caller to remember it.
        choice.shown = request;
        choice.remembered = true;
    }
    return choice;
}

// All three conditions are needed; a running full-map download or open preferences are each enough
// to hold the checks back.
bool fullMapChecksRun(bool hasManager, ApplicationState state, int shown)
{
    return hasManager && state != ApplicationState::FullMapDownloading && shown != MapTabPreferences;
}

FullMapPage fullMapPageFor(int shown, const FullMapFacts& facts)
{
    FullMapPage page;
    // Writes through a reference and returns a copy of page, so a flag set on page beforehand,
    // such as remembersMessageTab, is part of the result.
    const auto message = [&page](FullMapPage::Outcome outcome, Message type, const QString& mapId) {
        page.outcome = outcome;
        page.message = type;
        page.mapId = mapId;
        return page;
    };
    // The first situation that applies wins.
    if (facts.applicationUpdateMandatory || facts.softwareUpdateOffered) {
        page.remembersMessageTab = true;
        return message(FullMapPage::MessageOnly, NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
    }
    // A full map that is downloaded or still downloading silences the mandatory-map question and
    // the full head unit message, but not the stopped-download question below.
    const bool idle = !facts.fullMapDownloaded && !facts.fullMapDownloading;
    // Several mandatory maps ask on "Map updates" only, a single one on every tab. A mandatory
    // map that is not valid asks nothing.
    if (idle && ((facts.mandatoryMaps > 1 && shown == MapTabChartfixes) || facts.mandatoryMaps == 1) &&
        !facts.firstMandatoryMap.isEmpty())
        return message(FullMapPage::MessageOnly, NdsMessageScreen::MandatoryFullMapScreen,
                       facts.firstMandatoryMap);
    // Reached only when no mandatory map has asked, so that question takes precedence. Exactly 0
    // bytes left already counts as full.
    if (idle && facts.projectedFree <= 0 && shown == MapTabChartfixes)
        return message(FullMapPage::MessageOnly, NdsMessageScreen::HeadUnitFullScreen, QString());
    if (facts.downloadStopped) {
        if (facts.stoppedMap.isEmpty())
            return message(FullMapPage::Nothing, NdsMessageScreen::StopDownloadScreen, QString());
        // The question stays on the map-area page; another tab's page replaces it.
        return message(FullMapPage::MessageThenTab, NdsMessageScreen::StopDownloadScreen, facts.stoppedMap);
    }
    // No situation applied: the page goes back with its default values.
    return page;
}

// rememberedTab matters only for the preferences, where it keeps the maps page behind them on the
// right tab, including a message that was showing there.
TabPage tabPageOf(int shown, int rememberedTab)
{
    TabPage page;
    switch (shown) {
    case MapTabPreferences:
        page.preferencesPage = true;
        page.mapsPage = rememberedTab;
        page.messageShown = rememberedTab == MapTabMapsMessage;
        page.checkedButton = MapTabPreferences;
        break;
    case MapTabChartfixes:
    case MapTabInstalledMaps:
    case MapTabAddMaps:
        page.mapsPage = shown;
        // The cast is valid because only the three case values above reach it.
        page.checkedButton = static_cast<MapTab>(shown);
        break;
    case MapTabMapsMessage:
        // A message on the map area belongs to "Map updates".
        page.mapsPage = MapTabMapsMessage;
        page.messageShown = true;
        page.checkedButton = MapTabChartfixes;
        break;
    default:
        // A request that still stands for the remembered tab has no page of its own and ends here
        // too; chooseTab has to resolve it first.
        page.known = false;
        break;
    }
    return page;
}

// A running download takes precedence over updates waiting to be installed. The texts are only
// marked for translation, so the caller must translate them in the context
// "NdsMapManagementScreen".
Banner bannerFor(const BannerFacts& facts)
{
    Banner banner;
    banner.shown =
        facts.onBannerPage && (facts.downloading || facts.packagesWaiting || facts.fullMapsDownloaded);
    // Title, text, colour and icon stay unset, so the caller must check shown before using them.
    if (!banner.shown)
        return banner;
    if (facts.downloading) {
        banner.title = QT_TRANSLATE_NOOP("NdsMapManagementScreen", "Accessing information on the USB stick");
        banner.text = QT_TRANSLATE_NOOP("NdsMapManagementScreen",
                                        "Please do not disconnect your USB stick from the computer");
        banner.colour = MapScreen::kBannerColourDownloading;
        banner.icon = MapScreen::kBannerIconDownloading;
    } else {
        banner.title = QT_TRANSLATE_NOOP("NdsMapManagementScreen",
                                         "Map updates ready to be installed on the navigation system");
        banner.text = QT_TRANSLATE_NOOP("NdsMapManagementScreen",
                                        "To complete installation of updates, connect your USB stick "
                                        "to your vehicle and follow the\ninstructions on the display.");
        banner.colour = MapScreen::kBannerColourPending;
        banner.icon = MapScreen::kBannerIconPending;
    }
    return banner;
}

// There is no default case, so a compiler that checks enum switches can report a message added
// without an answer; a value outside the enum falls through to Nothing.
Answer primaryAnswer(Message message)
{
    switch (message) {
    case NdsMessageScreen::FullMapResetScreen:
    case NdsMessageScreen::MandatoryFullMapScreen:
        return Answer::StartFullMapDownload;
    case NdsMessageScreen::FullMapDownloadingScreen:
        return Answer::Nothing; // it has no primary button
    case NdsMessageScreen::ConnectionLostScreen:
        return Answer::RetryDeviceCheck;
    case NdsMessageScreen::DownloadConnectionLostScreen:
        return Answer::ResumeAfterLostConnection;
    case NdsMessageScreen::UsbStickTooSmallScreen:
    case NdsMessageScreen::DownloadUsbStickFullScreen:
    case NdsMessageScreen::FullMapDownloadFailedScreen:
        return Answer::ShowMapUpdates;
    case NdsMessageScreen::UsbStickFullScreen:
        return Answer::ReconnectStick;
    case NdsMessageScreen::HeadUnitFullScreen:
        return Answer::ShowInstalledMaps; // where maps can be marked for deletion
    case NdsMessageScreen::StopDownloadScreen:
    case NdsMessageScreen::DiscardUpdateScreen:
        return Answer::AbortFullMapDownload;
    case NdsMessageScreen::UnsavedSettingsScreen:
        return Answer::DiscardSettings;
    // The primary button is the one that stays: quitting is the secondary answer, so the two must
    // not be swapped.
    case NdsMessageScreen::QuitApplicationScreen:
        return Answer::BackFromQuitQuestion;
    case NdsMessageScreen::SoftwareUpdateAvailableScreen:
        return Answer::OpenWebShop;
    }
    return Answer::Nothing;
}

// Messages not listed give Nothing through the default, so a new message with a second button
// needs its own case here.
Answer secondaryAnswer(Message message)
{
    switch (message) {
    case NdsMessageScreen::FullMapResetScreen:
    case NdsMessageScreen::DiscardUpdateScreen:
        return Answer::KeepFullMapOffer;
    case NdsMessageScreen::FullMapDownloadingScreen:
    case NdsMessageScreen::DownloadConnectionLostScreen:
        return Answer::StopFullMapDownload;
    case NdsMessageScreen::ConnectionLostScreen:
        return Answer::DismissConnectionLost;
    // The counterpart of the primary answer: one button aborts the stopped download, the other
    // carries on with it.
    case NdsMessageScreen::StopDownloadScreen:
        return Answer::ResumeFullMapDownload;
    case NdsMessageScreen::UnsavedSettingsScreen:
        return Answer::BackToPreferences;
    case NdsMessageScreen::QuitApplicationScreen:
        return Answer::Quit;
    case NdsMessageScreen::SoftwareUpdateAvailableScreen:
        return Answer::DeferSoftwareUpdate;
    default:
        return Answer::Nothing;
    }
}

// The stick is tested first, so a download that fits neither place reports the stick. A size equal
// to the free space passes: 400 on 400 free goes on to the head unit test, 500 on 400 gives
// StickFull.
DownloadPress downloadPressOf(qint64 downloadSize, qint64 stickFree, qint64 projectedFree,
                              qint64 headUnitSize)
{
    if (downloadSize > stickFree)
        return DownloadPress::StickFull;
    // Uses its own size, as the space needed on the head unit is passed separately from the
    // download size.
    if (!ScreenSupervisor::FitsOnHeadUnit(projectedFree, headUnitSize))
        return DownloadPress::HeadUnitFull;
    return DownloadPress::Start;
}

} // namespace MapScreenRules
