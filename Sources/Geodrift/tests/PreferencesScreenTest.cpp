// The preferences page: its language list, the clean and dirty states, saving (the file, the
// language change, the autostart entry, a save that fails), the web links, the legal text and
// the page in another language.
#include "ui/preferences/NdsPreferencesScreen.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/preferences/LanguageList.h"

#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "Screenshots.h"
#include "UrlCapture.h"

#include "ui_NdsPreferencesScreen.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QResource>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace {

// QLocale's constructor parses names such as "he_IL"; one it cannot parse becomes the C locale
// instead of failing, so a typing error shows up later as a wrong list entry.
QList<QLocale> locales(std::initializer_list<const char*> names)
{
    QList<QLocale> result;
    for (const char* name : names)
        result << QLocale(QLatin1String(name));
    return result;
}

// Joining the shown name and the locale into one string lets a single list comparison check the
// order, the text and which locale was kept.
QStringList namesOf(const QVector<LanguageList::Entry>& entries)
{
    QStringList names;
    for (const LanguageList::Entry& entry : entries)
        names << entry.name + QLatin1Char('=') + entry.locale.name();
    return names;
}

// ---------------------------------------------------------------------------------------------
// The language list

struct ListCase
{
    const char* name;
    QList<QLocale> translations;
    // A locale name as the preferences hold it; empty means that none is stored.
    QString stored;
    QStringList entries; // "name=locale"
    // Index into the sorted entries, not into translations; -1 means no selection.
    int selected;
};

// The table fixes the order in which a selection is sought: the exact stored locale, then English,
// then the first entry. In the first case French comes first in the input but sorts after Deutsch,
// so its index is 1. de_DE and de_LU share the name Deutsch, so only the later one survives and a
// stored de_DE has no exact match left.
TEST(LanguageList, NativeNamesSortedWithoutDuplicatesAndTheSelection)
{
    const ListCase cases[] = {
        {"German and French: Deutsch before Français",
         locales({"fr_FR", "de_DE"}),
         QStringLiteral("fr_FR"),
         {QStringLiteral("Deutsch=de_DE"), QStringLiteral("Français=fr_FR")},
         1},
        {"a duplicate name keeps the later locale",
         locales({"de_DE", "fr_FR", "de_LU"}),
         QStringLiteral("de_LU"),
         {QStringLiteral("Deutsch=de_LU"), QStringLiteral("Français=fr_FR")},
         0},
        {"the earlier locale of a duplicate is no longer there",
         locales({"de_DE", "de_LU"}),
         QStringLiteral("de_DE"),
         {QStringLiteral("Deutsch=de_LU")},
         0},
        {"a stored language not installed selects English",
         locales({"de_DE", "en_GB", "he_IL"}),
         QStringLiteral("it_IT"),
         {QStringLiteral("British English=en_GB"), QStringLiteral("Deutsch=de_DE"),
          QStringLiteral("עברית=he_IL")},
         0},
        {"without English the first",
         locales({"he_IL", "fr_FR", "de_DE"}),
         QStringLiteral("it_IT"),
         {QStringLiteral("Deutsch=de_DE"), QStringLiteral("Français=fr_FR"), QStringLiteral("עברית=he_IL")},
         0},
        {"no stored language",
         locales({"de_DE", "en_GB"}),
         QString(),
         {QStringLiteral("British English=en_GB"), QStringLiteral("Deutsch=de_DE")},
         0},
        {"another country of an installed language is not that language",
         locales({"de_DE", "fr_FR"}),
         QStringLiteral("de_AT"),
         {QStringLiteral("Deutsch=de_DE"), QStringLiteral("Français=fr_FR")},
         0},
        {"an empty list selects nothing", {}, QStringLiteral("de_DE"), {}, -1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<LanguageList::Entry> entries = LanguageList::entries(c.translations);
        EXPECT_EQ(namesOf(entries), c.entries);
        // The selection is sought in the list just built, because the index has a meaning only for
        // that sorted and reduced list.
        EXPECT_EQ(LanguageList::selection(entries, c.stored), c.selected);
    }
}

// ---------------------------------------------------------------------------------------------
// The page

class PreferencesScreenTest : public testing::Test
{
protected:
    // The preferences object is shared by the whole process, so the known values have to be in
    // place before the screen is made and loads them. A failed assertion here makes googletest
    // skip the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(GuiTest::loadBrandResources());
        Preferences& preferences = Preferences::instance();
        preferences.setLanguage(QStringLiteral("en_GB"));
        preferences.setRunAtStartup(true);
        // A default-constructed QLocale is a copy of the current default, so it must be taken
        // before setDefault replaces it.
        iPreviousLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        iScreen = makeScreen(&iSupervisor);
    }

    // The screen goes first, so it no longer exists when the shared preferences and the default
    // locale change under it.
    void TearDown() override
    {
        iScreen.reset();
        // No event loop runs between tests, so objects handed to deleteLater would otherwise
        // linger into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        Preferences::instance().setRunAtStartup(true);
        // Removed after the setters, so that no file is left over even if they write one.
        // QFile::remove does not delete a folder; a test that puts one at this path has to clear
        // it itself.
        QFile::remove(preferencesFile());
        QLocale::setDefault(iPreviousLocale);
    }

    // Returns a page already loaded from the preferences, so tests begin in the clean state. The
    // supervisor may be null, and the page has no parent: the returned pointer is its only owner.
    // The page is not shown here.
    static std::unique_ptr<NdsPreferencesScreen> makeScreen(ScreenSupervisor* supervisor)
    {
        auto screen = std::make_unique<NdsPreferencesScreen>(supervisor, nullptr);
        screen->resize(745, 453);
        screen->loadPreferences();
        return screen;
    }

    // Looks the form up through iScreen on each call, so a test that replaces iScreen gets the
    // widgets of the new page. References kept from before the replacement dangle.
    Ui::NdsPreferencesScreen& form() const { return *iScreen->form(); }

    // Checks that the three signs of a change agree, namely Save enabled, Cancel shown and
    // hasUnsavedChanges(), before it answers. The checks are not fatal, so a disagreement is
    // reported and the test goes on.
    bool clean() const
    {
        const bool saveEnabled = form().pushButtonSavePreferences->isEnabled();
        // isVisible() would be false for every child of a page that is not on screen.
        // isVisibleTo() tells whether the button would appear if the page were shown.
        const bool cancelShown = form().pushButtonCancelPreferences->isVisibleTo(iScreen.get());
        EXPECT_EQ(saveEnabled, cancelShown) << "Save and Cancel go together";
        EXPECT_EQ(saveEnabled, iScreen->hasUnsavedChanges());
        return !iScreen->hasUnsavedChanges();
    }

    // Searches by the QLocale stored as item data, not by the shown name. Gives -1 when the
    // language is not listed, and setting that index would clear the selection.
    int indexOf(const char* locale) const
    {
        return form().comboBoxLanguage->findData(QLocale(QLatin1String(locale)));
    }

    static QString preferencesFile()
    {
        return ApplicationConfig::instance().dataFolder() + QStringLiteral("/preferences.json");
    }

    // The per-user folder where XDG desktops look for programs to start at login.
    static QString autostartEntry()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/autostart/geodrift.desktop");
    }

    QLocale iPreviousLocale;
    // Declared before iScreen, which holds a pointer to it: members are destroyed in reverse
    // order, so the supervisor outlives the page.
    FakeSupervisor iSupervisor;
    std::unique_ptr<NdsPreferencesScreen> iScreen;
};

TEST_F(PreferencesScreenTest, LoadingFillsThePlaceholdersAndLeavesThePageCleanOnGeneral)
{
    EXPECT_EQ(iScreen->objectName(), QStringLiteral("NdsPreferencesScreen"));
    EXPECT_EQ(form().checkBoxAutoStart->text(),
              QStringLiteral("Start Geodrift when the computer starts (recommended)"));
    EXPECT_TRUE(form().checkBoxAutoStart->isChecked());
    EXPECT_EQ(form().labelVersion->text(),
              QStringLiteral("Version ") + ApplicationConfig::instance().version());
    // Three dots separate four parts.
    EXPECT_EQ(ApplicationConfig::instance().version().count(QLatin1Char('.')), 3) << "the four-part version";
    EXPECT_TRUE(form().labelCopyright->text().contains(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(form().labelCopyright->text().contains(QStringLiteral("%CURRENTYEAR%")));
    EXPECT_TRUE(clean());
    EXPECT_EQ(form().stackedWidgetPreferences->currentWidget(), form().pageGeneral);
    EXPECT_TRUE(form().pushButtonGeneral->isChecked());
    // Left is the side for a left-to-right language; the Hebrew test below expects the same
    // buttons to say right.
    for (QPushButton* button :
         {form().pushButtonGeneral, form().pushButtonAbout, form().pushButtonTermsAndConditions})
        EXPECT_EQ(button->styleSheet(), QStringLiteral("text-align: left"));

    // The program's translations, by their own names, the stored one selected.
    QStringList names;
    for (int i = 0; i < form().comboBoxLanguage->count(); ++i)
        names << form().comboBoxLanguage->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("British English"), QStringLiteral("Deutsch"),
                                  QStringLiteral("עברית")}));
    EXPECT_EQ(form().comboBoxLanguage->currentData().value<QLocale>().name(), QStringLiteral("en_GB"));
    EXPECT_EQ(form().comboBoxLanguage->font().pixelSize(), 12);

    // The legal text of the current language, links in blue.
    EXPECT_TRUE(form().labelLegal->toPlainText().contains(QStringLiteral("Licence terms for Geodrift")));
}

TEST_F(PreferencesScreenTest, EveryLoadGivesTheListAFreshStyledDelegate)
{
    // A QPointer turns null when its object is destroyed, which is how the test sees the deletion
    // without touching freed memory.
    const QPointer<QAbstractItemDelegate> first = form().comboBoxLanguage->itemDelegate();
    ASSERT_NE(qobject_cast<QStyledItemDelegate*>(first.data()), nullptr);
    iScreen->loadPreferences();
    // No events are processed since the reload, so a delegate merely handed to deleteLater would
    // still be alive at the null check. The two addresses are not compared, since a new object may
    // be given the freed one's address.
    const QAbstractItemDelegate* second = form().comboBoxLanguage->itemDelegate();
    EXPECT_NE(qobject_cast<const QStyledItemDelegate*>(second), nullptr);
    EXPECT_TRUE(first.isNull()) << "the previous one is deleted";
    EXPECT_EQ(form().comboBoxLanguage->count(), 3) << "refilled, not appended to";
}

TEST_F(PreferencesScreenTest, WithoutASupervisorTheListStaysEmpty)
{
    // The new page is built before the assignment destroys the old one, so both exist for a
    // moment.
    iScreen = makeScreen(nullptr);
    EXPECT_EQ(form().comboBoxLanguage->count(), 0);
    EXPECT_EQ(form().comboBoxLanguage->currentIndex(), -1);
    EXPECT_TRUE(clean());
}

struct DirtyCase
{
    const char* name;
    // Gets the page as well as its form, because some steps call the page itself, such as
    // loadPreferences().
    std::function<void(NdsPreferencesScreen&, Ui::NdsPreferencesScreen&)> act;
    bool dirty;
};

// Every case runs on the same page, so each starts with a load and a check that this really made
// it clean. The dirty state records that a change was made, not whether the values differ: two
// toggles return to the stored value and still count.
TEST_F(PreferencesScreenTest, ToggleAndSelectionMakeThePageDirtyAndLoadOrSaveMakeItClean)
{
    const auto toggle = [](NdsPreferencesScreen&, Ui::NdsPreferencesScreen& f) {
        f.checkBoxAutoStart->toggle();
    };
    // Finds German by its locale, so the step does not depend on where the sorting puts it.
    const auto selectGerman = [](NdsPreferencesScreen&, Ui::NdsPreferencesScreen& f) {
        f.comboBoxLanguage->setCurrentIndex(f.comboBoxLanguage->findData(QLocale(QStringLiteral("de_DE"))));
    };
    const DirtyCase cases[] = {
        {"the check box", toggle, true},
        {"the check box twice: back to the stored value, still dirty",
         [&](NdsPreferencesScreen& s, Ui::NdsPreferencesScreen& f) {
             toggle(s, f);
             toggle(s, f);
         },
         true},
        {"another language", selectGerman, true},
        {"the selected language again changes nothing",
         [](NdsPreferencesScreen&, Ui::NdsPreferencesScreen& f) {
             // QComboBox emits no currentIndexChanged when the index stays the same, so the page
             // has nothing to react to.
             f.comboBoxLanguage->setCurrentIndex(f.comboBoxLanguage->currentIndex());
         },
         false},
        {"the About page",
         [](NdsPreferencesScreen&, Ui::NdsPreferencesScreen& f) { f.pushButtonAbout->click(); }, false},
        {"a change, then loading discards it",
         [&](NdsPreferencesScreen& s, Ui::NdsPreferencesScreen& f) {
             selectGerman(s, f);
             s.loadPreferences();
         },
         false},
        {"a change, then Cancel only asks",
         [&](NdsPreferencesScreen& s, Ui::NdsPreferencesScreen& f) {
             toggle(s, f);
             f.pushButtonCancelPreferences->click();
         },
         true},
        {"a change, then Save",
         [&](NdsPreferencesScreen& s, Ui::NdsPreferencesScreen& f) {
             toggle(s, f);
             // This is the one case that stores something: the box goes from true to false and is
             // saved.
             f.pushButtonSavePreferences->click();
         },
         false},
    };
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.name);
        iScreen->loadPreferences();
        ASSERT_TRUE(clean());
        c.act(*iScreen, form());
        // clean() also compares the buttons with the page's own state, so each case checks Save
        // and Cancel too.
        EXPECT_EQ(!clean(), c.dirty);
        // Undoes what the Save case stored, so each case starts from the same value. The language
        // needs no such step, since no case saves after changing it.
        Preferences::instance().setRunAtStartup(true);
    }
}

TEST_F(PreferencesScreenTest, CancelAsksTheScreenToConfirmAndChangesNothing)
{
    form().checkBoxAutoStart->toggle();
    // The spy is the only listener the test attaches, so nobody here answers the question. The
    // toggled box must keep its new value and the stored preference its old one.
    QSignalSpy discard(iScreen.get(), &NdsPreferencesScreen::showMessageDiscardSettings);
    form().pushButtonCancelPreferences->click();
    EXPECT_EQ(discard.count(), 1);
    EXPECT_FALSE(form().checkBoxAutoStart->isChecked());
    EXPECT_TRUE(Preferences::instance().runAtStartup());
}

TEST_F(PreferencesScreenTest, ThePageButtonsSwitchThePages)
{
    form().pushButtonAbout->click();
    EXPECT_EQ(form().stackedWidgetPreferences->currentWidget(), form().pageAbout);
    // The page buttons act as an exclusive group, so checking one has to uncheck the other.
    EXPECT_TRUE(form().pushButtonAbout->isChecked());
    EXPECT_FALSE(form().pushButtonGeneral->isChecked());
    form().pushButtonGeneral->click();
    EXPECT_EQ(form().stackedWidgetPreferences->currentWidget(), form().pageGeneral);
    EXPECT_FALSE(form().pushButtonAbout->isChecked());
}

// An outside reader checks the saved file.
void expectSavedFile(const QString& language, const QString& runAtStartup)
{
    // object_pairs_hook=list keeps the members as pairs in file order, so a changed order, a
    // repeated name or an extra member fails the comparison, which a dict would partly hide. The
    // arguments are strings, so the startup value must be the JSON string "true" or "false", not a
    // JSON boolean.
    const QString check = QStringLiteral("import json, sys\n"
                                         "members = json.load(open(sys.argv[1], encoding='utf-8'), "
                                         "object_pairs_hook=list)\n"
                                         "assert members == [('language', sys.argv[2]), ('run at startup', "
                                         "sys.argv[3])], members\n");
    QProcess python;
    // Python writes the failed assertion to the error channel; merging the channels brings the
    // members it found into the test's message.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral(GEODRIFT_PYTHON3),
                 {QStringLiteral("-c"), check,
                  ApplicationConfig::instance().dataFolder() + QStringLiteral("/preferences.json"), language,
                  runAtStartup});
    // An ASSERT in a helper returns only from the helper, so the calling test carries on after a
    // timeout or a failed start.
    ASSERT_TRUE(python.waitForFinished(TestSupport::scaledMs(30000)));
    EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
}

TEST_F(PreferencesScreenTest, SavingWritesTheFileAndAnnouncesOnlyARealLanguageChange)
{
    // Has to be attached before the save, because a spy records only what is emitted after it was
    // made.
    QSignalSpy localeChanged(&iSupervisor, &StewardManager::localeChanged);
    form().comboBoxLanguage->setCurrentIndex(indexOf("de_DE"));
    form().pushButtonSavePreferences->click();
    ASSERT_EQ(localeChanged.count(), 1);
    // The first argument of the first emission, held as a QVariant.
    EXPECT_EQ(localeChanged.first().first().toString(), QStringLiteral("de_DE"));
    EXPECT_EQ(Preferences::instance().language(), QStringLiteral("de_DE"));
    expectSavedFile(QStringLiteral("de_DE"), QStringLiteral("true"));
    EXPECT_TRUE(clean());
    EXPECT_EQ(form().stackedWidgetPreferences->currentWidget(), form().pageGeneral);

    // The same language again: written, not announced.
    QFile::remove(preferencesFile());
    localeChanged.clear();
    // Two toggles leave the value at true but make the page dirty. Without them Save would be
    // disabled, and click() does nothing on a disabled button.
    form().checkBoxAutoStart->toggle();
    form().checkBoxAutoStart->toggle();
    form().pushButtonSavePreferences->click();
    EXPECT_EQ(localeChanged.count(), 0);
    EXPECT_TRUE(QFile::exists(preferencesFile()));
    expectSavedFile(QStringLiteral("de_DE"), QStringLiteral("true"));
}

TEST_F(PreferencesScreenTest, SavingWithAnEmptyListStoresTheDefaultLocale)
{
    iScreen = makeScreen(nullptr);
    // Changed after the page was made and loaded, so the expected de_DE shows that the default
    // locale is read when saving. TearDown puts the previous one back.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Enables Save and turns the stored true into false, which is why the file must contain
    // "false".
    form().checkBoxAutoStart->toggle();
    form().pushButtonSavePreferences->click();
    EXPECT_EQ(Preferences::instance().language(), QStringLiteral("de_DE"));
    expectSavedFile(QStringLiteral("de_DE"), QStringLiteral("false"));
}

TEST_F(PreferencesScreenTest, SavingTheCheckBoxAddsAndRemovesTheAutostartEntry)
{
    // Guards the next check: if there were no entry to begin with, its absence after the save
    // would prove nothing.
    ASSERT_TRUE(QFile::exists(autostartEntry()));
    form().checkBoxAutoStart->setChecked(false);
    form().pushButtonSavePreferences->click();
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    expectSavedFile(QStringLiteral("en_GB"), QStringLiteral("false"));

    form().checkBoxAutoStart->setChecked(true);
    form().pushButtonSavePreferences->click();
    ASSERT_TRUE(QFile::exists(autostartEntry()));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    // The freedesktop.org checker, which must be on the search path. Demanding empty output as
    // well as exit code 0 also catches warnings that do not change the code.
    validate.start(QStringLiteral("desktop-file-validate"), {autostartEntry()});
    ASSERT_TRUE(validate.waitForFinished(TestSupport::scaledMs(30000)));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_TRUE(validate.readAll().isEmpty());
    expectSavedFile(QStringLiteral("en_GB"), QStringLiteral("true"));
}

// A preferences file that cannot be replaced (here a folder stands in its place) must not look
// saved: the page keeps Save at hand.
TEST_F(PreferencesScreenTest, ASaveThatFailsLeavesThePageDirty)
{
    // Creates a folder named preferences.json, so writing a file at that path has to fail.
    ASSERT_TRUE(QDir().mkpath(preferencesFile()));
    // Must exist before the click to catch the message logged during the save.
    LogCapture log;
    form().checkBoxAutoStart->toggle();
    form().pushButtonSavePreferences->click();
    EXPECT_TRUE(log.contains(QStringLiteral("Preferences::Save()"),
                             QStringLiteral("failed to save preferences to: ")));
    EXPECT_FALSE(clean());
    EXPECT_TRUE(form().pushButtonSavePreferences->isEnabled());

    // The folder has to go for the second save to succeed, and also because TearDown removes only
    // a file.
    ASSERT_TRUE(QDir(preferencesFile()).removeRecursively());
    // Clicked without a new change: the page is still dirty from the failed attempt and still
    // holds false, so a retry writes the value the user chose.
    form().pushButtonSavePreferences->click();
    EXPECT_TRUE(clean());
    expectSavedFile(QStringLiteral("en_GB"), QStringLiteral("false"));
}

TEST_F(PreferencesScreenTest, TheLinksOpenTheShopsPagesInTheStoredLanguage)
{
    UrlCapture urls;
    const QString mapShop = ApplicationConfig::instance().mapShopOrigin();
    const QString openSource = ApplicationConfig::instance().openSourceOrigin();
    ASSERT_TRUE(mapShop.startsWith(QStringLiteral("https://")));
    // Maps a stored language to the code used in the shop's paths. de_DE and he_IL are only put in
    // lower case, while nb_NO becomes no_no and es_MX falls to es_ar.
    const struct
    {
        const char* language;
        const char* code;
    } cases[] = {{"de_DE", "de_de"}, {"nb_NO", "no_no"}, {"es_MX", "es_ar"}, {"he_IL", "he_il"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Only the preference changes and the page is not reloaded, so the links must read the
        // stored language at the moment of the click.
        Preferences::instance().setLanguage(QLatin1String(c.language));
        // Drops the previous language's three links, so the count and positions below belong to
        // this one.
        urls.clear();
        form().pushButtonTermsAndConditions->click();
        form().pushButtonCopyrightMapData->click();
        form().pushButtonOpenSourceLicenses->click();
        const QString code = QLatin1String(c.code);
        // Fatal, because the at() calls that follow would go out of range with fewer than three
        // links.
        ASSERT_EQ(urls.urls().size(), 3);
        EXPECT_EQ(urls.urls().at(0).toString(),
                  mapShop + QStringLiteral("/%1/legal.html#geodrift").arg(code));
        EXPECT_EQ(urls.urls().at(1).toString(), mapShop + QStringLiteral("/%1/copyright.html").arg(code));
        // The open source link carries no language code, so it is the same in all four cases.
        EXPECT_EQ(urls.urls().at(2).toString(), openSource + QStringLiteral("/gpl/"));
    }
}

TEST_F(PreferencesScreenTest, AMissingLegalTextIsLoggedAndLeavesTheTextAsItWas)
{
    const QString resources =
        ApplicationConfig::instance().resourcesFolder() + QStringLiteral("/Zeph/applicationresources.rcc");
    // Registered more than once when other tests made a main window.
    int registrations = 0;
    // Each successful call removes one registration, so the loop ends once none is left and the
    // count tells how many to put back.
    while (QResource::unregisterResource(resources))
        ++registrations;
    ASSERT_GT(registrations, 0);
    LogCapture log;
    // A new page is needed: the fixture's own one loaded its legal text in SetUp, while the file
    // was still there.
    std::unique_ptr<NdsPreferencesScreen> screen = makeScreen(&iSupervisor);
    const QString legal = screen->form()->labelLegal->toPlainText();
    // Restored before the checks, so that a failing one cannot leave later tests without the
    // resources.
    for (int i = 0; i < registrations; ++i)
        ASSERT_TRUE(QResource::registerResource(resources));

    bool found = false;
    for (const LogCapture::Entry& entry : log.entries())
        if (entry.tag == QLatin1String("NdsPreferencesScreen::populateLegalLabel")) {
            found = true;
            // Only the beginning is compared, since the error description that follows may vary.
            EXPECT_TRUE(entry.text.startsWith(
                QStringLiteral("Unable to open file: :/Legal/license_win.htm besause of error ")))
                << entry.text.toStdString();
            EXPECT_EQ(entry.level, 4u);
        }
    EXPECT_TRUE(found);
    // The new page had no earlier text, so leaving it as it was means empty.
    EXPECT_TRUE(legal.isEmpty());
    EXPECT_TRUE(clean()) << "the rest of the page loads";
}

TEST_F(PreferencesScreenTest, ALanguageChangeRetranslatesReloadsAndDiscardsChanges)
{
    // Makes the page dirty and moves it to About, so that the return to a clean General page can
    // be seen below.
    form().checkBoxAutoStart->toggle();
    form().pushButtonAbout->click();
    {
        // Lives until the end of the block, which is when the page goes back to English for the
        // last check.
        const ScopedLanguage hebrew(QStringLiteral("he_IL"));
        ASSERT_TRUE(hebrew.loaded());
        // The page takes up the language change through events, so they must be processed before
        // anything is checked.
        QCoreApplication::processEvents();
        const QString settings = QCoreApplication::translate("NdsPreferencesScreen", "Settings");
        // translate() returns the source text when there is no translation. Without this check,
        // the title comparison below would also pass for an untranslated page.
        EXPECT_NE(settings, QStringLiteral("Settings"));
        EXPECT_EQ(form().labelTitlePreferences->text(), settings);
        // Retranslating sets the raw texts with their placeholders again, so they have to be
        // filled once more.
        EXPECT_FALSE(form().checkBoxAutoStart->text().contains(QStringLiteral("%APPNAME%")));
        EXPECT_FALSE(form().labelVersion->text().contains(QStringLiteral("%CURRENTVERSION%")));
        EXPECT_TRUE(clean());
        // The toggle to false was never saved, so the reload shows true again.
        EXPECT_TRUE(form().checkBoxAutoStart->isChecked()) << "the stored value";
        EXPECT_EQ(form().stackedWidgetPreferences->currentWidget(), form().pageGeneral);
        for (QPushButton* button :
             {form().pushButtonGeneral, form().pushButtonAbout, form().pushButtonCopyrightMapData})
            EXPECT_EQ(button->styleSheet(), QStringLiteral("text-align: right"));
        // The notice is English: by its own direction it would sit on the left.
        for (QLabel* label : {form().labelCopyright, form().labelVersion})
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute)
                << label->objectName().toStdString();
        EXPECT_EQ(form().comboBoxLanguage->currentData().value<QLocale>().name(), QStringLiteral("he_IL"));
        EXPECT_TRUE(form().labelLegal->toPlainText().contains(QStringLiteral("תנאי הרישיון של Geodrift")))
            << "the legal text of the new language";
    }
    // Leaving the block switches the language back, and the page again follows only when events
    // are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(form().labelCopyright->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft | Qt::AlignAbsolute)
        << "back in English";
}

// The two pages as the user sees them, in English and in Hebrew (laid out right to left as the map
// management screen lays out its preferences page).
TEST_F(PreferencesScreenTest, Screenshots)
{
    for (const char* language : {"en_GB", "he_IL"}) {
        SCOPED_TRACE(language);
        // Ends with each pass of the loop, so the second language does not build on the first.
        const ScopedLanguage scoped{QLatin1String(language)};
        ASSERT_TRUE(scoped.loaded());
        QCoreApplication::processEvents();
        // The page has no parent here to inherit a direction from, so it is set by hand.
        iScreen->setLayoutDirection(ScreenSupervisor::IsRightToLeftLanguage() ? Qt::RightToLeft
                                                                              : Qt::LeftToRight);
        // An empty result would mean that no picture was saved.
        EXPECT_FALSE(
            Screenshots::save(iScreen.get(), QStringLiteral("general-%1").arg(QLatin1String(language)))
                .isEmpty());
        form().pushButtonAbout->click();
        EXPECT_FALSE(Screenshots::save(iScreen.get(), QStringLiteral("about-%1").arg(QLatin1String(language)))
                         .isEmpty());
        // Goes back to General, so that the next language does not start on the About page.
        form().pushButtonGeneral->click();
    }
}

} // namespace
