// The helpers the screens share: size texts, web-link locale codes, object-name parts, fonts,
// style sheet files and the data folder.
#include "ui/common/UiUtilities.h"
#include "config/DataFolder.h"
#include "ui/common/Fonts.h"
#include "ui/common/StringUtilities.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <stdexcept>

namespace {

// The 64-bit type matters: 2048 * 1024^4 is 2^51, far beyond a 32-bit int.
constexpr qint64 kKiB = 1024;

TEST(SizeText, LargestFittingUnit)
{
    // The unit changes at exactly 1024: 1023 stays in B, while 1536 / 1024 gives 1.50 KB. A
    // negative size stays in B. In the last row 1127 / 1024 is about 1.1006, shown as 1.1 with one
    // decimal.
    const struct
    {
        qint64 bytes;
        int precision;
        const char* expected;
    } cases[] = {
        {0, 2, "0.00 B"},
        {1, 2, "1.00 B"},
        {1023, 2, "1023.00 B"},
        {1024, 2, "1.00 KB"},
        {1536, 2, "1.50 KB"},
        {kKiB * kKiB, 2, "1.00 MB"},
        {kKiB * kKiB * kKiB, 2, "1.00 GB"},
        {5 * kKiB * kKiB * kKiB / 2, 2, "2.50 GB"},
        {kKiB * kKiB * kKiB * kKiB, 2, "1.00 TB"},
        {2048 * kKiB * kKiB * kKiB * kKiB, 2, "2048.00 TB"}, // never beyond TB
        {-5, 2, "-5.00 B"},
        {1536, 0, "2 KB"}, // 1.5 in fixed notation without decimals
        {1024 + 103, 1, "1.1 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.bytes, c.precision), QLatin1String(c.expected)) << c.bytes << " " << c.precision;
}

TEST(MapLocaleCode, OnlyTheExactLowerCaseCodesAreMapped)
{
    // Two codes are replaced. Another case, a hyphen for the underscore, an unlisted code or an
    // empty text comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"nb_no", "no_no"}, {"es_mx", "es_ar"}, {"NB_NO", "NB_NO"}, {"es_MX", "es_MX"},
        {"nb-no", "nb-no"}, {"de_de", "de_de"}, {"", ""},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(mapLocaleCode(QLatin1String(code)), QLatin1String(expected)) << code;
}

TEST(StripNonAlphaNumeric, KeepsAsciiLettersDigitsAndWhiteSpaceAsUnderscores)
{
    // In the first row the brackets and the dot vanish and each space becomes an underscore. An
    // underscore already in the text is dropped, as "#row_1" shows, so those in a result stand for
    // white space, and different texts can end up equal.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Europe (West) 2019.1"), QStringLiteral("Europe_West_20191")},
        {QStringLiteral("Zürich"), QStringLiteral("Zrich")},
        // Qt's \s and \d without Unicode properties: a no-break space and other digits go.
        {QStringLiteral("Bad\u00a0Ems 1"), QStringLiteral("BadEms_1")},
        {QStringLiteral("\u0663 digits"), QStringLiteral("_digits")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c")},
        {QStringLiteral("#row_1"), QStringLiteral("row1")},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StringUtilities::StripNonAlphaNumeric(text), expected) << qPrintable(text);

    // The capture begins after the table has run, so it holds just the line of the one call below.
    LogCapture capture;
    StringUtilities::StripNonAlphaNumeric(QStringLiteral("Zürich"));
    const std::vector<LogCapture::Entry> lines = capture.entries();
    // Must be fatal, since front() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 1u);
    const LogCapture::Entry& line = lines.front();
    EXPECT_EQ(line.tag, QStringLiteral("StringUtilities::StripNonAlphaNumeric"));
    EXPECT_EQ(line.text, QStringLiteral("String 'Zürich' converted to alphanumeric string is 'Zrich'"));
    EXPECT_EQ(line.level, 8u);
}

TEST(FontByType, FamilyWeightSizeAndNoKerning)
{
    // The Light and SemiBold faces are chosen by family name, so their weight stays at the default
    // of a plain QFont; only the regular and bold types set one.
    const int normal = QFont().weight();
    const struct
    {
        FontType type;
        const char* family;
        int weight;
    } cases[] = {
        {ArialRegular, "Arial", QFont::Normal},
        {MontserratLight, "Montserrat Light", normal},
        {MontserratSemiBold, "Montserrat SemiBold", normal},
        {ArialBold, "Arial", QFont::Bold},
        {MontserratSemiBoldBold, "Montserrat SemiBold", QFont::Bold},
    };
    for (const auto& c : cases) {
        const QFont font = fontByType(c.type, 13);
        EXPECT_EQ(font.family(), QLatin1String(c.family)) << c.type;
        EXPECT_EQ(font.weight(), c.weight) << c.type;
        EXPECT_EQ(font.pixelSize(), 13) << c.type;
        EXPECT_FALSE(font.kerning()) << c.type;
    }
    try {
        // The cast makes a value outside the types tested above. It must throw instead of falling
        // back to some font; reaching the next line is the failure.
        fontByType(static_cast<FontType>(5), 13);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Failed to get a font: font type is not supported");
    }
}

TEST(ApplyStyleSheetFile, SetsTheWholeFileOrLeavesTheWidget)
{
    QWidget widget;
    // A sheet set beforehand makes the missing file visible: an unreadable path must leave this
    // text, not clear it.
    widget.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    applyStyleSheetFile(QStringLiteral(":/Styles/NoSuchFile.qss"), &widget);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("QWidget { color: red; }"));

    QTemporaryDir folder;
    // The umlaut in the style comment checks that the file is decoded as UTF-8, the encoding it is
    // written in below.
    const QString text = QStringLiteral("/* Zürich */\nQLabel#labelTitle { color: #123456; }\n");
    QFile file(folder.filePath(QStringLiteral("style.qss")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing flushes the buffered text, so the function, which opens the file by its name, finds
    // all of it.
    file.close();
    applyStyleSheetFile(file.fileName(), &widget);
    EXPECT_EQ(widget.styleSheet(), text);
}

TEST(CreateDataFolder, MakesEveryMissingParent)
{
    QTemporaryDir root;
    // Three levels are missing under the root, two with non-ASCII names; toStdString() passes the
    // path as UTF-8.
    const QString nested = root.filePath(QStringLiteral("Straße/Ünïcode/CHARTFIX1"));
    EXPECT_TRUE(createDataFolder(nested.toStdString()));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(createDataFolder(nested.toStdString())); // already there

    // A regular file stands where a parent folder would be needed, so "file/below" can't be made
    // and the result must be false.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(createDataFolder(root.filePath(QStringLiteral("file/below")).toStdString()));
}

} // namespace
