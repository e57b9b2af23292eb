// The configuration: its fixed values and folders, the installed translations and the choice
// among them, the preferred update type's words, and the service addresses of a test build.
#include "config/ApplicationConfig.h"
#include "config/PreferredUpdateTypeText.h"

#include "CaseName.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sstream>

namespace {

// Turns locales into their names, such as "de_DE", so that a failed comparison is readable. The
// order is kept, because the tests check it.
QStringList namesOf(const QList<QLocale>& locales)
{
    QStringList names;
    for (const QLocale& locale : locales)
        names.append(locale.name());
    return names;
}

// The reverse of namesOf(), again in the given order, which decides between translations of one
// language in the matching cases.
QList<QLocale> locales(const QStringList& names)
{
    QList<QLocale> result;
    for (const QString& name : names)
        result.append(QLocale(name));
    return result;
}

// Sets an environment variable for the scope of a test.
class ScopedVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals. The destructor removes the variable instead of restoring an earlier value,
    // so two objects for the same name must not overlap.
    ScopedVariable(const char* name, const QByteArray& value) : iName(name) { qputenv(name, value); }
    ~ScopedVariable() { qunsetenv(iName); }

private:
    const char* iName;
};

// Compares with literals, so a change of version, brand or folder layout has to be made here too.
TEST(ApplicationConfig, FixedValuesAndFolders)
{
    // The variables are declared before the configuration, so they are set while it is built and
    // still set while it is asked. The two keys differ, so swapping them would be noticed below.
    const ScopedVariable qb60Key("WHOLECHART_QB60_API_KEY", "key-of-qb60");
    const ScopedVariable qb61Key("WHOLECHART_QB61_API_KEY", "key-of-qb61");
    QTemporaryDir executableFolder;
    const ApplicationConfig config(executableFolder.path());

    EXPECT_EQ(config.brand(), QStringLiteral("Zeph"));
    EXPECT_EQ(config.productName(), QStringLiteral("Geodrift"));
    EXPECT_EQ(config.version(), QStringLiteral("2.9.0.386"));
    EXPECT_EQ(config.shortVersion(), QStringLiteral("2.9.0"));
    // The expected path begins with XDG_DATA_HOME itself, so the variable must be set in the
    // environment the tests run in.
    EXPECT_EQ(config.dataFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Veltor/CHARTFIX1"));
    EXPECT_TRUE(QFileInfo(config.dataFolder()).isDir());
    EXPECT_EQ(config.resourcesFolder(), executableFolder.path() + QStringLiteral("/Resources"));
    EXPECT_EQ(config.fontsFolder(), executableFolder.path() + QStringLiteral("/Resources/Fonts"));
    EXPECT_EQ(config.translationsFolder(),
              executableFolder.path() + QStringLiteral("/Resources/Zeph/Translations"));
    // The path carries no ".qm"; QTranslator::load() tries that suffix by itself.
    EXPECT_EQ(config.translationFilePath(QStringLiteral("fr_FR")),
              config.translationsFolder() + QStringLiteral("/VeltorSteward_fr_FR"));
    // An empty optional means that nothing was set, which a caller can tell apart from a set
    // value.
    EXPECT_FALSE(config.logLevel().has_value());
    EXPECT_FALSE(config.updateAccessKey().has_value());
    EXPECT_EQ(config.preferredUpdateType(), NChartfix::EPreferredUpdateTypeNone);
    // The temporary folder holds no Resources folder, so there is nothing to list, and that is not
    // an error.
    EXPECT_TRUE(config.translations().isEmpty());

    const NWholechart::Settings& fullMap = config.fullMapSettings();
    EXPECT_EQ(fullMap.metaDataFolder, QStringLiteral("VeltorNDSUpdate/meta_data"));
    EXPECT_EQ(fullMap.fullMapFolder, QStringLiteral("VeltorNDSFull"));
    EXPECT_EQ(fullMap.qb60ApiKey, QStringLiteral("key-of-qb60"));
    EXPECT_EQ(fullMap.qb61ApiKey, QStringLiteral("key-of-qb61"));
    // The build's hosts, over HTTPS, with the fixed paths.
    EXPECT_TRUE(config.updateFetchUrl().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(config.updateFetchUrl().endsWith(QStringLiteral("/nds-prod/updates/1/fetch")));
    for (const QString& url : {fullMap.qb60GatewayUrl, fullMap.qb61GatewayUrl}) {
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << qPrintable(url);
        EXPECT_TRUE(url.endsWith(QStringLiteral("/cuag/v1"))) << qPrintable(url);
    }
    // Catches one gateway's address being used for both.
    EXPECT_NE(fullMap.qb60GatewayUrl, fullMap.qb61GatewayUrl);
}

TEST(ApplicationConfig, TestBuildPointsTheServicesAtLoopbackPorts)
{
    const ScopedVariable update("GEODRIFT_TEST_UPDATE_PORT", "8123");
    const ScopedVariable qb60("GEODRIFT_TEST_QB60_PORT", "8124");
    // A value that is no port number is ignored, so this gateway keeps its HTTPS address while the
    // other two services move to loopback.
    const ScopedVariable qb61("GEODRIFT_TEST_QB61_PORT", "not a port");
    QTemporaryDir executableFolder;
    const ApplicationConfig config(executableFolder.path());
    EXPECT_EQ(config.updateFetchUrl(), QStringLiteral("http://127.0.0.1:8123/nds-prod/updates/1/fetch"));
    EXPECT_EQ(config.fullMapSettings().qb60GatewayUrl, QStringLiteral("http://127.0.0.1:8124/cuag/v1"));
    EXPECT_TRUE(config.fullMapSettings().qb61GatewayUrl.startsWith(QStringLiteral("https://")));
}

TEST(ApplicationConfig, WebPagesLieOnTheBuildsHostsOverHttps)
{
    QTemporaryDir executableFolder;
    const ApplicationConfig config(executableFolder.path());
    const QStringList origins = {config.webShopOrigin(), config.mapShopOrigin(), config.openSourceOrigin()};
    for (const QString& origin : origins) {
        EXPECT_TRUE(origin.startsWith(QStringLiteral("https://"))) << qPrintable(origin);
        EXPECT_FALSE(origin.mid(8).contains(QLatin1Char('/'))) << qPrintable(origin);
    }
    // The set drops duplicates, so a size of 3 means that the three origins differ.
    EXPECT_EQ(QSet<QString>(origins.cbegin(), origins.cend()).size(), 3);
}

TEST(ApplicationConfig, TestBuildNamesWebPageHostsButNoPathOrQuery)
{
    // A host may carry a port. A path, a query, a user name, a port above 65535 or an empty value
    // makes the override count for nothing.
    const struct
    {
        const char* host;
        bool taken;
    } cases[] = {
        {"shop.test", true},
        {"127.0.0.1:8443", true},
        {"shop-1.example.invalid", true},
        {"shop.test/evil", false},
        {"shop.test?key=1", false},
        {"user@shop.test", false},
        {"shop.test:99999999", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const ScopedVariable webShop("GEODRIFT_TEST_WEB_SHOP_HOST", c.host);
        const ScopedVariable mapShop("GEODRIFT_TEST_MAP_SHOP_HOST", c.host);
        const ScopedVariable openSource("GEODRIFT_TEST_OPEN_SOURCE_HOST", c.host);
        QTemporaryDir executableFolder;
        const ApplicationConfig config(executableFolder.path());
        const QString named = QStringLiteral("https://") + QLatin1String(c.host);
        for (const QString& origin :
             {config.webShopOrigin(), config.mapShopOrigin(), config.openSourceOrigin()}) {
            EXPECT_EQ(origin == named, c.taken) << qPrintable(origin);
            EXPECT_TRUE(origin.startsWith(QStringLiteral("https://")));
        }
    }
}

// One configuration object is asked before and after the variable goes away, so a brand stored at
// construction would fail here.
TEST(ApplicationConfig, TestBuildNamesAnotherBrandAtEveryCall)
{
    QTemporaryDir executableFolder;
    const ApplicationConfig config(executableFolder.path());
    {
        const ScopedVariable brand("GEODRIFT_TEST_BRAND", "Kelverston");
        EXPECT_EQ(config.brand(), QStringLiteral("Kelverston"));
    }
    EXPECT_EQ(config.brand(), QStringLiteral("Zeph"));
    // A variable that is set but empty counts as an override and gives an empty brand, not the
    // built one. Qt compares null and empty strings as equal, so either passes.
    const ScopedVariable empty("GEODRIFT_TEST_BRAND", "");
    EXPECT_EQ(config.brand(), QString());
    // The folders stay those of the built brand.
    EXPECT_TRUE(config.translationsFolder().endsWith(QStringLiteral("/Resources/Zeph/Translations")));
}

TEST(ApplicationConfig, TranslationsAreTheQmFilesOfTheFolderInNameOrder)
{
    QTemporaryDir folder;
    // Empty files are enough, since only the names matter. The ".ts" file and the one with another
    // prefix must not appear in the list. The order follows the file names, which is why the entry
    // for "zz" comes last although its locale is named "C".
    for (const char* name : {"VeltorSteward_fr_FR.qm", "VeltorSteward_de_DE.qm", "VeltorSteward_en_GB.qm",
                             "VeltorSteward_zz.qm", "VeltorSteward_it_IT.ts", "Other_es_ES.qm"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A name that is no locale still gives an entry (Qt's C locale).
    EXPECT_EQ(namesOf(ApplicationConfig::translationsIn(folder.path())),
              (QStringList{"de_DE", "en_GB", "fr_FR", "C"}));
    EXPECT_TRUE(ApplicationConfig::translationsIn(folder.filePath(QStringLiteral("missing"))).isEmpty());

    // The configuration lists the folder beside its executable.
    QTemporaryDir executableFolder;
    const QString translations = executableFolder.path() + QStringLiteral("/Resources/Zeph/Translations");
    ASSERT_TRUE(QDir().mkpath(translations));
    QFile file(translations + QStringLiteral("/VeltorSteward_he_IL.qm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Built after the file exists, so the result does not depend on when the configuration reads
    // the folder.
    const ApplicationConfig config(executableFolder.path());
    EXPECT_EQ(namesOf(config.translations()), QStringList{QStringLiteral("he_IL")});
    // A bare language code finds the installed translation with a country.
    EXPECT_EQ(config.matchLanguage(QStringLiteral("he")), QStringLiteral("he_IL"));
}

// One question to matchLanguage(): the installed locales in list order, the language asked for,
// and the name expected back. The answer is spelled with an underscore even when the question has
// a hyphen.
struct MatchCase
{
    const char* name;
    QStringList installed;
    QString asked;
    QString expected;
};

class MatchLanguageTest : public testing::TestWithParam<MatchCase>
{};

// Uses the static overload with an explicit list, so no files or folders are needed.
TEST_P(MatchLanguageTest, BestInstalledTranslation)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(ApplicationConfig::matchLanguage(c.asked, locales(c.installed)), c.expected);
}

// An exact match wins over position: "en-GB" gives "en_GB" although "en_US" comes later. Without
// one, the last entry of the same language is taken, so "pt_AO" gives "pt_PT" and "en-NZ" gives
// "en_US". Without the language the answer is "en_GB", even when nothing is installed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchLanguageTest,
    testing::Values(MatchCase{"exact", {"de_DE", "en_GB", "fr_FR"}, "en_GB", "en_GB"},
                    MatchCase{"same language", {"de_DE", "en_GB", "fr_FR"}, "de_AT", "de_DE"},
                    MatchCase{"no such language", {"de_DE", "en_GB", "fr_FR"}, "ja_JP", "en_GB"},
                    MatchCase{"the later of one language", {"pt_BR", "pt_PT"}, "pt_AO", "pt_PT"},
                    MatchCase{"system form en-GB", {"en_AU", "en_GB", "en_US"}, "en-GB", "en_GB"},
                    MatchCase{"system form en-US", {"en_GB", "en_US"}, "en-US", "en_US"},
                    MatchCase{"system form de-DE", {"de_DE", "en_GB"}, "de-DE", "de_DE"},
                    MatchCase{
                        "other English is the last English", {"en_AU", "en_GB", "en_US"}, "en-NZ", "en_US"},
                    MatchCase{"nothing installed", {}, "de_DE", "en_GB"}),
    TestSupport::CaseName());

TEST(PreferredUpdateType, Words)
{
    // The values 3 and -1 have no word, so writing them must print nothing.
    const std::pair<int, std::string> written[] = {
        {0, "auto"}, {1, "incremental"}, {2, "partial"}, {3, ""}, {-1, ""}};
    for (const auto& [value, word] : written) {
        std::ostringstream out;
        out << static_cast<NChartfix::TPreferredUpdateType>(value);
        EXPECT_EQ(out.str(), word) << value;
    }
    // Reading skips leading blanks and takes one word, so "  partial more" gives partial. The word
    // must match whole and in lower case; anything else, including no word, gives the same value
    // as "auto".
    const std::pair<std::string, NChartfix::TPreferredUpdateType> read[] = {
        {"auto", NChartfix::EPreferredUpdateTypeNone},
        {"incremental", NChartfix::EPreferredUpdateTypeIncremental},
        {"partial", NChartfix::EPreferredUpdateTypePartial},
        {"  partial more", NChartfix::EPreferredUpdateTypePartial},
        {"Partial", NChartfix::EPreferredUpdateTypeNone},
        {"partially", NChartfix::EPreferredUpdateTypeNone},
        {"", NChartfix::EPreferredUpdateTypeNone},
    };
    for (const auto& [word, value] : read) {
        std::istringstream in(word);
        // Starting from a value other than the default shows that unknown or missing input really
        // overwrites the variable.
        auto type = NChartfix::EPreferredUpdateTypePartial; // reading starts from auto
        in >> type;
        EXPECT_EQ(type, value) << word;
    }
}

} // namespace
