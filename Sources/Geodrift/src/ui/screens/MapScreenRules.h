#pragma once

#include "state/ApplicationState.h"
#include "ui/screens/MapTab.h"
// For its message types only: no message screen is made or touched here.
#include "ui/screens/NdsMessageScreen.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class InstalledPackageWithState;

// The map management screen's decisions, each a function of facts the screen has gathered: which
// list a package stands in, which page or message a tab request shows, what the notification
// banner says, what a message's answers do and where a map download may go. The screen gathers
// the facts, asks the rule and applies the answer to its widgets in its own order.
//
// Threads: any; the functions keep no state.
namespace MapScreenRules {

using PackagePtr = QSharedPointer<InstalledPackageWithState>;
using PackageList = QVector<PackagePtr>;
using Message = NdsMessageScreen::MessageScreenType;

// --- Package lists -------------------------------------------------------------------------------

// The screen's four lists, each in the order of the supervisor's list. A package can stand in two
// (an installed map with an update is an available update and an installed map).
struct PackageLists
{
    PackageList toTransfer;       // fetched, waiting for the head unit
    PackageList availableUpdates; // "Map updates"
    PackageList installedMaps;    // "Installed maps"
    PackageList availableMaps;    // "Add maps"
};

// The lists of the navigation packages; a package of all regions, or none, stands in none.
PackageLists partition(const PackageList& navigationPackages);

// True when "Add maps" leaves out the late regions (1401, 1402): a North American map ("NAM")
// whose release cycle ("yyyy.MM") is older than December 2017 or cannot be read.
bool dropsLateRegions(const QString& region, const QString& releaseCycle);
// The packages of the list that are not of a late region, in their order.
PackageList withoutLateRegions(const PackageList& packages);

// --- Tab selection -------------------------------------------------------------------------------

// What a tab request (a MapTab, or any other number) does to the remembered tab.
struct TabChoice
{
    bool unchanged = false;       // the request is the remembered tab: nothing at all happens
    int shown = MapTabChartfixes; // the tab to show
    bool remembered = false;      // the request becomes the remembered tab and the preferences close
};
TabChoice chooseTab(int request, int rememberedTab, bool preferencesOpen);

// Whether a full-map situation may take the place of the shown tab: only with a full-map manager,
// outside a full-map download and not for the preferences page.
bool fullMapChecksRun(bool hasManager, ApplicationState state, int shown);

// What the full-map manager and the supervisor say, for the full-map checks.
struct FullMapFacts
{
    bool applicationUpdateMandatory = false;
    bool softwareUpdateOffered = false; // a newer version, the question neither deferred nor skipped
    int mandatoryMaps = 0;
    QString firstMandatoryMap; // the id of the mandatory map with the lowest id; empty when invalid
    bool fullMapDownloaded = false;
    bool fullMapDownloading = false;
    qint64 projectedFree = 0;     // the head unit's projected free map space
    bool downloadStopped = false; // the state is FullMapDownloadStopped
    QString stoppedMap;           // the map the stop question concerns; empty when none is valid
};

// The full-map page that takes the place of the tab, if any.
struct FullMapPage
{
    enum Outcome
    {
        TabOnly,        // no full-map situation: the tab's page
        MessageOnly,    // the message on the map area instead of the tab
        MessageThenTab, // the message on the map area, then the tab's page (which may replace it)
        Nothing,        // the stop question without a map: nothing can be shown
    };
    Outcome outcome = TabOnly;
    Message message = NdsMessageScreen::SoftwareUpdateAvailableScreen;
    QString mapId;
    bool remembersMessageTab = false; // the map-area message becomes the remembered tab
};
FullMapPage fullMapPageFor(int shown, const FullMapFacts& facts);

// How the page of a shown tab is put on screen.
struct TabPage
{
    bool known = true;                       // false: no such tab; the first tab is shown and remembered
    bool preferencesPage = false;            // the main stack's preferences page, else its map area
    int mapsPage = MapTabChartfixes;         // the page of the map area's stack
    bool messageShown = false;               // the tab buttons are set as for a message on screen
    MapTab checkedButton = MapTabChartfixes; // the header button checked (MapTabPreferences: its own)
};
TabPage tabPageOf(int shown, int rememberedTab);

// --- Notification banner -------------------------------------------------------------------------

struct BannerFacts
{
    bool downloading = false;     // a package or full-map download runs
    bool packagesWaiting = false; // packages wait for the head unit
    bool fullMapsDownloaded = false;
    bool onBannerPage = false; // the preferences page, or a map tab (not the map-area message)
};

// The banner's content; the texts are sources of the context "NdsMapManagementScreen".
struct Banner
{
    bool shown = false;
    const char* title = nullptr;
    const char* text = nullptr;
    const char* colour = nullptr;
    const char* icon = nullptr;
};
Banner bannerFor(const BannerFacts& facts);

// --- Answers to messages -------------------------------------------------------------------------

// What pressing a button of a message does.
enum class Answer
{
    Nothing,
    StartFullMapDownload,      // "Continue": the download starts, its progress page follows
    ResumeFullMapDownload,     // "No" to stopping it: it goes on, its progress page again
    ResumeAfterLostConnection, // "Retry": the download retries by itself, its progress page again
    StopFullMapDownload,       // "Cancel" during it: it pauses, the stop question follows
    AbortFullMapDownload,      // "Yes" to stopping or discarding it
    KeepFullMapOffer,          // "Cancel"/"No" to resetting or discarding: back, the rows usable
    RetryDeviceCheck,
    DismissConnectionLost,
    ReconnectStick,
    ShowMapUpdates,
    ShowInstalledMaps,
    DiscardSettings,   // "Yes, discard"
    BackToPreferences, // "No, go back"
    BackFromQuitQuestion,
    Quit,
    OpenWebShop,
    DeferSoftwareUpdate, // "Later"
};
Answer primaryAnswer(Message message);
Answer secondaryAnswer(Message message);

// --- Map downloads -------------------------------------------------------------------------------

// Where the press of "Update" or "Add map" leads.
enum class DownloadPress
{
    StickFull,    // the download is larger than the stick's free bytes
    HeadUnitFull, // the head unit keeps no space after it
    Start,
};
// The stick first (its real free bytes), then the head unit (its projection of pending work,
// less the bytes the download adds there).
DownloadPress downloadPressOf(qint64 downloadSize, qint64 stickFree, qint64 projectedFree,
                              qint64 headUnitSize);

} // namespace MapScreenRules
