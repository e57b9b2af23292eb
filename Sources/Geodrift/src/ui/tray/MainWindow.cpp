/*
 * Runs the application's presence in the system tray: icon, tooltip, context menu, pop-up and map
 * management screen, all following the state held by the supervisor. The constructor registers the
 * brand's resources and builds the form; start() then defers the rest to onStart(), which needs
 * its order, because the icon is not created without a menu and the pop-up is not created without
 * a visible icon. State changes arrive as supervisor signals and are spread to the pop-up, the
 * icon, the tooltip and the first menu entry. Leaving goes through onExitApplication(), which
 * removes the pop-up and lets Stop() clear iStewardManager, so methods that need the supervisor
 * test it for null.
 */
#include "ui/tray/MainWindow.h"

#include "config/ApplicationConfig.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/DesktopPlatform.h"
#include "ui/common/Fonts.h"
#include "ui/popup/NdsPopupDialog.h"
#include "ui/screens/NdsMapManagementScreen.h"
#include "ui/tray/MenuProxyStyle.h"

#include "ui_MainWindow.h"

#include <Logger/Logger.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QResource>
#include <QTimer>
#include <QTranslator>

namespace {

constexpr int kStartDelayMs = 500;
// Also the polling interval: StartMainDialog() arms the timer again with it until the tray is
// there.
constexpr int kTrayRetryMs = 1000;
constexpr int kAfterLanguageChangeMs = 3000;

// updateTrayIconState() compares these by address, not by content, so trayImage() has to return
// the constants themselves and not an equal literal.
const char* const kImageDefault = ":/GlobalIcons/ic_win_default.png";
const char* const kImageFinished = ":/GlobalIcons/ic_win_finished.png";
const char* const kImageAttention = ":/GlobalIcons/ic_win_attention.png";
const char* const kImageProgress = ":/GlobalIcons/ic_win_progress.png";

// A state without a case gets the default image, such as PendingUpdates or DeviceIsUpToDate. A
// running download is not considered here; updateTrayIconState() adds it.
const char* trayImage(ApplicationState state)
{
    switch (state) {
    case ApplicationState::CheckingUsb:
    case ApplicationState::CheckingForChartfixes:
        return kImageFinished;
    case ApplicationState::NoMetaData:
    case ApplicationState::ErrorApplicationConfigCorrupt:
    case ApplicationState::ErrorUsbCorrupt:
    case ApplicationState::ErrorConnectionLost:
    case ApplicationState::ErrorUsbFull:
    case ApplicationState::ErrorUsbRemoved:
    case ApplicationState::NoMapsInstalled:
    case ApplicationState::WholechartRequired:
        return kImageAttention;
    case ApplicationState::FullMapDownloading:
        return kImageProgress;
    default:
        return kImageDefault;
    }
}

// The state's text of the tooltip, in the context it is translated in; none for a stopped
// full-map download.
std::pair<const char*, const char*> toolTipText(ApplicationState state)
{
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and yields the literal
    // unchanged. The lookup happens in updateTrayToolTip(), so the same entry follows a language
    // change.
    switch (state) {
    case ApplicationState::NoDeviceConnected:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Connect USB stick")};
    case ApplicationState::CheckingUsb:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Checking data on USB stick")};
    case ApplicationState::NoMetaData:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Connect USB to your vehicle")};
    case ApplicationState::ErrorApplicationConfigCorrupt:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Reinstall the application")};
    case ApplicationState::ErrorUsbCorrupt:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Can't read USB stick")};
    case ApplicationState::ErrorConnectionLost:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Please check your internet connection")};
    case ApplicationState::ErrorUsbFull:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Can't write USB stick")};
    case ApplicationState::ErrorUsbRemoved:
        return {
            "MainWindow",
            QT_TRANSLATE_NOOP("MainWindow", "The USB stick was removed while the system was accessing it")};
    case ApplicationState::CheckingForChartfixes:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Checking for map updates")};
    case ApplicationState::NoMapsInstalled:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "No maps installed")};
    case ApplicationState::WholechartRequired:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Full map update required")};
    case ApplicationState::ChartfixesAvailable:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Updates available")};
    case ApplicationState::PendingUpdates:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Updates ready on USB stick")};
    case ApplicationState::DeviceIsUpToDate:
        return {"MainWindow",
                QT_TRANSLATE_NOOP("MainWindow", "Your vehicle's navigation system is up to date")};
    case ApplicationState::FullMapDownloading:
        return {"MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Downloading full map")};
    // This text is translated in another context than the others, which is why the context travels
    // with the text.
    case ApplicationState::ToolUpdateAvailable:
        return {"global", QT_TRANSLATE_NOOP("global", "New version Updates available")};
    case ApplicationState::FullMapDownloadStopped:
        break;
    }
    return {nullptr, nullptr};
}

// In these states a state change also hides a pop-up that is already open; a click on the tray
// icon can still bring it back.
bool keepsPopupHidden(ApplicationState state)
{
    return state == ApplicationState::NoDeviceConnected || state == ApplicationState::CheckingUsb ||
           state == ApplicationState::NoMetaData;
}

// Registering and unregistering both build the path here, because Qt releases a resource file only
// under the name it was registered with.
QString resourceFile(const QString& brand)
{
    const QChar separator = QDir::separator();
    return ApplicationConfig::instance().resourcesFolder() + separator + brand + separator +
           QStringLiteral("applicationresources.rcc");
}

} // namespace

MainWindow::MainWindow(ScreenSupervisor* supervisor, bool start, QTranslator* translator, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()), iForm(new Ui::MainWindow), iStewardManager(supervisor),
      iTranslator(translator), iStart(start), iStartDialogTimer(new QTimer(this))
{
    iStartDialogTimer->setObjectName(QStringLiteral("startMainDialogTimer"));
    // Single shot, so each further attempt has to be scheduled again by the code that finds the
    // tray missing.
    iStartDialogTimer->setSingleShot(true);
    connect(iStartDialogTimer, &QTimer::timeout, this, &MainWindow::onStartMainDialog);

    // Comes before setupUi() so that resource paths used while the form is built can resolve. The
    // empty old brand means there is nothing to unregister.
    onUpdateResources(QString(), ApplicationConfig::instance().brand());

    setWindowFlags(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    iForm->setupUi(this);

    if (iStewardManager) {
        iStewardManager->setParent(this);
        // Connected here rather than in onStart(), so a locale change before the delayed start is
        // handled too. It may build the tray menu early; onStart() then replaces that menu.
        connect(iStewardManager, &StewardManager::localeChanged, this, &MainWindow::onLocaleChanged);
        connect(iStewardManager, &ScreenSupervisor::sendDownloadStatusChanged, this,
                &MainWindow::updateTrayIconState);
    }
    connect(iForm->pushButtonClose, &QPushButton::clicked, this, &MainWindow::onExitApplication);
}

MainWindow::~MainWindow()
{
    // Must come before the supervisor is released, since closePopup() also cuts the supervisor's
    // connections to the pop-up.
    if (iPopup)
        closePopup();
    // Already null when the application left through onExitApplication(), because Stop() hands the
    // supervisor over and clears the pointer.
    if (iStewardManager) {
        // Cut before Stop(), so signals emitted while the supervisor stops no longer reach a
        // window that is being destroyed.
        disconnect(iStewardManager, nullptr, nullptr, nullptr);
        iStewardManager->Stop();
        iStewardManager->deleteLater();
    }
    if (iTranslator)
        iTranslator->deleteLater();
    // The menu goes before the style it draws with.
    delete iTrayMenu;
    delete iMenuStyle;
    delete iMapManagementScreen;
    delete iForm;
}

void MainWindow::start()
{
    // Returns at once; the work runs from the event loop, and is dropped if the window is
    // destroyed within the delay.
    QTimer::singleShot(kStartDelayMs, this, &MainWindow::onStart);
}

void MainWindow::onStart()
{
    // Loaded before the screen and the menu are created, so their widgets can use these fonts from
    // the beginning.
    loadApplicationFonts();
    createMapManagementScreen();
    createTrayMenu();
    log("onStart",
        QStringLiteral("Starting (version %1 build on: %2 %3)")
            .arg(ApplicationConfig::instance().version(), QLatin1String(__DATE__), QLatin1String(__TIME__)),
        Logger::ELogImportant);
    if (iStewardManager) {
        // The unique connections keep a repeated onStart() from delivering each signal twice.
        connect(iStewardManager, &StewardManager::UpdateResources, this, &MainWindow::onUpdateResources,
                Qt::UniqueConnection);
        connect(iStewardManager, &StewardManager::applicationStateChanged, this,
                &MainWindow::onApplicationStateChanged, Qt::UniqueConnection);
        connect(iStewardManager, &StewardManager::UpdateDeviceState, this, &MainWindow::onUpdateDeviceState,
                Qt::UniqueConnection);
        // Started after the connections so that a state reported during the start is not lost. The
        // slots cope with the missing icon, and createTrayIcon() picks up the current state
        // afterwards.
        iStewardManager->Start();
    }
    createTrayIcon();
    showBalloon();
}

void MainWindow::createMapManagementScreen()
{
    if (iMapManagementScreen)
        return;
    iMapManagementScreen = new NdsMapManagementScreen(iStewardManager, this);
    connect(iMapManagementScreen, &NdsMapManagementScreen::exitApplication, this,
            &MainWindow::onExitApplication);
}

// Called again after a language change, because the entries are translated once, when they are
// added.
void MainWindow::createTrayMenu()
{
    if (iTrayMenu) {
        // The icon does not own its menu, so it has to let go of it before the menu is deleted.
        if (iTrayIcon)
            iTrayIcon->setContextMenu(nullptr);
        delete iTrayMenu;
        iTrayMenu = nullptr;
    }
    iTrayMenu = new QMenu(this);
    // Kept when the menu is rebuilt. QWidget::setStyle() does not take ownership, hence the delete
    // in the destructor.
    if (!iMenuStyle)
        iMenuStyle = new MenuProxyStyle();

    // Has to stay the first entry: setTrayMenuActionEnabled(0, ...) addresses it by position. It
    // starts disabled and is enabled once the supervisor reports a ready device.
    QAction* openApplication = iTrayMenu->addAction(tr("Open application"));
    openApplication->setEnabled(false);
    QAction* settings = iTrayMenu->addAction(tr("Settings"));
    QAction* quit = iTrayMenu->addAction(tr("Quit"));
    connect(openApplication, &QAction::triggered, this, &MainWindow::onContextMenuOpenApp);
    connect(settings, &QAction::triggered, this, &MainWindow::onContextMenuOpenSettings);
    // Quit takes the route that asks first while a download runs, unlike the form's close button,
    // which exits directly.
    connect(quit, &QAction::triggered, this, &MainWindow::onPreExitApplication);

    iTrayMenu->setStyle(iMenuStyle);
    if (iTrayIcon)
        iTrayIcon->setContextMenu(iTrayMenu);
}

void MainWindow::createTrayIcon()
{
    if (!iTrayMenu || iTrayIcon)
        return;
    iTrayIcon = new QSystemTrayIcon(this);
    // Set before the icon becomes visible, because Qt warns about a tray icon shown without an
    // image. The state's own image follows below.
    setTrayIconImage(QLatin1String(kImageDefault));
    connect(iTrayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onActivatedTrayIcon);
    iTrayIcon->setContextMenu(iTrayMenu);
    iTrayIcon->setVisible(true);
    updateTrayIconState();
    // The tooltip from the start, not only from the first state change.
    updateTrayToolTip();
}

void MainWindow::updateTrayIconState()
{
    if (!iStewardManager) {
        log("updateTrayIconState", QStringLiteral("StewardManager is null, aborting method"),
            Logger::ELogWarning);
        return;
    }
    const char* image = trayImage(iStewardManager->GetState());
    // Attention wins over a running download: with ErrorUsbFull the icon stays on attention, while
    // DeviceIsUpToDate with a download in progress changes from the default image to progress.
    if (image != kImageAttention &&
        (iStewardManager->IsDownloading() || iStewardManager->IsFullMapDownloading()))
        image = kImageProgress;
    setTrayIconImage(QLatin1String(image));
}

void MainWindow::setTrayIconImage(const QString& path)
{
    log("setTrayIconImage", QString(), Logger::ELogDetail);
    if (iTrayIcon)
        iTrayIcon->setIcon(QIcon(path));
}

void MainWindow::updateTrayToolTip()
{
    if (!iStewardManager)
        return;
    const auto [context, text] = toolTipText(iStewardManager->GetState());
    QString toolTip = ApplicationConfig::instance().productName();
    // Without a state text the tooltip is the product name alone; with NoMapsInstalled it is the
    // product name, a line break and the translated "No maps installed".
    if (text)
        toolTip += QStringLiteral("\r\n") + QCoreApplication::translate(context, text);
    if (iTrayIcon)
        iTrayIcon->setToolTip(toolTip);
}

void MainWindow::setTrayMenuActionEnabled(int index, bool enabled)
{
    if (!iTrayMenu)
        return;
    const QList<QAction*> actions = iTrayMenu->actions();
    // An index outside the menu is ignored, so with three entries only 0 to 2 have an effect.
    if (index < 0 || index >= actions.size())
        return;
    actions.at(index)->setEnabled(enabled);
}

bool MainWindow::isTrayShown() const
{
    // QSystemTrayIcon::isVisible() only tells that the icon was asked to show, so the platform is
    // also asked whether there is a tray to show it in.
    return iTrayIcon && iTrayIcon->isVisible() && desktopPlatform().IsSystemTrayAvailable();
}

// Shows an existing pop-up. When there is none yet, StartMainDialog() only creates it hidden, and
// a later state change or a click brings it up.
void MainWindow::showBalloon()
{
    if (isTrayShown()) {
        if (iPopup)
            showPopup(true);
        else
            StartMainDialog();
        return;
    }
    log("showBalloon", QStringLiteral("System tray icon is not yet visible delay start main dialog"),
        Logger::ELogDetail);
    scheduleStartMainDialog(kTrayRetryMs);
}

void MainWindow::scheduleStartMainDialog(int milliseconds)
{
    // Starting a running timer replaces its deadline, so at most one attempt is pending: a request
    // for 3000 ms made 400 ms into a 1000 ms wait fires 3000 ms after the request.
    iStartDialogTimer->start(milliseconds);
}

void MainWindow::onStartMainDialog()
{
    log("onStartMainDialog", QString(), Logger::ELogDetail);
    // In every state: a tray that comes up late (or a stick found at start) must not leave the
    // session without a pop-up. Creating it shows nothing.
    StartMainDialog();
}

void MainWindow::StartMainDialog()
{
    const QString startTag = tag("StartMainDialog");
    logLine(startTag, QStringLiteral("Enter."), Logger::ELogDetail);
    const bool trayShown = isTrayShown();
    if (!iPopup && iStewardManager && !iLanguageChangeRunning && trayShown) {
        iPopup = new NdsPopupDialog(iStewardManager, this);
        connect(iPopup, &NdsPopupDialog::showMainWindow, this, &MainWindow::onContextMenuOpenApp);
        connect(iPopup, &NdsPopupDialog::showWholechart, this, &MainWindow::onShowWholechart);
        connect(iPopup, &NdsPopupDialog::showNewUpdateWindow, this, &MainWindow::onShowNewUpdate);
        // The pop-up has missed the states reported before it existed, so it is given the current
        // one here.
        iPopup->setState(iStewardManager->GetState());
        // Built to the end now, placed and hidden: the first native window of the process sets up
        // the window system's side (a few hundred milliseconds under load), which must not fall
        // into the state that first shows the pop-up (a stick's check).
        showPopup(false);
        // Asking for the window id makes Qt create the native window although the widget is
        // hidden.
        iPopup->winId();
        iStartDialogTimer->stop();
        return;
    }
    // Only a missing tray is worth another attempt. An existing pop-up, a missing supervisor or a
    // running language change ends here with a log line and no new timer.
    if (!trayShown && !iPopup && iStewardManager) {
        logLine(startTag, QStringLiteral("System tray icon is not yet visible delay start main dialog"),
                Logger::ELogDetail);
        scheduleStartMainDialog(kTrayRetryMs);
        return;
    }
    logLine(startTag, QStringLiteral("Application not allowed to show dialog"), Logger::ELogDetail);
}

// With false this hides the pop-up but still moves it, so it is in place for the next time.
void MainWindow::showPopup(bool activate)
{
    if (!iPopup || !iTrayIcon)
        return;
    // Placed before it becomes visible, so it does not appear at its old position and then jump.
    iPopup->placeNearTrayIcon(iTrayIcon->geometry());
    iPopup->setVisible(activate);
    if (!activate)
        return;
    iPopup->activateWindow();
    // Not raised to topmost while the map management screen is open, since it could then cover the
    // screen the user is working in.
    if (!iMapManagementScreen || !iMapManagementScreen->isVisible())
        desktopPlatform().SetTopMost(iPopup);
}

void MainWindow::onActivatedTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    // Only a plain click toggles the pop-up; other reasons, such as a double click or the request
    // for the context menu, are ignored.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    const QString activatedTag = tag("onActivatedTrayIcon");
    logLine(activatedTag, QStringLiteral("trigger"), Logger::ELogDetail);
    if (!iPopup) {
        logLine(activatedTag, QStringLiteral("Warning, no active dialog"), Logger::ELogWarning);
        return;
    }
    if (iPopup->isVisible())
        iPopup->hide();
    else
        showPopup(true);
}

void MainWindow::onApplicationStateChanged(ApplicationState aState)
{
    if (!iStewardManager)
        return;
    if (iPopup) {
        iPopup->setState(aState);
        // Each reported state either shows and activates the pop-up or hides it:
        // ChartfixesAvailable brings it to the front, CheckingUsb takes it away.
        showPopup(!keepsPopupHidden(aState));
    }
    updateTrayIconState();
    updateTrayToolTip();
    // Entry 0 is "Open application"; it follows the device's readiness, not the state passed in.
    setTrayMenuActionEnabled(0, iStewardManager->IsDeviceReady());
}

void MainWindow::onUpdateDeviceState()
{
    updateTrayIconState();
    updateTrayToolTip();
}

// Shows the screen first and leaves the choice of page to the caller. Returns null until onStart()
// has created the screen, and the callers then do nothing.
NdsMapManagementScreen* MainWindow::openScreen(bool skipSoftwareUpdateQuestion)
{
    if (!iMapManagementScreen)
        return nullptr;
    iMapManagementScreen->setSkipSoftwareUpdateQuestion(skipSoftwareUpdateQuestion);
    // Asking for the software update question again also withdraws an earlier deferral.
    if (!skipSoftwareUpdateQuestion)
        iMapManagementScreen->setSoftwareUpdateDeferred(false);
    iMapManagementScreen->showScreen();
    return iMapManagementScreen;
}

void MainWindow::onContextMenuOpenApp()
{
    if (NdsMapManagementScreen* screen = openScreen(true))
        screen->onChartfixesButtonPressed();
}

void MainWindow::onContextMenuOpenSettings()
{
    if (NdsMapManagementScreen* screen = openScreen(true))
        screen->onPreferencesButtonPressed();
}

void MainWindow::onShowWholechart()
{
    NdsMapManagementScreen* screen = openScreen(true);
    if (!screen)
        return;
    // A running full-map download leads to its progress page; in other states the page is the same
    // as for "Open application".
    if (iStewardManager && iStewardManager->GetState() == ApplicationState::FullMapDownloading)
        screen->showMandatoryFullMapDownloadingScreen();
    else
        screen->onChartfixesButtonPressed();
}

void MainWindow::onShowNewUpdate()
{
    if (NdsMapManagementScreen* screen = openScreen(false))
        screen->showNewUpdateScreen();
}

void MainWindow::onShowExistingApp()
{
    log("onShowExistingApp", QStringLiteral("Enter."), Logger::ELogDetail);
    // Without a visible icon nothing is scheduled here; the start sequence has its own retry.
    if (iTrayIcon && iTrayIcon->isVisible())
        showBalloon();
}

// Either brand may be empty, which skips its half. The old file is released before the new one is
// registered, and a failure is only logged, so the steps below run in any case.
void MainWindow::onUpdateResources(QString oldBrand, QString newBrand)
{
    const QString resourcesTag = tag("onUpdateResources");
    if (!oldBrand.isEmpty()) {
        const QString file = resourceFile(oldBrand);
        const bool done = QResource::unregisterResource(file);
        logLine(resourcesTag,
                QStringLiteral("%1 unregister resource: %2")
                    .arg(done ? QStringLiteral("succeded to") : QStringLiteral("failed to"), file),
                Logger::ELogDetail);
    }
    if (!newBrand.isEmpty()) {
        const QString file = resourceFile(newBrand);
        const bool done = QResource::registerResource(file);
        logLine(resourcesTag,
                QStringLiteral("%1 register resource: %2")
                    .arg(done ? QStringLiteral("succeded to") : QStringLiteral("failed to"), file),
                Logger::ELogDetail);
    }
    // Widgets keep what they loaded earlier, so style sheet, header and icons have to be set again
    // after the resources changed.
    if (iPopup)
        iPopup->reloadStyleSheet();
    if (iMapManagementScreen) {
        iMapManagementScreen->showBrandHeader();
        iMapManagementScreen->setWindowIcon(QIcon(QStringLiteral(":/ApplicationIcons/ICO/16.ico")));
    }
    if (parentWidget())
        parentWidget()->setWindowIcon(QIcon(QStringLiteral(":/ApplicationIcons/ICO/48.ico")));
}

void MainWindow::onLocaleChanged(QString aLocale)
{
    const QString localeTag = tag("onLocaleChanged");
    logLine(localeTag, QString(), Logger::ELogDetail);
    logLine(localeTag, QStringLiteral("Enter."), Logger::ELogDetail);
    if (!iStewardManager)
        return;
    // While this is set, StartMainDialog() does not create the pop-up.
    iLanguageChangeRunning = true;

    if (iTranslator) {
        // Removed explicitly because deleteLater() acts only later; until then the old translator
        // would still answer lookups.
        QCoreApplication::removeTranslator(iTranslator);
        iTranslator->deleteLater();
    }
    // Owned by the application, like the start-up's translator.
    iTranslator = new QTranslator(QCoreApplication::instance());
    logLine(localeTag, QStringLiteral("New locale: %1").arg(aLocale), Logger::ELogDetail);
    const QString file = ApplicationConfig::instance().translationFilePath(aLocale);
    // If loading fails, no translator is installed and the texts appear as written in the source;
    // the default locale keeps its value, and tooltip and menu are still rebuilt.
    if (iTranslator->load(file)) {
        logLine(localeTag, QStringLiteral("loaded language file %1").arg(file), Logger::ELogDetail);
        QCoreApplication::installTranslator(iTranslator);
        QLocale::setDefault(QLocale(aLocale));
    } else {
        logLine(localeTag, QStringLiteral("Not able to load the language file %1").arg(file),
                Logger::ELogWarning);
    }

    iLanguageChangeRunning = false;
    updateTrayToolTip();
    createTrayMenu();
    // The rebuilt menu starts with its first entry disabled, so the device's readiness has to be
    // applied again.
    setTrayMenuActionEnabled(0, iStewardManager->IsDeviceReady());
    // Only the first locale change schedules the pop-up, and only if the constructor was asked to;
    // iStart is cleared so later changes do not.
    if (iStart) {
        iStart = false;
        scheduleStartMainDialog(kAfterLanguageChangeMs);
    }
}

void MainWindow::onPreExitApplication()
{
    // While a download runs the user is asked first. A confirmed exit comes back through the
    // screen's exitApplication signal, which is connected to onExitApplication().
    if (iStewardManager && iMapManagementScreen &&
        (iStewardManager->IsDownloading() || iStewardManager->IsFullMapDownloading())) {
        iMapManagementScreen->showScreen();
        iMapManagementScreen->showQuitApplicationScreen();
        return;
    }
    onExitApplication();
}

void MainWindow::onExitApplication()
{
    // The pop-up goes first, while the supervisor pointer needed to disconnect it is still set;
    // Stop() clears that pointer.
    closePopup();
    // Hidden at once, since Stop() only marks the icon for deletion by the event loop.
    if (iTrayIcon)
        iTrayIcon->hide();
    Stop();
    close();
    QCoreApplication::exit(0);
}

void MainWindow::closePopup()
{
    if (!iPopup)
        return;
    iPopup->hide();
    iPopup->close();
    // Connections are cut in both directions, and from the supervisor, before the object goes.
    disconnect(iPopup, nullptr, nullptr, nullptr);
    disconnect(this, nullptr, iPopup, nullptr);
    if (iStewardManager)
        disconnect(iStewardManager, nullptr, iPopup, nullptr);
    // Deleted immediately, not deferred, so this must not be reached from a handler the pop-up
    // itself is still running.
    delete iPopup;
    iPopup = nullptr;
}

void MainWindow::Stop()
{
    // Cuts only the signals this window sends. The timer and the supervisor are senders of their
    // own and are dealt with separately.
    disconnect(this, nullptr, nullptr, nullptr);
    iStartDialogTimer->stop();
    log("Stop", QStringLiteral("MainWindow is about to Stop()."), Logger::ELogDetail);
    if (ScreenSupervisor* supervisor = iStewardManager) {
        // Cleared before the supervisor stops: its connections still exist at that point, and
        // slots called during Stop() find null and return early. A second call, or the destructor,
        // then skips this block.
        iStewardManager = nullptr;
        supervisor->Stop();
        disconnect(supervisor, nullptr, nullptr, nullptr);
        supervisor->deleteLater();
    }
    if (iTrayIcon) {
        disconnect(iTrayIcon, nullptr, nullptr, nullptr);
        iTrayIcon->deleteLater();
        // Deletion is deferred, so the pointer is cleared to keep the other methods from using the
        // icon in the meantime.
        iTrayIcon = nullptr;
    }
}
