#pragma once

#include "platform/LogTag.h"
#include "state/ApplicationState.h"
#include "ui/screens/MapTab.h"
#include "ui/screens/NdsMessageScreen.h"

#include "ui_NdsMapManagementScreen.h"

#include <Wholechart/IManager.h>

#include <QDialog>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <utility>

class InstalledPackageWithState;
struct HeaderButtons;
class NdsPreferencesScreen;
class QCloseEvent;
class QProgressBar;
class QResizeEvent;
class QTableWidget;
class ScreenSupervisor;
class TableViewMapRow;

namespace NWholechart {
class MapInfo;
}

namespace MapScreenRules {
enum class Answer;
struct Banner;
struct FullMapPage;
struct TabPage;
} // namespace MapScreenRules

namespace Ui {
class LumoNdsHeaderWidget;
class NdsFooterWidget;
class NotificationBanner;
class OstrandNdsHeaderWidget;
class QRTNdsHeaderWidget;
class ZephNdsHeaderWidget;
} // namespace Ui

// The window in which the user sees and manages the maps of the connected head unit: a header
// with five tab buttons in one of four brand variants, the main stack (page 0 the map area with
// its banner and the free-space footer, page 1 the preferences, page 2 a message filling the
// window) and, inside page 0, the stack of the three map tables, a map-area message and the unused
// map-cut page. The main window creates it once and shows it from the tray and the pop-up; closing
// hides it.
//
// Threads: GUI thread only. The slots connected to the full-map manager arrive queued from the
// full-map thread. iMutex (not recursive) guards the four package lists; it is held only while
// they are read or changed, never across a call into the supervisor or into a row, since those
// can come back into the screen (a map operation refreshes the tables before it returns).
class NdsMapManagementScreen : public QDialog,
                               public Ui::NdsMapManagementScreen,
                               public LogSource<NdsMapManagementScreen>
{
    Q_OBJECT

    friend class MapScreenProbe; // the GUI tests' view of the members

public:
    using PackagePtr = QSharedPointer<InstalledPackageWithState>;
    using PackageList = QVector<PackagePtr>;

    NdsMapManagementScreen(ScreenSupervisor* supervisor, QWidget* parent);
    ~NdsMapManagementScreen() override;

    // Shows the window on the remembered tab, retranslated; a minimised window is restored.
    void showScreen();
    // The header of the configured brand; re-applies the style sheets.
    void showBrandHeader();
    // The language direction, every form's texts, the lists (while a tab can be used), the style
    // sheet and the free-space bars, for the current language.
    void retranslate();
    void restoreScrollPositions();
    // The main form's own buttons and label get their fonts.
    void setMainFormFonts();

    // The web-shop page, "%1" standing for the language code.
    static QString shopBaseUrl();
    // The support page, "%1" standing for the language code.
    static QString supportUrl();

    bool isDeleteMode() const { return iDeleteMode; }
    Ui::ZephNdsHeaderWidget* getZephHeader() const { return iZephHeader; }
    Ui::NdsFooterWidget* getFooter() const { return iFooter; }
    Ui::NotificationBanner* getNotificationBanner() const { return iNotificationBanner; }
    Ui::NotificationBanner* getPreferencesNotificationBanner() const
    {
        return iPreferencesNotificationBanner;
    }

    // Set by the main window before it opens the screen.
    void setSkipSoftwareUpdateQuestion(bool skip) { iSkipSoftwareUpdateQuestion = skip; }
    void setSoftwareUpdateDeferred(bool deferred) { iSoftwareUpdateDeferred = deferred; }
    bool skipsSoftwareUpdateQuestion() const { return iSkipSoftwareUpdateQuestion; }
    bool isSoftwareUpdateDeferred() const { return iSoftwareUpdateDeferred; }

    // Package lists and tables.
    void AdjustUpdatesModel();
    void formChartfixesModel();
    void formInstalledMapsModel();
    void formAvailableMapsModel();
    PackagePtr findPackageForButton(QObject* button);
    bool isMarkedForDeletion(const PackagePtr& package) const;
    static void configureMapTable(QTableWidget* table);

    // Free-space bars and the notification banner.
    void ShowNotificationBanner();
    void UpdateNavigationDeviceFreeSpace();
    void RefreshFreeSpaceBars();
    static int UsedSpaceProgress(quint64 used, quint64 free, quint64 minimum, quint64 maximum);
    static QString freeSpaceText(const QString& colour, qint64 free, qint64 total);

    // Pages and tabs.
    void showSelectedMapsTab(int tab);
    void enableTabButtons(bool messageShown, bool navigationAllowed);
    void showMessageScreen(NdsMessageScreen::MessageScreenType type, const QString& fullMapId);
    void showQuitApplicationScreen();
    void showMandatoryFullMapDownloadingScreen();
    void showNewUpdateScreen();

    // Delete mode and package rows.
    void updateDeleteButton();
    void refreshPackageRows(const PackagePtr& package);
    // Fills every row of the full map again.
    void refreshFullMapRows(const QString& mapId);

    // Rows of the tables.
    void addTitleRow(QTableWidget* table, int row, const QString& title);
    void addMessageRow(QTableWidget* table, int row, const QString& title, const QString& message);
    void addMapRow(QTableWidget* table, int row, const PackagePtr& package);
    void addFullMapRow(QTableWidget* table, int row, const NWholechart::MapInfo& map);
    void adjustMessageRowHeight(QTableWidget* table, int row);
    void storeScrollPositions();
    void setMapRowButtonEnabled(const PackagePtr& package, QObject* button, bool enabled);
    void setFullMapRowButtonEnabled(const QString& mapId, QObject* button, bool enabled);
    void setButtonDownloadingProperty(QObject* button, bool downloading);
    // Cancels the package's update once the current rebuild of the tables is over (a row asks it
    // while it is being filled; the cancel ends in a refresh of the tables). Once per package
    // until it has run.
    void cancelUpdateAfterRebuild(const PackagePtr& package);

signals:
    void exitApplication();

    // The slots keep this order: the meta-object indices are part of the screen's contract.
protected slots:
    void closeEvent(QCloseEvent* aEvent) override;

public slots:
    void onCancelButtonPressed();
    void onManageMapsButtonPressed();
    void onChartfixesButtonPressed();
    void onFullMapDownloadComplete(QString aMapId, NWholechart::IManager::Result aResult);
    void onFullMapDownloadPaused(QString aMapId);
    void onDownloadingProgress(QString aMapId, qint64 bytesReceived, qint64 bytesTotal);
    void onInstalledMapsButtonPressed();
    void onAddMapsButtonPressed();
    void onPreferencesButtonPressed();
    void onHelpButtonPressed();
    void onUpdateMainWindowUI();
    void onUpdateProgress(QSharedPointer<InstalledPackageWithState> aInstalledPackage, bool aUpdateFreeSpace);
    void onDeletionModeStateChange(QString aLink);
    void onCheckBoxMarked();
    void onDeleteMapsPressed();
    void onButtonMapActionPressed();
    void onButtonDiscardPressed();
    void onButtonFullMapActionPressed();
    void onButtonFullMapDiscardPressed();
    void onMessageScreenPrimaryButton(NdsMessageScreen::MessageScreenType aScreenId, QString aFullMapId,
                                      int aMapId);
    void onMessageScreenSecondaryButton(NdsMessageScreen::MessageScreenType aScreenId, QString aFullMapId,
                                        int aMapId);
    void onShowMessageDiscardSettings();
    void OnDownloadStatusChanged();
    void OnUpdateMemoryDriveFreeSpace();
    void onApplicationStateChanged(ApplicationState aState);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Retranslates the configured brand's header form; true when one of its tabs can be used
    // (false for a brand without a header).
    bool retranslateBrandHeader();
    // The three map tables with their saved scroll positions.
    std::array<std::pair<QTableWidget*, int*>, 3> scrollPositions();
    // Lets go of every map row (with deleteLater: the handler of a row's own button may be
    // running) and empties iPackageRows and iFullMapRows.
    void releaseMapRows();
    // The construction's steps, in their order: the supervisor's updates; the main form, the
    // headers, the footer, the banners and the embedded screens; the message screens' answers;
    // the full-map manager's reports; the supervisor's state and the buttons; the first pages.
    void connectSupervisorUpdates();
    void setUpForms();
    void connectMessageScreens();
    void connectFullMapManager();
    void connectControls();
    void showFirstPages();
    // The buttons of the four header forms.
    std::array<HeaderButtons, 4> headerButtons() const;
    // The page of stackedWidgetManageMaps that shows the tab; null for a number that is none.
    QWidget* mapsPage(int tab) const;
    // The height of a message row standing alone in its table.
    int standaloneMessageRowHeight() const;

    // Helpers of the bars, the pages, the actions and the full maps.
    // The supervisor's full-map manager; null when there is none.
    std::shared_ptr<NWholechart::IManager> fullMapManager() const;
    // A free-space bar's value; a space that gives none is logged and shows 0.
    void setSpaceBar(QProgressBar* bar, qint64 used, qint64 free, const char* operation);
    // The tab selection's steps: the full-map page that takes the tab's place (false when the
    // tab's page must not follow), the tab's page.
    bool showFullMapPage(const MapScreenRules::FullMapPage& page);
    void showTabPage(const MapScreenRules::TabPage& page);
    // Both banners with the content, or hidden.
    void showBanner(const MapScreenRules::Banner& banner);
    // A message's answer; answerFullMapDownload takes those of the full-map download and is
    // false for any other.
    void answer(MapScreenRules::Answer answer, const QString& mapId);
    bool answerFullMapDownload(MapScreenRules::Answer answer, const QString& mapId);
    // "Cancel" or "No" to resetting or discarding a full map: back, its rows usable again.
    void keepFullMapOffer(const QString& mapId);
    // "Yes, discard": the preferences as stored, the tab asked for before the question.
    void discardSettings();
    // The package of a pressed row button, under iMutex; a warning when there is none.
    PackagePtr pressedPackage(QObject* button, const char* operation);
    // The action button of a package row pressed: a running download is cancelled, another one
    // starts when the stick and the head unit have room.
    void cancelPressedDownload(QObject* button, const PackagePtr& package);
    void startPressedDownload(QObject* button, const PackagePtr& package);
    // The stick's bar and text from the supervisor's latest reading; empty while the stick's
    // first reading is pending.
    void showStickStorage();
    // A message on the map-area page, the tabs locked as for every message.
    void showOnMapArea(NdsMessageScreen::MessageScreenType type, const QString& fullMapId);
    // "Installed maps" and "Add maps": the unsaved-preferences question, or the tab.
    void selectTabOfButton(int tab);
    // Opens a web page in the browser; "%1" in the pattern is the language code of the links.
    void openLocalisedPage(const QString& pattern) const;
    // What onUpdateMainWindowUI does when no RefreshBatch holds it back.
    void refreshMainWindow();

    // While one lives, the refreshes asked for wait and run once when the outermost one ends. A
    // full refresh rebuilds every row and styles the whole window again, which costs the GUI
    // thread tens of milliseconds; a map operation asks for one before it returns and its button's
    // handler asks again, so a single press used to pay two or three times for the same result.
    class RefreshBatch;

    bool iSkipSoftwareUpdateQuestion = false;
    bool iSoftwareUpdateDeferred = false;
    ScreenSupervisor* iStewardManager;
    int iChartfixesScrollPosition = 0;
    int iInstalledMapsScrollPosition = 0;
    int iAddedMapsScrollPosition = 0;
    QMutex iMutex;
    // Shared references to the packages of the supervisor's list, in its order: they stay valid
    // however that list changes between two rebuilds.
    PackageList iPackagesToTransfer;
    PackageList iAvailableUpdates;
    PackageList iInstalledMaps;
    PackageList iAvailableMaps;
    QMap<TableViewMapRow*, PackagePtr> iPackageRows;
    QMap<TableViewMapRow*, QString> iFullMapRows;
    // Packages whose update cancelUpdateAfterRebuild has queued.
    QSet<const InstalledPackageWithState*> iPendingCancels;
    NdsPreferencesScreen* iPreferencesScreen;
    NdsMessageScreen* iMapsMessageScreen;
    NdsMessageScreen* iMessageScreen;
    Ui::NotificationBanner* iNotificationBanner;
    Ui::NotificationBanner* iPreferencesNotificationBanner;
    Ui::ZephNdsHeaderWidget* iZephHeader;
    Ui::LumoNdsHeaderWidget* iLumoHeader;
    Ui::OstrandNdsHeaderWidget* iOstrandHeader;
    Ui::QRTNdsHeaderWidget* iQRTHeader;
    Ui::NdsFooterWidget* iFooter;
    QWidget* iFooterWidget;
    bool iPreferencesOpen = false;
    bool iDeleteMode = false;
    bool iWasVisible = false;
    PackageList iMarkedForDeletion;
    int iCurrentTab = MapTabChartfixes; // a MapTab from 0 to 3
    int iRefreshBatches = 0;            // RefreshBatch objects alive
    bool iRefreshWaiting = false;       // a refresh was asked for while one was alive
};
