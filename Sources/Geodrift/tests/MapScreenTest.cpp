// The map management screen as built: its forms (names, types, pages, sizes, texts), construction
// with and without a full-map manager, the brand headers, retranslation, showing and closing.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/preferences/NdsPreferencesScreen.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "MapScreenProbe.h"
#include "PackageBuilder.h"
#include "RecordingDesktopPlatform.h"
#include "ScopedBrand.h"
#include "Screenshots.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMetaMethod>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QString name(const QWidget* widget)
{
    // Accepts null, because a stack returns null for a missing page; the comparison then fails
    // with a readable name.
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

class MapScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no screen is built
        // without its brand resources.
        ASSERT_TRUE(GuiTest::loadBrandResources());
        // The preferences are one instance shared by all tests, and some tests change the
        // language. Setting it here gives the English texts that most expectations compare with.
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
    }

    void TearDown() override
    {
        // The screen was given a bare pointer to the supervisor and must be destroyed while that
        // still exists.
        iScreen.reset();
        iSupervisor.reset();
        // Objects handed to deleteLater() wait for an event loop that a test never returns to, and
        // processEvents() alone doesn't delete them. Sending these events now keeps leftovers from
        // reaching the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    NdsMapManagementScreen& makeScreen()
    {
        // The supervisor is passed as it is at this moment. A test that wants a full-map manager
        // or other starting data has to set it up before this call.
        iScreen = std::make_unique<NdsMapManagementScreen>(iSupervisor.get(), nullptr);
        return *iScreen;
    }

    // The screen laid out at its size, as shown.
    NdsMapManagementScreen& shownScreen()
    {
        // Keeps a screen the test has already made, so that what the test did to it isn't lost.
        NdsMapManagementScreen& screen = iScreen ? *iScreen : makeScreen();
        screen.show();
        // Showing alone leaves sizes to later events. Activating the layout and then handling the
        // pending events makes heights, visibility and scroll ranges valid on return.
        screen.layout()->activate();
        QCoreApplication::processEvents();
        return screen;
    }

    // Declared first, so it exists before any screen is built and outlives the screen when the
    // fixture goes.
    RecordingDesktopPlatform iPlatform;
    std::unique_ptr<FakeSupervisor> iSupervisor = std::make_unique<FakeSupervisor>();
    std::unique_ptr<NdsMapManagementScreen> iScreen;
};

// ---------------------------------------------------------------------------------------------
// The forms

TEST_F(MapScreenTest, TheFormsHaveTheirNamesTypesAndPages)
{
    NdsMapManagementScreen& screen = makeScreen();
    const struct
    {
        const char* objectName;
        const char* type;
    } widgets[] = {
        {"QRTWidgetHeaderPlaceholder", "QWidget"},
        {"LumoWidgetHeaderPlaceholder", "QWidget"},
        {"ZephWidgetHeaderPlaceholder", "QWidget"},
        {"OstrandWidgetHeaderPlaceholder", "QWidget"},
        {"stackedWidgetMainWindow", "QStackedWidget"},
        {"widgetManageMapsContent", "QWidget"},
        {"widgetNotificationBannerPlaceholder", "QWidget"},
        {"stackedWidgetManageMaps", "QStackedWidget"},
        {"tableWidgetChartfixes", "QTableWidget"},
        {"tableWidgetInstalledMaps", "QTableWidget"},
        {"tableWidgetAddedMaps", "QTableWidget"},
        {"stackedManageInstalledMapsMode", "QStackedWidget"},
        {"pushButtonManageMaps", "QPushButton"},
        {"labelDeleteMaps", "QLabel"},
        {"pushButtonCloseManageMaps", "QPushButton"},
        {"pushButtonDeleteMaps", "QPushButton"},
        {"widgetMapsMessageBackground", "QWidget"},
        {"tableWidgetMapCuts", "QTableWidget"},
        {"tableWidgetSubRegions", "QTableWidget"},
        {"lineMapCuts", "QFrame"},
        {"pushButtonCloseMapcuts", "QPushButton"},
        {"pushButtonContinueMapcuts", "QPushButton"},
        {"labelTitleMapCut", "QLabel"},
        {"labelDescriptionMapCut", "QLabel"},
        {"widgetPreferencesNotificationBannerPlaceholder", "QWidget"},
        {"widgetPreferencesBackground", "QWidget"},
        {"widgetMessageBackground", "QWidget"},
        // The footer.
        {"NdsFooterWidget", "QWidget"},
        {"widgetDriveSpace", "QWidget"},
        {"frameCarIcon", "QFrame"},
        {"frameUsbIcon", "QFrame"},
        {"labelNavigationSystem", "QLabel"},
        {"labelMemoryDrive", "QLabel"},
        {"NavigationDeviceProgressBar", "QProgressBar"},
        {"MemoryDriveProgressBar", "QProgressBar"},
        {"labelHeadUnitSpace", "QLabel"},
        {"labelUSBDriveSpace", "QLabel"},
        {"frameVeltorlogo", "QFrame"},
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.objectName);
        const QList<QWidget*> found = screen.findChildren<QWidget*>(QLatin1String(w.objectName));
        // The name must be found exactly once: a lost widget and a name used twice both fail. It
        // is fatal because the next line takes the first entry.
        ASSERT_EQ(found.size(), 1);
        // Compares the exact class name, so a subclass put in the place of the plain Qt widget
        // fails too.
        EXPECT_STREQ(found.first()->metaObject()->className(), w.type);
    }
    EXPECT_EQ(screen.objectName(), QStringLiteral("NdsMapManagementScreen"));
    // Both banners keep their placeholders' names.
    EXPECT_TRUE(screen.findChildren<QWidget*>(QStringLiteral("NotificationBanner")).isEmpty());
    // Both banners are made from the same form, so their inner names occur twice in the window.
    // The parent tells them apart, which the next check relies on.
    EXPECT_EQ(screen.findChildren<QWidget*>(QStringLiteral("widgetNotificationBannerBackground")).size(), 2);
    EXPECT_EQ(screen.getNotificationBanner()->widgetNotificationBannerBackground->parentWidget(),
              screen.widgetNotificationBannerPlaceholder);
    // Each of the four header forms has the five buttons.
    for (const char* button : {"pushButtonChartfixes", "pushButtonInstalledMaps", "pushButtonAddMaps",
                               "pushButtonPreferences", "pushButtonHelp"})
        EXPECT_EQ(screen.findChildren<QPushButton*>(QLatin1String(button)).size(), 4) << button;

    // Other code selects pages by number, so the order is part of the contract: moving
    // "pageMapsMessage" away from index 3 would make the message calls show a different page.
    const struct
    {
        QStackedWidget* stack;
        QStringList pages;
    } stacks[] = {
        {screen.stackedWidgetMainWindow, {"pageManageMaps", "pagePreferences", "pageMessage"}},
        {screen.stackedWidgetManageMaps,
         {"pageChartfixes", "pageInstalledMaps", "pageAddMaps", "pageMapsMessage", "pageMapcuts"}},
        {screen.stackedManageInstalledMapsMode, {"pageManageInstalledMaps", "pageDeleteMaps"}},
    };
    for (const auto& s : stacks) {
        SCOPED_TRACE(name(s.stack).toStdString());
        // Fatal, because the loop below would otherwise read past the expected list when a page
        // has been added.
        ASSERT_EQ(s.stack->count(), s.pages.size());
        for (int index = 0; index < s.pages.size(); ++index)
            EXPECT_EQ(name(s.stack->widget(index)), s.pages.at(index));
    }
    // The screens placed into the pages.
    MapScreenProbe probe(screen);
    // Asks for an ancestor instead of the direct parent, so a layout container between the page
    // and its screen makes no difference.
    EXPECT_TRUE(screen.pagePreferences->isAncestorOf(probe.preferencesScreen()));
    EXPECT_TRUE(screen.pageMessage->isAncestorOf(probe.messageScreen()));
    EXPECT_TRUE(screen.pageMapsMessage->isAncestorOf(probe.mapsMessageScreen()));
    EXPECT_TRUE(screen.pageManageMaps->isAncestorOf(probe.footerWidget()));
    EXPECT_EQ(screen.verticalLayout->indexOf(probe.footerWidget()), 1) << "below the map area";
}

TEST_F(MapScreenTest, TheMainFormAloneSetsItsPagesSizesAndTexts)
{
    // The generated form on a bare dialog, before the screen changes anything.
    QDialog dialog;
    // Holds plain pointers to widgets that belong to the dialog, so it is useful just as long as
    // the dialog lives.
    Ui::NdsMapManagementScreen form;
    form.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("NdsMapManagementScreen"));
    EXPECT_EQ(dialog.minimumSize(), QSize(1080, 720));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Geodrift"));
    EXPECT_EQ(form.stackedWidgetMainWindow->currentIndex(), 0);
    // The form opens on page 4, and the screen's constructor has to switch it to 0; the
    // construction test below checks that second half.
    EXPECT_EQ(form.stackedWidgetManageMaps->currentIndex(), 4) << "the map-cut page until construction";
    EXPECT_EQ(form.stackedManageInstalledMapsMode->currentIndex(), 0);

    const struct
    {
        QWidget* widget;
        QSize minimum;
        // 16777215 is Qt's largest widget size and means no limit. A height given the same value
        // as minimum and maximum is fixed.
        QSize maximum;
    } sizes[] = {
        // A maximum below the minimum would be no size at all: 110 both.
        {form.QRTWidgetHeaderPlaceholder, {0, 110}, {16777215, 110}},
        {form.LumoWidgetHeaderPlaceholder, {0, 100}, {16777215, 100}},
        {form.ZephWidgetHeaderPlaceholder, {0, 87}, {16777215, 87}},
        {form.OstrandWidgetHeaderPlaceholder, {0, 87}, {16777215, 87}},
        {form.widgetNotificationBannerPlaceholder, {0, 74}, {16777215, 74}},
        {form.widgetPreferencesNotificationBannerPlaceholder, {0, 74}, {16777215, 74}},
        {form.stackedManageInstalledMapsMode, {0, 56}, {16777215, 266}},
        {form.tableWidgetMapCuts, {275, 0}, {16777215, 16777215}},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(name(s.widget).toStdString());
        EXPECT_EQ(s.widget->minimumSize(), s.minimum);
        EXPECT_EQ(s.widget->maximumSize(), s.maximum);
        // Checked on its own because Qt accepts a minimum above the maximum without complaint.
        EXPECT_LE(s.widget->minimumHeight(), s.widget->maximumHeight());
    }
    EXPECT_FALSE(form.pushButtonDeleteMaps->isEnabled());
    EXPECT_TRUE(form.labelDeleteMaps->wordWrap());
    for (QTableWidget* table :
         {form.tableWidgetChartfixes, form.tableWidgetInstalledMaps, form.tableWidgetAddedMaps}) {
        SCOPED_TRACE(name(table).toStdString());
        EXPECT_EQ(table->columnCount(), 1);
        EXPECT_EQ(table->frameShape(), QFrame::NoFrame);
        EXPECT_TRUE(table->horizontalHeader()->isHidden());
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    }
    EXPECT_FALSE(form.tableWidgetSubRegions->verticalHeader()->isVisible());
    EXPECT_EQ(form.tableWidgetSubRegions->verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(form.tableWidgetSubRegions->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const struct
    {
        QAbstractButton* button;
        const char* text;
    } texts[] = {
        {form.pushButtonManageMaps, "Manage maps"},   {form.pushButtonCloseManageMaps, "Cancel"},
        {form.pushButtonDeleteMaps, "Delete maps"},   {form.pushButtonCloseMapcuts, "Cancel"},
        {form.pushButtonContinueMapcuts, "Continue"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.button->text(), QLatin1String(t.text)) << name(t.button).toStdString();
    EXPECT_EQ(form.labelDeleteMaps->text(),
              QStringLiteral("Select maps to be deleted from the navigation system"));
    // The label holds rich text, and text() returns the markup as it was set, tags included.
    EXPECT_EQ(form.labelTitleMapCut->text(),
              QStringLiteral("<html><head/><body><p>Select a smaller map</p></body></html>"));
}

TEST_F(MapScreenTest, TheFooterAndBannerFormsKeepTheirSizesAndPlaceholderTexts)
{
    NdsMapManagementScreen& screen = makeScreen();
    const Ui::NdsFooterWidget* footer = screen.getFooter();
    EXPECT_EQ(footer->widgetDriveSpace->minimumHeight(), 70);
    EXPECT_EQ(footer->widgetDriveSpace->maximumHeight(), 70);
    EXPECT_FALSE(footer->MemoryDriveProgressBar->isTextVisible());
    // The form's sample figures (the screen shows none of them, SpaceBars).
    QWidget bareFooter;
    // A second copy of the form, set up on a bare widget, shows the figures as designed. The
    // footer inside the screen can't serve for that, since the screen overwrites them.
    Ui::NdsFooterWidget form;
    form.setupUi(&bareFooter);
    EXPECT_EQ(form.labelHeadUnitSpace->text(), QStringLiteral("123 MB free of 1234 MB"));
    EXPECT_EQ(form.labelUSBDriveSpace->text(), QStringLiteral("12 KB free of 1234 MB"));
    EXPECT_EQ(form.NavigationDeviceProgressBar->value(), 24);
    EXPECT_EQ(footer->frameVeltorlogo->minimumSize(), QSize(80, 28));

    for (const Ui::NotificationBanner* banner :
         {screen.getNotificationBanner(), screen.getPreferencesNotificationBanner()}) {
        EXPECT_EQ(banner->frameNotificationIcon->minimumWidth(), 58);
        EXPECT_EQ(banner->frameNotificationIcon->maximumWidth(), 58);
        EXPECT_EQ(banner->labelNotificationTitle->text(), QStringLiteral("Title"));
        EXPECT_EQ(banner->labelNotificationText->text(), QStringLiteral("Text"));
    }
    // The banner keeps the placeholder's fixed height and takes its own size policy.
    EXPECT_EQ(screen.widgetNotificationBannerPlaceholder->maximumHeight(), 74);
    EXPECT_EQ(screen.widgetNotificationBannerPlaceholder->sizePolicy().horizontalPolicy(),
              QSizePolicy::Minimum);
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST_F(MapScreenTest, WithoutAFullMapManagerTheScreenIsBuiltCompletely)
{
    NdsMapManagementScreen& screen = makeScreen();
    // The constructor asks the supervisor for the manager once, finds none and still has to
    // complete the checks below.
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetFullMapManager")), 1);
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Geodrift"));
    EXPECT_TRUE(screen.windowFlags().testFlag(Qt::Window));
    // The recording platform stands in for the desktop, so the call can be counted for this very
    // window.
    EXPECT_EQ(iPlatform.count(QStringLiteral("ShowInTaskbar"), &screen), 1);
    EXPECT_EQ(screen.stackedWidgetMainWindow->currentIndex(), 0);
    // The form itself starts on the map-cut page, so a 0 here is the constructor's work.
    EXPECT_EQ(screen.stackedWidgetManageMaps->currentIndex(), 0);
    EXPECT_EQ(screen.stackedManageInstalledMapsMode->currentIndex(), 0);
    EXPECT_TRUE(screen.widgetNotificationBannerPlaceholder->isHidden());
    EXPECT_TRUE(screen.widgetPreferencesNotificationBannerPlaceholder->isHidden());
    MapScreenProbe probe(screen);
    // The button is checked in all four headers, including the three that the brand hides, so
    // whichever header is in use agrees with the tab.
    for (QPushButton* chartfixes :
         {screen.getZephHeader()->pushButtonChartfixes, probe.lumoHeader()->pushButtonChartfixes,
          probe.ostrandHeader()->pushButtonChartfixes, probe.qrtHeader()->pushButtonChartfixes})
        EXPECT_TRUE(chartfixes->isChecked());
    EXPECT_FALSE(screen.getZephHeader()->pushButtonInstalledMaps->isChecked());
    EXPECT_FALSE(screen.getZephHeader()->pushButtonPreferences->isChecked());
    // The delete button reads "Delete maps", disabled, 50 pixels wider than its text.
    EXPECT_FALSE(screen.pushButtonDeleteMaps->isEnabled());
    EXPECT_EQ(screen.pushButtonDeleteMaps->text(), QStringLiteral("Delete maps"));
    // Measured with the button's own font, so the expectation follows whatever font the machine
    // provides. The text's width is not written down; the added 50 pixels are.
    EXPECT_EQ(
        screen.pushButtonDeleteMaps->width(),
        QFontMetrics(screen.pushButtonDeleteMaps->font()).horizontalAdvance(QStringLiteral("Delete maps")) +
            50);
    EXPECT_EQ(probe.currentTab(), 0);
    EXPECT_FALSE(screen.isDeleteMode());
}

TEST_F(MapScreenTest, WithAFullMapManagerItsDownloadReportsArriveQueued)
{
    auto manager = std::make_shared<FakeFullMapManager>();
    // Declared after the manager, so it is destroyed first and the thread has ended before the
    // test gives up its share of the manager.
    const ManagerThread fullMapThread(manager.get());
    // Must come before the screen is made: the constructor fetches the manager and connects to its
    // signals just then.
    iSupervisor->setFullMapManager(manager);
    makeScreen();

    // Member-function connections: a signal and slot that did not fit would connect nothing.
    EXPECT_EQ(manager->receiverCount(SIGNAL(DownloadProgress(QString, qint64, qint64))), 2);
    EXPECT_EQ(manager->receiverCount(SIGNAL(DownloadComplete(QString, NWholechart::IManager::Result))), 1);
    EXPECT_EQ(manager->receiverCount(SIGNAL(DownloadPaused(QString))), 1);

    LogCapture log;
    // More than 32 bits of bytes.
    manager->emitDownloadProgress(QStringLiteral("EU-1"), 5'000'000'000LL, 6'000'000'000LL);
    manager->emitDownloadComplete(QStringLiteral("EU-1"), NWholechart::IManager::ResultChecksumMismatch);
    manager->emitDownloadPaused(QStringLiteral("EU-1"));
    // The reports cross from another thread and are delivered by the event loop, so nothing has
    // arrived yet when the emitting calls return. Waiting for the state runs that loop, up to a
    // limit that is scaled for slow machines.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return iSupervisor->GetState() == ApplicationState::ErrorConnectionLost; },
                        TestSupport::scaledMs(30000)));
    // The number checks the whole way through signal and slot. Cut to 32 bits, 5'000'000'000 would
    // arrive as 705'032'704.
    EXPECT_EQ(iSupervisor->pendingRequiredMapSpace(), 5'000'000'000LL);
    // The log prints the result as a number: ResultChecksumMismatch appears as 3. The text is
    // compared letter for letter.
    EXPECT_TRUE(
        log.contains(QStringLiteral("NdsMapManagementScreen::onFullMapDownloadComplete"),
                     QStringLiteral("Recieved onFullMapDownloadComplete for map EU-1 with result 3")));
}

TEST_F(MapScreenTest, TheSlotsKeepTheirOrderInTheMetaObject)
{
    // The list is compared as a whole, so a slot that is added, renamed or moved in the header has
    // to be changed here at the same place. Case counts as well: two names start with a capital
    // "O".
    const QStringList expected = {
        "exitApplication",
        "closeEvent",
        "onCancelButtonPressed",
        "onManageMapsButtonPressed",
        "onChartfixesButtonPressed",
        "onFullMapDownloadComplete",
        "onFullMapDownloadPaused",
        "onDownloadingProgress",
        "onInstalledMapsButtonPressed",
        "onAddMapsButtonPressed",
        "onPreferencesButtonPressed",
        "onHelpButtonPressed",
        "onUpdateMainWindowUI",
        "onUpdateProgress",
        "onDeletionModeStateChange",
        "onCheckBoxMarked",
        "onDeleteMapsPressed",
        "onButtonMapActionPressed",
        "onButtonDiscardPressed",
        "onButtonFullMapActionPressed",
        "onButtonFullMapDiscardPressed",
        "onMessageScreenPrimaryButton",
        "onMessageScreenSecondaryButton",
        "onShowMessageDiscardSettings",
        "OnDownloadStatusChanged",
        "OnUpdateMemoryDriveFreeSpace",
        "onApplicationStateChanged",
    };
    const QMetaObject& meta = NdsMapManagementScreen::staticMetaObject;
    QStringList names;
    // Starting at the offset leaves out the methods inherited from the Qt base classes, so an
    // update of Qt doesn't change the result.
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index)
        names << QString::fromLatin1(meta.method(index).name());
    EXPECT_EQ(names, expected);
}

TEST_F(MapScreenTest, TheFontsOfTheScreenTheBannersTheFooterAndTheZephHeader)
{
    NdsMapManagementScreen& screen = makeScreen();
    // The trace sits inside the lambda, so a failure names the widget that was checked and not
    // just this shared line.
    const auto expectFont = [](const QWidget* widget, const char* family, int pixels, bool bold) {
        SCOPED_TRACE(name(widget).toStdString());
        EXPECT_EQ(widget->font().family(), QLatin1String(family));
        EXPECT_EQ(widget->font().pixelSize(), pixels);
        EXPECT_EQ(widget->font().bold(), bold);
        // Kerning is switched off in each of these fonts. It changes text widths, on which fixed
        // sizes such as the delete button's depend.
        EXPECT_FALSE(widget->font().kerning());
    };
    expectFont(&screen, "Arial", 12, false);
    for (const QPushButton* button :
         {screen.getZephHeader()->pushButtonChartfixes, screen.getZephHeader()->pushButtonInstalledMaps,
          screen.getZephHeader()->pushButtonAddMaps, screen.getZephHeader()->pushButtonPreferences,
          screen.getZephHeader()->pushButtonHelp})
        expectFont(button, "Montserrat SemiBold", 13, true);
    MapScreenProbe probe(screen);
    // The other headers take theirs from the style sheet.
    for (QPushButton* button :
         {probe.lumoHeader()->pushButtonChartfixes, probe.ostrandHeader()->pushButtonAddMaps,
          probe.qrtHeader()->pushButtonInstalledMaps}) {
        // Fonts from a style sheet are applied when a widget is polished, which normally happens
        // as it is first shown. This screen is never shown, so without the call font() would still
        // return the font from before the style sheet.
        button->ensurePolished();
        EXPECT_EQ(button->font().family(), QStringLiteral("Montserrat SemiBold"));
        EXPECT_EQ(button->font().pixelSize(), 13);
    }
    for (const QLabel* label :
         {screen.getNotificationBanner()->labelNotificationTitle,
          screen.getPreferencesNotificationBanner()->labelNotificationText,
          screen.getFooter()->labelNavigationSystem, screen.getFooter()->labelUSBDriveSpace})
        expectFont(label, "Arial", 12, false);
    for (const QPushButton* button : {screen.pushButtonManageMaps, screen.pushButtonDeleteMaps,
                                      screen.pushButtonCloseManageMaps, screen.pushButtonContinueMapcuts})
        expectFont(button, "Arial", 14, false);
    expectFont(screen.labelDeleteMaps, "Arial", 12, false);
}

// ---------------------------------------------------------------------------------------------
// Brand headers

struct BrandCase
{
    // Matched with its case: "Zeph" selects a header, "zeph" selects none.
    const char* brand;
    const char* visible; // the one visible placeholder; nullptr: none is hidden
    // In pixels, compared for the visible header alone; the entries without one leave it at 0.
    int height;
};

// GoogleTest finds this overload by the argument's type and prints the brand as the parameter.
// Otherwise it would dump the struct's bytes.
void PrintTo(const BrandCase& brandCase, std::ostream* out)
{
    *out << '"' << brandCase.brand << '"';
}

class BrandHeaders : public MapScreenTest, public testing::WithParamInterface<BrandCase>
{};

TEST_P(BrandHeaders, OnlyTheBrandsHeaderShowsAndOnlyItIsRetranslatedAndRebuilt)
{
    const BrandCase& brandCase = GetParam();
    // Set before the screen is built and restored at the end of the test, so the constructor
    // already sees the brand.
    const ScopedBrand brand(QString::fromUtf8(brandCase.brand));
    // Shown, not just made: isVisible() is false for any child of a hidden window, and the heights
    // need a finished layout.
    NdsMapManagementScreen& screen = shownScreen();
    MapScreenProbe probe(screen);
    const struct
    {
        QWidget* placeholder;
        QPushButton* mapUpdates;
    } headers[] = {
        {screen.ZephWidgetHeaderPlaceholder, screen.getZephHeader()->pushButtonChartfixes},
        {screen.LumoWidgetHeaderPlaceholder, probe.lumoHeader()->pushButtonChartfixes},
        {screen.OstrandWidgetHeaderPlaceholder, probe.ostrandHeader()->pushButtonChartfixes},
        {screen.QRTWidgetHeaderPlaceholder, probe.qrtHeader()->pushButtonChartfixes},
    };
    for (const auto& header : headers) {
        SCOPED_TRACE(name(header.placeholder).toStdString());
        // Stays false for all four headers when the brand matches none. The next check then
        // expects all of them to be visible.
        const bool own =
            brandCase.visible && header.placeholder->objectName() == QLatin1String(brandCase.visible);
        EXPECT_EQ(header.placeholder->isVisible(), own || !brandCase.visible);
        if (own) {
            EXPECT_EQ(header.placeholder->height(), brandCase.height);
        }
        // A text that no translation produces, written to all four headers. Whatever still reads
        // "stale" after retranslation was not touched.
        header.mapUpdates->setText(QStringLiteral("stale"));
    }

    // Retranslation re-reads the brand's header only, and rebuilds the tables while a tab can
    // be used.
    screen.tableWidgetChartfixes->setRowCount(7);
    // Seven empty rows are a mark as well. A rebuilt table has two, so finding seven afterwards
    // means that nothing was rebuilt, which is expected when no header belongs to the brand.
    screen.retranslate();
    for (const auto& header : headers) {
        const bool own =
            brandCase.visible && header.placeholder->objectName() == QLatin1String(brandCase.visible);
        EXPECT_EQ(header.mapUpdates->text(), own ? QStringLiteral("Map updates") : QStringLiteral("stale"))
            << name(header.placeholder).toStdString();
    }
    // Rebuilt from the empty package list: "Available updates" and "No updates available".
    EXPECT_EQ(screen.tableWidgetChartfixes->rowCount(), brandCase.visible ? 2 : 7);

    Screenshots::save(&screen, QStringLiteral("screen"));
}

// The last two entries cover a brand that matches no header. "Kelverston" shows that the brand's
// name and the header's name need not be alike, as it uses the QRT header.
INSTANTIATE_TEST_SUITE_P(Brands, BrandHeaders,
                         testing::Values(BrandCase{"Zeph", "ZephWidgetHeaderPlaceholder", 87},
                                         BrandCase{"Lumo", "LumoWidgetHeaderPlaceholder", 100},
                                         BrandCase{"Ostrand", "OstrandWidgetHeaderPlaceholder", 87},
                                         BrandCase{"Kelverston", "QRTWidgetHeaderPlaceholder", 110},
                                         BrandCase{"zeph", nullptr, 0}, BrandCase{"", nullptr, 0}),
                         [](const testing::TestParamInfo<BrandCase>& info) {
                             // GoogleTest allows letters, digits and underscores in such a name
                             // and no empty one. The empty brand therefore needs a word of its
                             // own, and the lower-case one gets a name that differs from "Zeph" by
                             // more than case.
                             const std::string brand = info.param.brand;
                             return brand.empty()     ? std::string("Empty")
                                    : brand == "zeph" ? "LowerCaseZeph"
                                                      : brand;
                         });

TEST_F(MapScreenTest, RetranslateDoesNotRebuildWhileEveryTabIsDisabled)
{
    NdsMapManagementScreen& screen = shownScreen();
    // No brand is set here, and it is the Zeph header whose text is read again below, so this is
    // the header that decides about rebuilding.
    Ui::ZephNdsHeaderWidget* zeph = screen.getZephHeader();
    for (QPushButton* tab :
         {zeph->pushButtonChartfixes, zeph->pushButtonInstalledMaps, zeph->pushButtonAddMaps})
        tab->setEnabled(false);
    zeph->pushButtonAddMaps->setText(QStringLiteral("stale"));
    // Seven rows mark the table as not rebuilt.
    screen.tableWidgetInstalledMaps->setRowCount(7);
    screen.retranslate();
    EXPECT_EQ(zeph->pushButtonAddMaps->text(), QStringLiteral("Add maps")) << "the texts are re-read";
    EXPECT_EQ(screen.tableWidgetInstalledMaps->rowCount(), 7) << "but nothing is rebuilt";

    // One usable tab out of the three is enough for the rebuild, and the table of another tab is
    // rebuilt too: this enables add maps and looks at installed maps.
    zeph->pushButtonAddMaps->setEnabled(true);
    screen.retranslate();
    // Rebuilt from the empty package list: "Installed maps" and "No maps available".
    EXPECT_EQ(screen.tableWidgetInstalledMaps->rowCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Retranslation

TEST_F(MapScreenTest, RetranslateLaysOutThirteenWidgetsInTheLanguagesDirection)
{
    NdsMapManagementScreen& screen = makeScreen();
    MapScreenProbe probe(screen);
    const QList<QWidget*> mirrored = {
        screen.pageManageInstalledMaps,
        screen.pageDeleteMaps,
        screen.pageChartfixes,
        screen.pageInstalledMaps,
        screen.pageAddMaps,
        probe.preferencesScreen(),
        screen.getZephHeader()->ZephHeaderWidget,
        probe.ostrandHeader()->OstrandHeaderWidget,
        probe.lumoHeader()->LumoHeaderWidgetContainer,
        probe.qrtHeader()->QRTHeaderWidgetContainer,
        screen.getNotificationBanner()->widgetNotificationBannerBackground,
        screen.getPreferencesNotificationBanner()->widgetNotificationBannerBackground,
        screen.getFooter()->widgetDriveSpace,
    };
    // Guards the list itself. A widget that gains or loses mirroring has to be entered here and
    // the number changed with it.
    ASSERT_EQ(mirrored.size(), 13);
    // The directions alternate, so every round has to turn the widgets round. A retranslation that
    // left the old direction in place would fail at once.
    for (const auto& [language, direction] :
         {std::pair{"he_IL", Qt::RightToLeft}, std::pair{"en_GB", Qt::LeftToRight},
          std::pair{"ar_SA", Qt::RightToLeft}, std::pair{"de_DE", Qt::LeftToRight}}) {
        SCOPED_TRACE(language);
        // Changes the stored language without loading a translation; retranslate() takes the
        // direction from there.
        Preferences::instance().setLanguage(QLatin1String(language));
        screen.retranslate();
        for (const QWidget* widget : mirrored)
            EXPECT_EQ(widget->layoutDirection(), direction) << name(widget).toStdString();
        // The rest of the window keeps its own direction.
        EXPECT_EQ(screen.layoutDirection(), QGuiApplication::layoutDirection());
    }
}

TEST_F(MapScreenTest, RetranslateUpdatesTheHeadUnitBarAtOnceAndTheStickBar100MsLater)
{
    NdsMapManagementScreen& screen = makeScreen();
    // Construction makes the same calls, so they are dropped to count those of the retranslation
    // alone.
    iSupervisor->clearCalls();
    QElapsedTimer sinceRetranslate;
    // Started before the call, so the elapsed time is never less than the age of the 100 ms timer.
    // Below 100 here, the timer can't have been due.
    sinceRetranslate.start();
    screen.retranslate();
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 1);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedFreeMapSpace")), 1);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
    // Waiting this way runs the event loop, so a timer set too short would fire during the wait
    // and be noticed.
    QTest::qWait(50);
    // A 100 ms timer cannot have fired yet, unless a loaded machine made the wait that long.
    if (sinceRetranslate.elapsed() < 100) {
        EXPECT_EQ(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 0);
    }
    // Polls until the count is 1 and gives a slow machine far more time than the timer needs. A
    // count that jumped past 1 would fail.
    QTRY_COMPARE_WITH_TIMEOUT(iSupervisor->count(QStringLiteral("GetUsbStorageInfo")), 1,
                              TestSupport::scaledMs(30000));
}

TEST_F(MapScreenTest, RetranslateReappliesTheStyleSheet)
{
    NdsMapManagementScreen& screen = makeScreen();
    const QString styleSheet = screen.styleSheet();
    // Makes sure there is a real style sheet to lose. With an empty one the comparison at the end
    // would pass without proving anything.
    ASSERT_TRUE(styleSheet.contains(QStringLiteral("QDialog#NdsMapManagementScreen")));
    screen.setStyleSheet(QString());
    screen.retranslate();
    EXPECT_EQ(screen.styleSheet(), styleSheet);
}

TEST_F(MapScreenTest, ScrollPositionsAreRestoredOnce)
{
    NdsMapManagementScreen& screen = shownScreen();
    QTableWidget* table = screen.tableWidgetChartfixes;
    // Enough rows to make the table taller than its view, since a scroll bar without a range would
    // clamp any value to 0.
    table->setRowCount(100);
    QCoreApplication::processEvents();
    // Position 40 has to lie inside the range. Otherwise setValue(40) would stop at the maximum
    // and the later comparisons would fail for the wrong reason.
    ASSERT_GT(table->verticalScrollBar()->maximum(), 40);
    MapScreenProbe probe(screen);

    table->verticalScrollBar()->setValue(40);
    screen.storeScrollPositions();
    table->verticalScrollBar()->setValue(10);
    screen.storeScrollPositions(); // the first stored position stays
    // Two stores in a row keep the first, 40, and not the 10 that followed. A rebuild that stores
    // again halfway through therefore can't replace the position the user had.
    EXPECT_EQ(probe.chartfixesScrollPosition(), 40);
    table->verticalScrollBar()->setValue(0);

    screen.restoreScrollPositions();
    EXPECT_EQ(table->verticalScrollBar()->value(), 40);
    // Zero doubles as "nothing stored". Restoring resets the value to it, which makes the second
    // restore below do nothing.
    EXPECT_EQ(probe.chartfixesScrollPosition(), 0);
    table->verticalScrollBar()->setValue(0);
    screen.restoreScrollPositions();
    EXPECT_EQ(table->verticalScrollBar()->value(), 0) << "nothing stored, nothing restored";
}

TEST_F(MapScreenTest, OnlyTheLanguageChangeEventRetranslates)
{
    NdsMapManagementScreen& screen = makeScreen();
    // Loading the translation posts the language-change event without delivering it, so the screen
    // still has its English texts at this point.
    const ScopedLanguage german(QStringLiteral("de_DE"));
    ASSERT_TRUE(german.loaded());
    iSupervisor->clearCalls();
    QEvent fontChange(QEvent::FontChange);
    // sendEvent() delivers this one event at once and leaves posted ones waiting. The zero below
    // therefore speaks for the font change alone.
    QCoreApplication::sendEvent(&screen, &fontChange);
    EXPECT_EQ(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 0);

    QCoreApplication::processEvents(); // the translator's language-change event
    EXPECT_EQ(screen.pushButtonManageMaps->text(), QStringLiteral("Karten verwalten"));
    EXPECT_EQ(screen.getFooter()->labelMemoryDrive->text(), QStringLiteral("USB-Stick"));
    EXPECT_EQ(screen.getZephHeader()->pushButtonInstalledMaps->text(), QStringLiteral("Installierte Karten"));
    // At least one, not exactly one, because the event may reach the screen more than once.
    EXPECT_GE(iSupervisor->count(QStringLiteral("GetProjectedUsedMapSpace")), 1);
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

TEST_F(MapScreenTest, ClosingAMaximisedWindowReopensItAtItsMinimumSizeCentred)
{
    NdsMapManagementScreen& screen = makeScreen();
    MapScreenProbe probe(screen);
    screen.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.isMaximized());
    // Both flags are set by hand so that closing has something to clear; on a fresh screen they
    // could already be false.
    probe.preferencesOpen() = true;
    probe.wasVisible() = true;

    screen.close();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_FALSE(probe.preferencesOpen());
    EXPECT_FALSE(probe.wasVisible());
    // Works out the centre as the screen should. On a free area of 1920 by 1080 starting at 0,0
    // the window would lie at 420,180, as (1920 - 1080) / 2 and (1080 - 720) / 2 give.
    const QRect expected = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(1080, 720),
                                               QGuiApplication::primaryScreen()->availableGeometry());
    // The geometry is put right while closing, not at the next show, so it can be read from the
    // hidden window.
    EXPECT_EQ(screen.geometry(), expected);

    screen.showScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.isMaximized());
    EXPECT_EQ(screen.size(), QSize(1080, 720));
}

TEST_F(MapScreenTest, ShowScreenRestoresAMinimisedWindowAndShowsAHiddenOne)
{
    NdsMapManagementScreen& screen = makeScreen();
    MapScreenProbe probe(screen);
    screen.showScreen();
    EXPECT_TRUE(screen.isVisible());
    // The window was hidden before this call, so the flag stays false. It turns true further down,
    // where the window was minimised, which Qt still counts as visible.
    EXPECT_FALSE(probe.wasVisible());

    screen.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.isMinimized());
    // Capturing starts after the first show, so the entry found below belongs to the second
    // showScreen(), which selects a tab again.
    LogCapture log;
    screen.showScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.isMinimized());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(probe.wasVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("NdsMapManagementScreen::showSelectedMapsTab"),
                             QStringLiteral("Enter.")));
}

TEST_F(MapScreenTest, TheSupervisorClosesTheScreen)
{
    NdsMapManagementScreen& screen = shownScreen();
    // Sender and receiver live in the same thread, so the slot runs within the emit and the result
    // can be checked without running the event loop.
    emit iSupervisor->closeSelectionScreen();
    EXPECT_FALSE(screen.isVisible());
}

TEST_F(MapScreenTest, TheShopAndSupportPagesLieOnTheWebShopsHost)
{
    const QString origin = ApplicationConfig::instance().webShopOrigin();
    EXPECT_TRUE(origin.startsWith(QStringLiteral("https://")));
    // The address keeps its %1 for the caller to fill with the language part, as the support
    // address does below with "de_de".
    EXPECT_EQ(NdsMapManagementScreen::shopBaseUrl(), origin + QStringLiteral("/%1/"));
    EXPECT_EQ(NdsMapManagementScreen::supportUrl().arg(QStringLiteral("de_de")),
              origin + QStringLiteral("/de_de/support.html#geodrift"));
}

// ---------------------------------------------------------------------------------------------
// Screenshots of the window as a user sees it

TEST_F(MapScreenTest, ScreenshotInHebrew)
{
    // Loaded before the screen is built, so its texts are Hebrew from the start and no language
    // change has to be waited for.
    const ScopedLanguage hebrew(QStringLiteral("he_IL"));
    ASSERT_TRUE(hebrew.loaded());
    NdsMapManagementScreen& screen = shownScreen();
    // The right-to-left direction is applied by retranslation, so the picture would not be certain
    // to be mirrored without this call.
    screen.retranslate();
    EXPECT_EQ(screen.getZephHeader()->ZephHeaderWidget->layoutDirection(), Qt::RightToLeft);
    // Here the returned name is checked, so the test fails if no picture was written.
    EXPECT_FALSE(Screenshots::save(&screen, QStringLiteral("screen-he_IL")).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The shared package builder makes every derived state

TEST(PackageBuilder, MakesEachOfTheNineStates)
{
    // Runs over the builder's own list, so a state added there is covered without a change here.
    for (const auto state : PackageBuilder::allStates()) {
        SCOPED_TRACE(PackageBuilder::stateName(state));
        // getState() works the state out from the package's data. Equality shows that the builder
        // chose data leading to the state it was asked for.
        EXPECT_EQ(PackageBuilder(state).build()->getState(), state);
    }
    // The same state can belong to a map that is installed or to a new one. Marked as not
    // installed, a map being fetched has to appear among the available maps.
    const auto fetchingNewMap =
        PackageBuilder(InstalledPackageWithState::StateFetching).installed(false).build();
    EXPECT_TRUE(fetchingNewMap->showInAvailableMapsList());
    EXPECT_TRUE(
        PackageBuilder(InstalledPackageWithState::StateInstalled).allRegions().build()->isAllRegions());
}

} // namespace
