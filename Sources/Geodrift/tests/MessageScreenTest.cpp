// The full-page messages of the map management screen: which message each type shows through
// which form of showMessage, its buttons and what a press reports; the downloading page that
// follows a full-map download; the mirrored button row and the portal link in Hebrew.
#include "ui/screens/NdsMessageScreen.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/common/DynamicIconFrame.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "MapScreenProbe.h"
#include "Screenshots.h"

#include "ui_NdsMessageScreen.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

using Type = NdsMessageScreen::MessageScreenType;
using NWholechart::MapInfo;

// The 64-bit type carries into every product built from these constants; 6 * kGiB below would not
// fit in 32 bits.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;
// A title that no entry of kTypes uses. A test that still finds it after showMessage knows that
// the page was left as it was.
const char* const kSentinel = "(nothing shown)";
const QString kMapId = QStringLiteral("M1");

class MessageScreenTest : public testing::Test
{
protected:
    // A fatal failure in here makes googletest skip the test body, so no test runs without the
    // brand resources.
    void SetUp() override
    {
        ASSERT_TRUE(GuiTest::loadBrandResources());
        // As the map management screen registers it, for the signal spies.
        qRegisterMetaType<NdsMessageScreen::MessageScreenType>("NdsMessageScreen::MessageScreenType");
        // Preferences is one object for the whole program, and one test below leaves its language
        // empty, so each test starts by setting English again.
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        // Many expected texts rest on these two numbers: the total appears as "20.00 MB", and the
        // 5 MiB of progress as "5.00 MB" once a page is shown without the new-download flag.
        auto map = FakeFullMapManager::map(kMapId, MapInfo::MapDownloading, 20 * kMiB);
        map.progress = 5 * kMiB;
        iManager->addMap(map);
        iSupervisor.setFullMapManager(iManager);
    }

    // Qt runs deleteLater() from an event loop, and none runs between tests. Asking for this event
    // type by name carries out the pending deletions before the next test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Puts a page that no message has, to see whether the next showMessage replaced it.
    static void blank(NdsMessageScreen& screen)
    {
        // The description is empty and the button texts match no message, so the checks for a
        // non-empty description and for exact button texts cannot pass on leftovers of this page.
        screen.configure(QLatin1String(kSentinel), QString(), QStringLiteral("p"), QStringLiteral("s"), -1,
                         QString(), -1);
    }

    static QString description(const NdsMessageScreen& screen)
    {
        return screen.form()->labelMessageDescription->text();
    }

    // A new download starts the page at zero, whatever an earlier test left shown.
    void startNewDownload(NdsMessageScreen& screen)
    {
        // The flag must be set before the page is shown, because showing the page consumes it.
        // Reports that come afterwards are then displayed with their own values instead of being
        // taken as the restart.
        iSupervisor.SetNewFullMapDownload(true);
        screen.showMessage(NdsMessageScreen::FullMapDownloadingScreen, kMapId);
    }

    // The fixture keeps its own reference beside the one it hands to the supervisor, so a test can
    // still change the manager after SetUp, as the mandatory update test does.
    std::shared_ptr<FakeFullMapManager> iManager = std::make_shared<FakeFullMapManager>();
    FakeSupervisor iSupervisor;
};

// ---------------------------------------------------------------------------------------------
// The catalogue

struct TypeCase
{
    Type type;
    bool shownWithId;    // by showMessage(type, id) for a map the manager knows
    bool shownWithoutId; // by showMessage(type)
    const char* title;
    const char* primary;   // nullptr: hidden
    const char* secondary; // nullptr: hidden
    // The page remembers the map id it was shown with and a press reports it. When false, a press
    // reports an empty id even if showMessage was given one.
    bool carriesId;
    bool primaryAnswersWithoutId; // a press reports even when the page carries no map
    bool secondaryAnswersWithoutId;
};

// googletest finds this overload through the argument's type and prints the enumerator's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TypeCase& typeCase, std::ostream* out)
{
    *out << QMetaEnum::fromType<Type>().valueToKey(typeCase.type);
}

// Each row drives both parameterised tests and the screenshots, so a new message type is covered
// there once it has a row. UsbStickFullScreen and HeadUnitFullScreen are the two that show through
// both forms. A row that shows without an id must not carry one: showAndPress receives kMapId for
// that form too, and would expect it to be reported.
const TypeCase kTypes[] = {
    {NdsMessageScreen::FullMapResetScreen, true, false, "Full map reset & update", "Continue", "Cancel", true,
     false, false},
    {NdsMessageScreen::MandatoryFullMapScreen, true, false, "Full map update required", "Continue", nullptr,
     true, false, false},
    {NdsMessageScreen::FullMapDownloadingScreen, true, false, "Full map reset & update", nullptr, "Cancel",
     true, false, false},
    {NdsMessageScreen::ConnectionLostScreen, false, true, "Connection lost", "Retry", "Dismiss", false, true,
     true},
    {NdsMessageScreen::DownloadConnectionLostScreen, true, false, "Connection lost", "Retry", "Cancel", true,
     false, false},
    {NdsMessageScreen::UsbStickTooSmallScreen, true, false, "USB stick too small", "Manage maps", nullptr,
     true, false, false},
    {NdsMessageScreen::DownloadUsbStickFullScreen, true, false, "USB stick full", "Dismiss", nullptr, false,
     true, false},
    {NdsMessageScreen::UsbStickFullScreen, true, true, "USB stick full", "Dismiss", nullptr, false, true,
     false},
    {NdsMessageScreen::HeadUnitFullScreen, true, true, "Head unit full", "Manage maps", nullptr, false, true,
     false},
    {NdsMessageScreen::StopDownloadScreen, true, false, "Stop download?", "Yes", "No", true, false, false},
    {NdsMessageScreen::DiscardUpdateScreen, true, false, "Discard update?", "Yes", "No", true, false, false},
    {NdsMessageScreen::UnsavedSettingsScreen, false, true, "You have unsaved changes", "Yes, discard",
     "No, go back", false, true, true},
    {NdsMessageScreen::FullMapDownloadFailedScreen, true, false, "Full map download failed", "Dismiss",
     nullptr, true, false, false},
    {NdsMessageScreen::QuitApplicationScreen, false, true, "Quit application", "No", "Yes", false, true,
     true},
    {NdsMessageScreen::SoftwareUpdateAvailableScreen, true, false, "Software Updates available", "Download",
     "Later", false, true, true},
};

class MessageTypes : public MessageScreenTest, public testing::WithParamInterface<TypeCase>
{
protected:
    // Shows the message through one form and presses one of its buttons: what the page looks like
    // and what the press reports.
    void showAndPress(bool withIdForm, const QString& mapId, bool primary)
    {
        const TypeCase& c = GetParam();
        NdsMessageScreen screen(&iSupervisor, nullptr);
        blank(screen);
        if (c.type == NdsMessageScreen::FullMapDownloadingScreen)
            iSupervisor.SetNewFullMapDownload(true); // starts at picture 0, whatever was shown before
        if (withIdForm)
            screen.showMessage(c.type, mapId);
        else
            screen.showMessage(c.type);
        // Checked before the early return below, because the type changes even when the chosen
        // form leaves the page alone.
        EXPECT_EQ(screen.currentType(), c.type) << "the type is taken in any case";

        const Ui::NdsMessageScreen& form = *screen.form();
        const bool shown = withIdForm ? c.shownWithId : c.shownWithoutId;
        if (!shown) {
            // With the wrong form the old page must survive. There is nothing of the message to
            // press, so the check ends here.
            EXPECT_EQ(form.labelMessageTitle->text(), QLatin1String(kSentinel));
            return;
        }
        EXPECT_EQ(form.labelMessageTitle->text(), QLatin1String(c.title));
        EXPECT_FALSE(description(screen).isEmpty());
        // Pairs each button with its expected text, so that both go through the same checks. A
        // null text means that the button must be hidden and disabled as well.
        const struct
        {
            QPushButton* button;
            const char* text;
        } buttons[] = {{form.pushButtonPrimary, c.primary}, {form.pushButtonSecondary, c.secondary}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button->objectName().toStdString());
            // isHidden() asks about the button's own state. The screen itself is not shown in this
            // test, so isVisible() would be false for both buttons whatever the message did.
            EXPECT_EQ(b.button->isHidden(), b.text == nullptr);
            EXPECT_EQ(b.button->isEnabled(), b.text != nullptr);
            if (b.text) {
                EXPECT_EQ(b.button->text(), QLatin1String(b.text));
            }
        }
        const bool isProgress = c.type == NdsMessageScreen::FullMapDownloadingScreen;
        // The map already has 5 MiB of progress, yet picture 0 is expected, since the new-download
        // flag set above restarts the count.
        EXPECT_EQ(form.frameMessageIcon->pattern(),
                  isProgress ? QStringLiteral(":/MainWindow/ic_progress_72/ic_progress_0.png")
                             : QStringLiteral(":/MainWindow/ic_error_big.png"));

        QPushButton* button = primary ? form.pushButtonPrimary : form.pushButtonSecondary;
        // A message without this button has had its look checked by now, and there is nothing to
        // press.
        if (button->isHidden())
            return;
        QSignalSpy primarySpy(&screen, &NdsMessageScreen::sendMessageScreenPrimaryButton);
        QSignalSpy secondarySpy(&screen, &NdsMessageScreen::sendMessageScreenSecondaryButton);
        button->click();
        // click() does nothing on a disabled button. The first press disables both buttons, so the
        // second adds no signal, except for the primary button of the software update page, which
        // stays enabled and reports twice.
        button->click(); // a page answers once

        // A press reports if the page carries a map or if its button needs none.
        // StopDownloadScreen with "M1" reports once with that id; with an empty id it reports
        // nothing.
        const bool carries = c.carriesId && !mapId.isEmpty();
        const bool answers = carries || (primary ? c.primaryAnswersWithoutId : c.secondaryAnswersWithoutId);
        QSignalSpy& spy = primary ? primarySpy : secondarySpy;
        EXPECT_EQ((primary ? secondarySpy : primarySpy).count(), 0);
        const bool keepsEnabled = primary && c.type == NdsMessageScreen::SoftwareUpdateAvailableScreen;
        // Fatal on purpose: the lines below read the first recorded signal, which must exist.
        ASSERT_EQ(spy.count(), answers ? (keepsEnabled ? 2 : 1) : 0);
        if (answers) {
            EXPECT_EQ(spy.at(0).at(0).value<Type>(), c.type);
            EXPECT_EQ(spy.at(0).at(1).toString(), carries ? mapId : QString());
            EXPECT_EQ(spy.at(0).at(2).toInt(), -1);
        }
        // The buttons end up disabled even when the press reported nothing. Pressing the secondary
        // button of the software update page disables both as well, because keepsEnabled holds for
        // its primary button alone.
        EXPECT_EQ(form.pushButtonPrimary->isEnabled(), keepsEnabled);
        EXPECT_EQ(form.pushButtonSecondary->isEnabled(), keepsEnabled && c.secondary != nullptr);
    }
};

TEST_P(MessageTypes, ShowTheirPageThroughTheirFormAndAnswerAsTheyShould)
{
    for (bool withIdForm : {true, false}) {
        for (bool primary : {true, false}) {
            SCOPED_TRACE(testing::Message() << (withIdForm ? "with id" : "without id") << ", "
                                            << (primary ? "primary" : "secondary"));
            // Each combination builds its own screen inside the helper, so buttons disabled by one
            // press do not affect the next.
            showAndPress(withIdForm, kMapId, primary);
        }
    }
}

TEST_P(MessageTypes, WithoutAMapIdOnlyTheMessagesThatNeedNoneAnswer)
{
    const TypeCase& c = GetParam();
    // The pages about a map the manager must know are not shown without one.
    if (c.type == NdsMessageScreen::FullMapResetScreen ||
        c.type == NdsMessageScreen::MandatoryFullMapScreen ||
        c.type == NdsMessageScreen::FullMapDownloadingScreen) {
        // These three cannot go through showAndPress: their rows say that they show with an id, so
        // it would expect the page instead of the sentinel.
        NdsMessageScreen screen(&iSupervisor, nullptr);
        blank(screen);
        screen.showMessage(c.type, QString());
        EXPECT_EQ(screen.form()->labelMessageTitle->text(), QLatin1String(kSentinel));
        return;
    }
    for (bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "primary" : "secondary");
        // The form that takes an id is used here with an empty one. DownloadUsbStickFullScreen
        // still answers its primary button, while FullMapDownloadFailedScreen is shown but stays
        // silent.
        showAndPress(true, QString(), primary);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, MessageTypes, testing::ValuesIn(kTypes),
                         [](const testing::TestParamInfo<TypeCase>& info) {
                             // googletest needs unique suffixes made of letters, digits and
                             // underscores, which enumerator names satisfy as long as each type
                             // has one row.
                             return std::string(QMetaEnum::fromType<Type>().valueToKey(info.param.type));
                         });

TEST_F(MessageScreenTest, AMapTheManagerDoesNotKnowLeavesItsPagesAsTheyWereButTheTooSmallPageShowsSizeZero)
{
    NdsMessageScreen screen(&iSupervisor, nullptr);
    for (Type type : {NdsMessageScreen::FullMapResetScreen, NdsMessageScreen::MandatoryFullMapScreen,
                      NdsMessageScreen::FullMapDownloadingScreen}) {
        // Blanked again for each type, so that a page wrongly shown for one type cannot be
        // mistaken for the result of the next.
        blank(screen);
        screen.showMessage(type, QStringLiteral("unknown"));
        EXPECT_EQ(screen.form()->labelMessageTitle->text(), QLatin1String(kSentinel)) << type;
    }
    screen.showMessage(NdsMessageScreen::UsbStickTooSmallScreen, QStringLiteral("unknown"));
    EXPECT_TRUE(description(screen).endsWith(QLatin1String("(Update size: 0.00 B)")))
        << description(screen).toStdString();

    // The same screen and type with a known map does show the page, so the sentinel above was due
    // to the unknown id. The size also shows that "MB" counts in steps of 1024.
    screen.showMessage(NdsMessageScreen::FullMapResetScreen, kMapId);
    EXPECT_TRUE(description(screen).startsWith(QLatin1String("This is a LARGE download (20.00 MB)")))
        << description(screen).toStdString();
}

// ---------------------------------------------------------------------------------------------
// The downloading page

TEST_F(MessageScreenTest, TheDownloadedCountNeverGoesBackWithinADownloadAndRestartsWithANewOne)
{
    NdsMessageScreen screen(&iSupervisor, nullptr);
    startNewDownload(screen);
    EXPECT_FALSE(iSupervisor.IsNewFullMapDownload()) << "the page took the flag";
    // The map's own 5 MiB of progress is not used here: a new download is shown from zero.
    EXPECT_EQ(description(screen), QStringLiteral("Full map M1\nDownloading - 0%\n0.00 B of 20.00 MB"));

    // The second report is lower than the first, so the page stays at 10 MiB, or 50% of 20 MiB.
    // The third exceeds the highest count and moves it to 60%.
    const struct
    {
        qint64 reported;
        const char* shown;
    } reports[] = {{10 * kMiB, "Downloading - 50%\n10.00 MB of"},
                   {8 * kMiB, "Downloading - 50%\n10.00 MB of"},
                   {12 * kMiB, "Downloading - 60%\n12.00 MB of"}};
    for (const auto& report : reports) {
        screen.onDownloadingProgress(kMapId, report.reported, 20 * kMiB);
        EXPECT_TRUE(description(screen).contains(QLatin1String(report.shown)))
            << description(screen).toStdString();
    }

    // This time the flag is raised while the page is already showing. The next report consumes it
    // and is displayed as zero, not as its own 15 MiB.
    iSupervisor.SetNewFullMapDownload(true);
    screen.onDownloadingProgress(kMapId, 15 * kMiB, 20 * kMiB);
    EXPECT_TRUE(description(screen).contains(QLatin1String("Downloading - 0%\n0.00 B of 20.00 MB")))
        << description(screen).toStdString();
    EXPECT_EQ(screen.form()->frameMessageIcon->pattern(),
              QStringLiteral(":/MainWindow/ic_progress_72/ic_progress_0.png"));
    // 1 MiB is far below the 12 MiB reached before, so it can appear only because the restart also
    // cleared the highest count.
    screen.onDownloadingProgress(kMapId, 1 * kMiB, 20 * kMiB);
    EXPECT_TRUE(description(screen).contains(QLatin1String("1.00 MB of 20.00 MB")));

    // Another instance shows the same highest count: it is one for the whole program.
    NdsMessageScreen other(&iSupervisor, nullptr);
    // The flag is off by now, so this page does not restart. The last count shown was 1 MiB, and
    // the map's own progress of 5 MiB is higher, which gives 5.00 MB.
    other.showMessage(NdsMessageScreen::FullMapDownloadingScreen, kMapId);
    EXPECT_TRUE(description(other).contains(QLatin1String("5.00 MB of 20.00 MB")))
        << description(other).toStdString();
}

TEST_F(MessageScreenTest, ThePictureStepFollowsThePercentageAndStaysWithinItsPictures)
{
    // The steps run from 0 to 18 and agree with percent * 18 / 100 rounded down: 50% gives 9, and
    // 75% gives 13.5 and so picture 13.
    const struct
    {
        qint64 received;
        qint64 total;
        const char* percent;
        int step;
    } cases[] = {
        {0, 20 * kMiB, "0%", 0},
        {10 * kMiB, 20 * kMiB, "50%", 9},
        {20 * kMiB, 20 * kMiB, "100%", 18},
        {5 * kMiB, 0, "0%", 0},             // no total: nothing to divide by
        {30 * kMiB, 20 * kMiB, "100%", 18}, // more than announced
        {6 * kGiB, 8 * kGiB, "75%", 13},    // beyond 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.received << " of " << c.total);
        NdsMessageScreen screen(&iSupervisor, nullptr);
        // Needed for every case because the highest count outlives a screen. Without a restart,
        // the 20 MiB case would still be held against the smaller 5 MiB of the case after it.
        startNewDownload(screen);
        screen.onDownloadingProgress(kMapId, c.received, c.total);
        // The dash before the number and the line break after it make the match exact; a bare "0%"
        // would also be found in "50%" and "100%".
        EXPECT_TRUE(description(screen).contains(QStringLiteral("Downloading - %1\n").arg(c.percent)))
            << description(screen).toStdString();
        EXPECT_EQ(screen.form()->frameMessageIcon->pattern(),
                  QStringLiteral(":/MainWindow/ic_progress_72/ic_progress_%1.png").arg(c.step));
    }
    // Calls the conversion directly to reach percentages outside 0 to 100, which must be held at
    // the first and last picture: -5 gives 0 and 150 gives 18.
    for (const auto& [percent, step] : {std::pair{-5, 0}, std::pair{0, 0}, std::pair{50, 9},
                                        std::pair{99, 17}, std::pair{100, 18}, std::pair{150, 18}})
        EXPECT_EQ(NdsMessageScreen::progressStep(percent), step) << percent;
}

TEST_F(MessageScreenTest, ProgressReachesOnlyTheDownloadingPageOfAScreenWithASupervisor)
{
    NdsMessageScreen screen(&iSupervisor, nullptr);
    startNewDownload(screen);
    // The stop question replaces the downloading page while the download goes on. A report for the
    // same map must then leave the question's text untouched.
    screen.showMessage(NdsMessageScreen::StopDownloadScreen, kMapId);
    const QString stopPage = description(screen);
    screen.onDownloadingProgress(kMapId, 10 * kMiB, 20 * kMiB);
    EXPECT_EQ(description(screen), stopPage);

    // Without a supervisor there is no manager to ask about the map, so both calls must return
    // without touching the page.
    NdsMessageScreen alone(nullptr, nullptr);
    blank(alone);
    alone.showMessage(NdsMessageScreen::FullMapDownloadingScreen, kMapId);
    alone.onDownloadingProgress(kMapId, 10 * kMiB, 20 * kMiB);
    EXPECT_EQ(alone.form()->labelMessageTitle->text(), QLatin1String(kSentinel));
}

// ---------------------------------------------------------------------------------------------
// Languages and the software update

TEST_F(MessageScreenTest, HebrewMirrorsTheButtonRowAndBreaksTheLineBeforeThePortalAddress)
{
    // Read from the configuration, so the expected texts follow whatever origin is set there.
    const QString portal = ApplicationConfig::instance().webShopOrigin();
    {
        NdsMessageScreen screen(&iSupervisor, nullptr);
        screen.showMessage(NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
        EXPECT_EQ(screen.form()->horizontalLayoutButtonsWidget->layoutDirection(), Qt::LeftToRight);
        // The language code becomes a lower-case path segment: "en_GB" turns into "/en_gb/".
        EXPECT_TRUE(description(screen).contains(QStringLiteral("from the %1/en_gb/ portal").arg(portal)))
            << description(screen).toStdString();
    }
    // The language is switched before the next screen is built, and the object stays alive until
    // the end of the test. Both Hebrew pages are therefore made under it.
    ScopedLanguage hebrew(QStringLiteral("he_IL"));
    ASSERT_TRUE(hebrew.loaded());
    NdsMessageScreen screen(&iSupervisor, nullptr);
    screen.showMessage(NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
    EXPECT_EQ(screen.form()->horizontalLayoutButtonsWidget->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(description(screen).contains(QStringLiteral("\n%1/he_il/").arg(portal)))
        << description(screen).toStdString();
    EXPECT_NE(screen.form()->labelMessageTitle->text(), QStringLiteral("Software Updates available"))
        << "translated in the context \"global\"";

    // Repeats the check through the form of showMessage without an id, which must translate and
    // mirror the page too.
    screen.showMessage(NdsMessageScreen::QuitApplicationScreen);
    EXPECT_NE(screen.form()->pushButtonPrimary->text(), QStringLiteral("No"));
    EXPECT_EQ(screen.form()->horizontalLayoutButtonsWidget->layoutDirection(), Qt::RightToLeft);
}

TEST_F(MessageScreenTest, AMandatorySoftwareUpdateCannotBePutOff)
{
    iManager->setApplicationUpdateMandatory(true);
    NdsMessageScreen screen(&iSupervisor, nullptr);
    // An id is passed on purpose, to show below that this page does not keep it: a property that
    // was never set reads back as an invalid QVariant.
    screen.showMessage(NdsMessageScreen::SoftwareUpdateAvailableScreen, kMapId);
    EXPECT_EQ(screen.form()->labelMessageTitle->text(),
              QStringLiteral("Mandatory Software Updates available"));
    EXPECT_TRUE(description(screen).startsWith(QLatin1String("There are mandatory updates")));
    EXPECT_TRUE(screen.form()->pushButtonSecondary->isHidden());
    EXPECT_FALSE(screen.form()->pushButtonPrimary->property("FullMapId").isValid()) << "carries no map";
}

TEST_F(MessageScreenTest, AnEmptyLanguageLeavesTheLanguageSegmentOfThePortalEmpty)
{
    Preferences::instance().setLanguage(QString());
    NdsMessageScreen screen(&iSupervisor, nullptr);
    screen.showMessage(NdsMessageScreen::SoftwareUpdateAvailableScreen, QString());
    // The address is built as origin, slash, language, slash. With no language the two slashes
    // meet, directly before the word " portal".
    EXPECT_TRUE(description(screen).contains(ApplicationConfig::instance().webShopOrigin() + "// portal"))
        << description(screen).toStdString();
}

// ---------------------------------------------------------------------------------------------

TEST_F(MessageScreenTest, ScreenshotsOfEachMessage)
{
    // Builds a new map screen on every call, so that all its texts are made in the language active
    // at that moment.
    const auto shootAll = [this](const QString& language) {
        NdsMapManagementScreen mapScreen(&iSupervisor, nullptr);
        mapScreen.show();
        NdsMessageScreen* screen = MapScreenProbe(mapScreen).messageScreen();
        // The saved picture is of the whole map screen, while the loop calls only its message
        // screen, so the stack is put on the right page once beforehand.
        mapScreen.stackedWidgetMainWindow->setCurrentIndex(2);
        for (const TypeCase& c : kTypes) {
            if (c.type == NdsMessageScreen::FullMapDownloadingScreen) {
                // The restart consumes the flag first, so the report after it shows as 7 of 20
                // MiB: 35%, and picture 6.
                startNewDownload(*screen);
                screen->onDownloadingProgress(kMapId, 7 * kMiB, 20 * kMiB);
            } else if (c.shownWithId) {
                screen->showMessage(c.type, kMapId);
            } else {
                screen->showMessage(c.type);
            }
            // The type's number is padded to two digits and followed by the language, as in
            // "03_en_GB" for type 3. The names sort by type, and the languages do not overwrite
            // each other.
            const QString name = QStringLiteral("%1_%2").arg(c.type, 2, 10, QLatin1Char('0')).arg(language);
            EXPECT_FALSE(Screenshots::save(&mapScreen, name).isEmpty());
        }
    };
    shootAll(QStringLiteral("en_GB"));
    ScopedLanguage hebrew(QStringLiteral("he_IL"));
    ASSERT_TRUE(hebrew.loaded());
    // Lets events still queued after the language switch be handled before the next map screen is
    // built.
    QCoreApplication::processEvents();
    shootAll(QStringLiteral("he_IL"));
    // The Hebrew object is still alive here. The two are destroyed in reverse order at the end of
    // the test, German first.
    ScopedLanguage german(QStringLiteral("de_DE"));
    ASSERT_TRUE(german.loaded());
    QCoreApplication::processEvents();
    shootAll(QStringLiteral("de_DE"));
}

} // namespace
