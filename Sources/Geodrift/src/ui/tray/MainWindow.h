#pragma once

#include "platform/LogTag.h"
#include "state/ApplicationState.h"

#include <QDialog>
#include <QString>
#include <QSystemTrayIcon>

class MenuProxyStyle;
class NdsMapManagementScreen;
class NdsPopupDialog;
class QMenu;
class QTimer;
class QTranslator;
class ScreenSupervisor;

namespace Ui {
class MainWindow;
}

// The program's anchor on the desktop: a frameless dialog that is never shown. It owns the tray
// icon with its menu, the tray pop-up and the map management screen, and is the supervisor's
// parent. It registers the brand's resource file, starts the supervisor 500 ms after the event
// loop begins, keeps the tray icon's picture, tooltip and menu in step with the application state,
// swaps the translation when the user picks another language, and ends the program on "Quit".
//
// Threads: GUI thread only; onShowExistingApp() arrives queued from the single-instance watcher.
class MainWindow : public QDialog, public LogSource<MainWindow>
{
    Q_OBJECT

public:
    // The window becomes the supervisor's parent. start: the first language change then schedules
    // the pop-up's creation. translator: the installed translation, replaced on a language change.
    MainWindow(ScreenSupervisor* supervisor, bool start, QTranslator* translator, QWidget* parent);
    ~MainWindow() override;

    // onStart() 500 ms after the event loop begins.
    void start();
    // Creates the pop-up once the tray shows the icon, with its native window, placed and hidden;
    // until then it retries every 1000 ms.
    void StartMainDialog();
    void Stop();
    void createMapManagementScreen();
    void createTrayMenu();
    void createTrayIcon();
    void setTrayIconImage(const QString& path);
    void updateTrayToolTip();
    // Ignores an index outside the menu.
    void setTrayMenuActionEnabled(int index, bool enabled);
    void showPopup(bool activate);
    void closePopup();

    NdsMapManagementScreen* mapManagementScreen() const { return iMapManagementScreen; }
    NdsPopupDialog* popup() const { return iPopup; }

public slots:
    void onShowExistingApp();
    void onStart();
    void onActivatedTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void showBalloon();
    void onApplicationStateChanged(ApplicationState aState);
    void onUpdateResources(QString oldBrand, QString newBrand);
    void onUpdateDeviceState();
    void onExitApplication();
    void onPreExitApplication();
    void onStartMainDialog();
    void onLocaleChanged(QString aLocale);
    void onContextMenuOpenApp();
    void onShowWholechart();
    void onShowNewUpdate();
    void updateTrayIconState();
    void onContextMenuOpenSettings();

private:
    // Sets the screen's flags (not skipping also clears the deferral) and shows it; null without
    // a screen.
    NdsMapManagementScreen* openScreen(bool skipSoftwareUpdateQuestion);
    void scheduleStartMainDialog(int milliseconds);
    bool isTrayShown() const;

    Ui::MainWindow* iForm;
    QSystemTrayIcon* iTrayIcon = nullptr;
    NdsPopupDialog* iPopup = nullptr;
    ScreenSupervisor* iStewardManager;
    QTranslator* iTranslator;
    bool iStart;
    bool iLanguageChangeRunning = false;
    NdsMapManagementScreen* iMapManagementScreen = nullptr;
    QMenu* iTrayMenu = nullptr;
    // One proxy serves every menu; it is deleted after the last menu.
    MenuProxyStyle* iMenuStyle = nullptr;
    // The delayed pop-up creation: 1000 ms retries and the 3000 ms after the first language change.
    QTimer* iStartDialogTimer;
};
