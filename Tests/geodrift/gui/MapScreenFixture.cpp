/*
 * Puts a map management screen on top of the fake supervisor, brings it to a state a test can
 * examine, and sums up the tab buttons of its four headers as one short text. A test first gives
 * the supervisor its manager, then reaches the screen through makeScreen(), screen(),
 * shownScreen() or rebuilt(), which all work on the one iScreen. The two functions that read the
 * tab buttons need that screen to exist already.
 */
#include "MapScreenFixture.h"

#include "GuiTestEnvironment.h"
#include "MapScreenProbe.h"
#include "TimeScale.h"

#include "config/Preferences.h"
#include "ui/screens/MapScreenConstants.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <QCoreApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTimer>

#include <vector>

namespace {

struct Buttons
{
    QPushButton* chartfixes;
    QPushButton* installed;
    QPushButton* add;
    QPushButton* preferences;
    QPushButton* help;
};

// The generated header classes are unrelated types that merely name their buttons alike, hence a
// template.
template <typename Header> Buttons buttonsOf(Header* header)
{
    return {header->pushButtonChartfixes, header->pushButtonInstalledMaps, header->pushButtonAddMaps,
            header->pushButtonPreferences, header->pushButtonHelp};
}

std::vector<Buttons> headers(NdsMapManagementScreen& screen)
{
    // The order matters to enabledTabButtons(): the Zeph header comes first and is the one the
    // others are compared with.
    MapScreenProbe probe(screen);
    return {buttonsOf(screen.getZephHeader()), buttonsOf(probe.lumoHeader()),
            buttonsOf(probe.ostrandHeader()), buttonsOf(probe.qrtHeader())};
}

} // namespace

void MapScreenFixture::SetUp()
{
    // A failure here ends SetUp, and GoogleTest then skips the test body but still runs TearDown.
    ASSERT_TRUE(GuiTest::loadBrandResources());
    Preferences::instance().setLanguage(QStringLiteral("en_GB"));
    iSupervisor->setProjectedMapSpace(kPlentyOfSpace, 0);
}

void MapScreenFixture::TearDown()
{
    // The screen goes first because it was given a bare pointer to the supervisor, and the thread
    // goes before the manager it was given by bare pointer. The supervisor holds a share of the
    // manager too, so that share ends with it. Objects let go of with deleteLater need the
    // explicit delivery at the end, as no event loop runs between tests.
    iScreen.reset();
    iManagerThread.reset();
    iManager.reset();
    iSupervisor.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FakeFullMapManager& MapScreenFixture::withFullMapManager()
{
    // Later calls return the same manager, so a test can use this as a getter.
    if (!iManager) {
        iManager = std::make_shared<FakeFullMapManager>();
        iManagerThread = std::make_unique<ManagerThread>(iManager.get());
        iSupervisor->setFullMapManager(iManager);
    }
    return *iManager;
}

std::shared_ptr<FakeFullMapManager> MapScreenFixture::withManager()
{
    // Not stored in iManager: each call makes a new manager that replaces the supervisor's
    // previous one.
    auto manager = std::make_shared<FakeFullMapManager>();
    iSupervisor->setFullMapManager(manager);
    return manager;
}

NdsMapManagementScreen& MapScreenFixture::rebuilt(const ScreenSupervisor::PackageList& packages)
{
    // Set before screen() may build the screen, so a screen made here finds the packages from the
    // start.
    iSupervisor->setPackages(packages);
    screen().AdjustUpdatesModel();
    return *iScreen;
}

NdsMapManagementScreen& MapScreenFixture::makeScreen()
{
    iScreen = std::make_unique<NdsMapManagementScreen>(iSupervisor.get(), nullptr);
    return *iScreen;
}

NdsMapManagementScreen& MapScreenFixture::shownScreen()
{
    NdsMapManagementScreen& screen = iScreen ? *iScreen : makeScreen();
    screen.show();
    screen.layout()->activate();
    QCoreApplication::processEvents();
    return screen;
}

void MapScreenFixture::drainBarRefreshes()
{
    // A precise timer of the stick bar's delay started now comes due after every one started
    // before it, and Qt fires due timers in the order they come due.
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy due(&marker, &QTimer::timeout);
    marker.start(MapScreen::kStickBarDelayMs);
    // The wait runs an event loop, which lets the earlier timers fire; the long limit only matters
    // when the marker does not come due.
    EXPECT_TRUE(due.wait(TestSupport::scaledMs(30000)));
    // The supervisor's answers to those readings, and the refreshes queued meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

QString MapScreenFixture::enabledTabButtons() const
{
    // Null until the first header is read. With only the map updates button disabled everywhere
    // the result is "-IAPH"; if the second header had it enabled, it is "differs: -IAPH CIAPH".
    QString first;
    for (const Buttons& header : headers(*iScreen)) {
        QString state;
        for (const auto& [button, letter] :
             {std::pair{header.chartfixes, 'C'}, std::pair{header.installed, 'I'}, std::pair{header.add, 'A'},
              std::pair{header.preferences, 'P'}, std::pair{header.help, 'H'}})
            state += button->isEnabled() ? QChar::fromLatin1(letter) : QChar::fromLatin1('-');
        if (first.isNull())
            first = state;
        else if (state != first)
            return QStringLiteral("differs: %1 %2").arg(first, state);
    }
    return first;
}

QString MapScreenFixture::checkedTabButton() const
{
    // A header with nothing checked adds an empty entry, so "add", "add", "", "add" shrinks to two
    // entries and gives "". The help button is not looked at.
    QStringList checked;
    for (const Buttons& header : headers(*iScreen)) {
        QString name;
        for (const auto& [button, text] :
             {std::pair{header.chartfixes, "chartfixes"}, std::pair{header.installed, "installed"},
              std::pair{header.add, "add"}, std::pair{header.preferences, "preferences"}}) {
            if (button->isChecked())
                name = QLatin1String(text);
        }
        checked << name;
    }
    checked.removeDuplicates();
    return checked.size() == 1 ? checked.first() : QString();
}
