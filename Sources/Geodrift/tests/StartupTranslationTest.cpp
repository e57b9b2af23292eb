// The start-up's translation: the file of the stored language is found with Qt's ".qm" suffix;
// a missing file changes nothing.
#include "StartupTranslation.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {

class StartupTranslationTest : public testing::Test
{
protected:
    // The default locale is process-wide, so each test starts from a known one whatever ran
    // before.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override
    {
        // Qt keeps only a pointer to an installed translator, so it is removed before the member
        // is destroyed. Removing one that was never installed does nothing.
        QCoreApplication::removeTranslator(&iTranslator);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    QTranslator iTranslator;
};

TEST_F(StartupTranslationTest, InstalledTranslationBecomesTheLanguage)
{
    LogCapture capture;
    // The call both installs the translator and changes the default locale; the lines below check
    // each effect separately.
    ASSERT_TRUE(installStartupTranslation(iTranslator, QStringLiteral("he_IL")));
    EXPECT_EQ(QLocale().name(), QStringLiteral("he_IL"));
    EXPECT_EQ(QCoreApplication::translate("string_utilities", "KB"), QStringLiteral("ק״ב"));
    EXPECT_TRUE(capture.contains(QStringLiteral("main"), QStringLiteral("installing app translations")));
}

TEST_F(StartupTranslationTest, MissingTranslationChangesNothing)
{
    LogCapture capture;
    EXPECT_FALSE(installStartupTranslation(iTranslator, QStringLiteral("fr_FR")));
    // An empty name, as with no stored language, is refused just like a language without a file.
    EXPECT_FALSE(installStartupTranslation(iTranslator, QString()));
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    // With no translator installed, Qt returns the source text.
    EXPECT_EQ(QCoreApplication::translate("string_utilities", "KB"), QStringLiteral("KB"));
    EXPECT_TRUE(capture.entries().empty());
}

} // namespace
