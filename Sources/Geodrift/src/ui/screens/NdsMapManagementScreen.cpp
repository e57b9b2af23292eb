// The map management screen: members, construction, destruction, showing, closing and the
// language-change event.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/ApplicationConfig.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/DesktopPlatform.h"
#include "ui/common/Fonts.h"
#include "ui/common/WebPages.h"
#include "ui/preferences/NdsPreferencesScreen.h"
#include "ui/rows/TableViewMapRow.h"
#include "ui/screens/HeaderButtons.h"
#include "ui/screens/MapScreenFonts.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/Logger.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

// Builds the map management window once and wires it to the supervisor, the full-map manager and
// its own buttons. The constructor runs a fixed chain of steps: the forms must exist before fonts,
// signals and pages can touch their widgets. After that, signals from outside and button clicks
// drive the window through its slots, while showScreen and closeEvent bring it up and put it away
// without rebuilding it. The remembered tab and the flags for open preferences and earlier
// visibility live as long as the window, so closing has to reset those that must not carry over to
// the next showing.
NdsMapManagementScreen::NdsMapManagementScreen(ScreenSupervisor* supervisor, QWidget* parent)
    : QDialog(parent), iStewardManager(supervisor),
      iPreferencesScreen(new NdsPreferencesScreen(supervisor, nullptr)),
      iMapsMessageScreen(new NdsMessageScreen(supervisor, nullptr)),
      iMessageScreen(new NdsMessageScreen(supervisor, nullptr)),
      iNotificationBanner(new Ui::NotificationBanner),
      iPreferencesNotificationBanner(new Ui::NotificationBanner), iZephHeader(new Ui::ZephNdsHeaderWidget),
      iLumoHeader(new Ui::LumoNdsHeaderWidget), iOstrandHeader(new Ui::OstrandNdsHeaderWidget),
      iQRTHeader(new Ui::QRTNdsHeaderWidget), iFooter(new Ui::NdsFooterWidget), iFooterWidget(new QWidget())
{
    // The steps keep this order: each relies on what the ones before it set up.
    connectSupervisorUpdates();
    setUpForms();
    applyFonts(*this);
    // Comes after applyFonts, so the fonts chosen here are the last ones set on these buttons and
    // this label.
    setMainFormFonts();
    desktopPlatform().ShowInTaskbar(this);
    connectMessageScreens();
    connectFullMapManager();
    connectControls();
    showFirstPages();
}

void NdsMapManagementScreen::connectSupervisorUpdates()
{
    // The window can be built without a supervisor; it then gets none of these updates.
    if (!iStewardManager)
        return;
    connect(iStewardManager, &ScreenSupervisor::sendUpdateMainWindowUI, this,
            &NdsMapManagementScreen::onUpdateMainWindowUI);
    connect(iStewardManager, &ScreenSupervisor::sendUpdateProgress, this,
            &NdsMapManagementScreen::onUpdateProgress);
    connect(iStewardManager, &ScreenSupervisor::sendDownloadStatusChanged, this,
            &NdsMapManagementScreen::OnDownloadStatusChanged);
    connect(iStewardManager, &ScreenSupervisor::sendUsbStorageInfoChanged, this,
            &NdsMapManagementScreen::showStickStorage);
}

void NdsMapManagementScreen::setUpForms()
{
    // Creates the placeholders, layouts and stacks that the rest of this method fills, so nothing
    // may use them earlier.
    setupUi(this);
    // Replaces the dialog type that QDialog sets, making this an ordinary top-level window even
    // when it has a parent.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Geodrift"));

    // Every brand's header is built, whichever is configured, because connectControls wires the
    // buttons of all four.
    iZephHeader->setupUi(ZephWidgetHeaderPlaceholder);
    iLumoHeader->setupUi(LumoWidgetHeaderPlaceholder);
    iOstrandHeader->setupUi(OstrandWidgetHeaderPlaceholder);
    iQRTHeader->setupUi(QRTWidgetHeaderPlaceholder);
    showBrandHeader();

    iFooter->setupUi(iFooterWidget);
    // The layout hands the footer widget to the window as a child, so the destructor deletes only
    // the form object iFooter and leaves the widget to Qt.
    verticalLayout->addWidget(iFooterWidget);
    // The form's sample figures are nobody's: nothing shows until the first refresh.
    for (QProgressBar* bar : {iFooter->NavigationDeviceProgressBar, iFooter->MemoryDriveProgressBar})
        bar->setValue(0);
    iFooter->labelHeadUnitSpace->clear();
    iFooter->labelUSBDriveSpace->clear();

    iNotificationBanner->setupUi(widgetNotificationBannerPlaceholder);
    iPreferencesNotificationBanner->setupUi(widgetPreferencesNotificationBannerPlaceholder);
    widgetNotificationBannerPlaceholder->hide();
    widgetPreferencesNotificationBannerPlaceholder->hide();

    // The three embedded screens were made without a parent; adding them to a layout gives them
    // one.
    layoutPreferencesPlaceholder->addWidget(iPreferencesScreen);
    layoutMessagePlaceholder->addWidget(iMessageScreen);
    layoutMapsMessagePlaceholder->addWidget(iMapsMessageScreen);
}

void NdsMapManagementScreen::connectMessageScreens()
{
    // A queued signal can only carry an enum that the meta-type system knows, hence the
    // registration before the connections.
    qRegisterMetaType<NdsMessageScreen::MessageScreenType>("NdsMessageScreen::MessageScreenType");
    // Both message screens share the same two slots, which receive the message type as an argument
    // and so need not ask which screen sent it.
    for (NdsMessageScreen* messageScreen : {iMapsMessageScreen, iMessageScreen}) {
        connect(messageScreen, &NdsMessageScreen::sendMessageScreenPrimaryButton, this,
                &NdsMapManagementScreen::onMessageScreenPrimaryButton);
        connect(messageScreen, &NdsMessageScreen::sendMessageScreenSecondaryButton, this,
                &NdsMapManagementScreen::onMessageScreenSecondaryButton);
    }
}

void NdsMapManagementScreen::connectFullMapManager()
{
    const std::shared_ptr<NWholechart::IManager> manager = fullMapManager();
    if (!manager)
        return;
    // The manager lives in the full-map thread: these arrive queued. Member-function connections,
    // so that a signal and a slot that do not fit fail to build instead of failing silently.
    connect(manager.get(), &NWholechart::IManager::DownloadProgress, iMapsMessageScreen,
            &NdsMessageScreen::onDownloadingProgress);
    // Progress goes to two receivers: the map-area message screen above and this window. The
    // message screen that fills the window is not connected.
    connect(manager.get(), &NWholechart::IManager::DownloadProgress, this,
            &NdsMapManagementScreen::onDownloadingProgress);
    // Must precede the connection below: the result crosses from the full-map thread in a queued
    // call, which has to copy it by its registered type.
    qRegisterMetaType<NWholechart::IManager::Result>("NWholechart::IManager::Result");
    connect(manager.get(), &NWholechart::IManager::DownloadComplete, this,
            &NdsMapManagementScreen::onFullMapDownloadComplete);
    connect(manager.get(), &NWholechart::IManager::DownloadPaused, this,
            &NdsMapManagementScreen::onFullMapDownloadPaused);
}

void NdsMapManagementScreen::connectControls()
{
    // Only these two connections depend on the supervisor; the buttons below are wired without one
    // too.
    if (iStewardManager) {
        // Goes through QWidget::close, so closeEvent resets the flags just as when the user closes
        // the window.
        connect(iStewardManager, &ScreenSupervisor::closeSelectionScreen, this, &QWidget::close);
        connect(iStewardManager, &StewardManager::applicationStateChanged, this,
                &NdsMapManagementScreen::onApplicationStateChanged);
    }
    connect(pushButtonDeleteMaps, &QPushButton::clicked, this, &NdsMapManagementScreen::onDeleteMapsPressed);
    connect(pushButtonManageMaps, &QPushButton::clicked, this,
            &NdsMapManagementScreen::onManageMapsButtonPressed);
    connect(pushButtonCloseManageMaps, &QPushButton::clicked, this,
            &NdsMapManagementScreen::onCancelButtonPressed);
    for (const HeaderButtons& header : headerButtons()) {
        connect(header.chartfixes, &QPushButton::clicked, this,
                &NdsMapManagementScreen::onChartfixesButtonPressed);
        connect(header.installedMaps, &QPushButton::clicked, this,
                &NdsMapManagementScreen::onInstalledMapsButtonPressed);
        connect(header.addMaps, &QPushButton::clicked, this, &NdsMapManagementScreen::onAddMapsButtonPressed);
        connect(header.preferences, &QPushButton::clicked, this,
                &NdsMapManagementScreen::onPreferencesButtonPressed);
        connect(header.help, &QPushButton::clicked, this, &NdsMapManagementScreen::onHelpButtonPressed);
        // Matches the initial value of iCurrentTab. setChecked emits no clicked signal, so the
        // tab's slot does not run during construction.
        header.chartfixes->setChecked(true);
    }
    connect(iPreferencesScreen, &NdsPreferencesScreen::showMessageDiscardSettings, this,
            &NdsMapManagementScreen::onShowMessageDiscardSettings);
}

void NdsMapManagementScreen::showFirstPages()
{
    updateDeleteButton();
    stackedManageInstalledMapsMode->setCurrentWidget(pageManageInstalledMaps);
    stackedWidgetMainWindow->setCurrentWidget(pageManageMaps);
    // iCurrentTab still has its initial value, MapTabChartfixes (0), so mapsPage gets a valid tab
    // number and not one that yields null.
    stackedWidgetManageMaps->setCurrentWidget(mapsPage(iCurrentTab));
    iPreferencesScreen->loadPreferences();
}

NdsMapManagementScreen::~NdsMapManagementScreen()
{
    // The tables let go of their cell widgets first: a table that still held a deleted row would
    // lay it out again while the window hides.
    for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps})
        table->setRowCount(0);
    // The maps hold the rows as keys, so the keys are what gets deleted; clearing afterwards
    // leaves no dangling pointers behind.
    qDeleteAll(iPackageRows.keys());
    iPackageRows.clear();
    qDeleteAll(iFullMapRows.keys());
    iFullMapRows.clear();
    // Deleting a child widget takes it off its parent's list, so the base class does not delete
    // these screens a second time. The Ui objects further down are not widgets and have no parent,
    // so nothing else would free them.
    delete iPreferencesScreen;
    delete iMessageScreen;
    delete iMapsMessageScreen;
    delete iNotificationBanner;
    delete iPreferencesNotificationBanner;
    delete iZephHeader;
    delete iLumoHeader;
    delete iOstrandHeader;
    delete iQRTHeader;
    delete iFooter;
}

QString NdsMapManagementScreen::shopBaseUrl()
{
    // The "%1" stays in the result as literal text, since this only concatenates; the caller must
    // put the language code in before opening the page.
    return ApplicationConfig::instance().webShopOrigin() + QStringLiteral("/%1/");
}

QString NdsMapManagementScreen::supportUrl()
{
    // Passes "%1" in place of a language code, so the result is itself a pattern, like that of
    // shopBaseUrl.
    return WebPages::supportPage(QStringLiteral("%1"));
}

void NdsMapManagementScreen::showScreen()
{
    // Has to be read before the window is shown below, after which it would be true every time.
    iWasVisible = isVisible();
    showSelectedMapsTab(MapTabRemembered);
    retranslate();
    // A minimised window still counts as visible, so show() alone would leave it minimised;
    // showNormal restores it.
    if (isMinimized())
        showNormal();
    else
        show();
}

void NdsMapManagementScreen::closeEvent(QCloseEvent* aEvent)
{
    // The window object outlives closing, so without this reset the next showing would still take
    // the preferences as open.
    iPreferencesOpen = false;
    iWasVisible = false;
    if (isMaximized()) {
        // The size must shrink first, because the centring below uses size(). For example, a 1000
        // by 700 window in an available area of 1920 by 1040 starting at 0,0 lands at 460,170. A
        // window that is not maximised keeps its size and place.
        resize(minimumSizeHint());
        // primaryScreen() is null when no screen is attached; the window is then resized but not
        // moved.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }
    QDialog::closeEvent(aEvent);
}

void NdsMapManagementScreen::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only a language change may lead to retranslate: it sets the layout direction and style sheet
    // itself, which raises further change events that would otherwise call it again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void NdsMapManagementScreen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}

void NdsMapManagementScreen::setMainFormFonts()
{
    const QFont buttons = fontByType(ArialRegular, 14);
    for (QPushButton* button : {pushButtonManageMaps, pushButtonDeleteMaps, pushButtonCloseManageMaps,
                                pushButtonCloseMapcuts, pushButtonContinueMapcuts})
        button->setFont(buttons);
    labelDeleteMaps->setFont(fontByType(ArialRegular, 12));
}
