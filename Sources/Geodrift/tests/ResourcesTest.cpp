// The brand's resource file and the translations beside the executable: every name the program
// loads is there and usable, the fonts are the Montserrat faces under the names the screens ask
// for, and every translation loads.
#include "config/ApplicationConfig.h"
#include "ui/common/Fonts.h"
#include "ui/common/UiUtilities.h"

#include "Files.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRawFont>
#include <QResource>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <QtEndian>

namespace {

// Every name that the program loads from the resource file.
QStringList manifest()
{
    // Names that start with ":/" are looked up in Qt's resource system and not on disk. The lookup
    // is case sensitive, so each entry must match the spelling inside the resource file exactly.
    QStringList names = {
        ":/ApplicationIcons/ICO/16.ico",
        ":/ApplicationIcons/ICO/32.ico",
        ":/ApplicationIcons/ICO/48.ico",
        ":/ApplicationIcons/PNG/32.png",
        ":/Fonts/Montserrat_Montserrat-Light.ttf",
        ":/Fonts/Montserrat_Montserrat-SemiBold.ttf",
        ":/GlobalIcons/ic_win_default.png",
        ":/GlobalIcons/ic_win_finished.png",
        ":/GlobalIcons/ic_win_attention.png",
        ":/GlobalIcons/ic_win_progress.png",
        ":/Legal/license_win.htm",
        ":/MainWindow/ic_error_big.png",
        ":/MainWindow/ic_map.png",
        ":/MainWindow/ic_full_map_add.png",
        ":/MainWindow/ic_full_map_done.png",
        ":/MainWindow/ic_full_map_pending.png",
        ":/MainWindow/ic_full_map_required.png",
        ":/MainWindow/logo_header_bg.png",
        ":/MainWindow/notification-downloading.png",
        ":/MainWindow/notification-pending.png",
        ":/Popup/ic_connect_headunit.png",
        ":/Popup/ic_connect_usb.png",
        ":/Popup/ic_connected.png",
        ":/Popup/ic_device_notification.png",
        ":/Popup/ic_error_big.png",
        ":/Popup/ic_full_update_required.png",
        ":/Popup/ic_notconnected.png",
        ":/Popup/ic_up_to_date.png",
        ":/Popup/chevron-forward.png",
        ":/Popup/chevron-forward-right.png",
        ":/Preferences/arrow-down.png",
        ":/OldImages/TopAreaStyle.png",
        ":/images/backgrounds/BlueButtonArrow.png",
        ":/images/backgrounds/BlueButtonArrowMouseOver.png",
        ":/images/backgrounds/BlueButtonArrowPressed.png",
    };
    // Steps 0 to 18 make nineteen pictures in each of the two folders. The range matches what
    // rowLookOf asks for: step 0 at 0 percent and step 18 at 100 percent.
    for (int step = 0; step <= 18; ++step) {
        names << QStringLiteral(":/MainWindow/ic_progress_%1.png").arg(step)
              << QStringLiteral(":/MainWindow/ic_progress_72/ic_progress_%1.png").arg(step);
    }
    // Spinner frames count from 1, so each folder has eighteen of them and no frame 0 is expected.
    for (int frame = 1; frame <= 18; ++frame) {
        names << QStringLiteral(":/Popup/ic_spinner_%1.png").arg(frame)
              << QStringLiteral(":/Popup/ic_spinner_1414/ic_spinner_%1.png").arg(frame);
    }
    return names;
}

// Kept out of manifest() because they get a different check: a style sheet is judged by applying
// it to a widget, not by its size or its pixels.
const QStringList kStyleSheets = {
    ":/Styles/NdsMapManagementScreen.qss", ":/Styles/NdsPopupDialog.qss",
    ":/Styles/NdsPreferencesScreen.qss",   ":/Styles/TableViewMapRow.qss",
    ":/Styles/TableViewMessageRow.qss",    ":/Styles/TableViewTitleRow.qss",
};

// The full name (name ID 4, Windows platform) in a font's name table.
QString fullName(const QByteArray& nameTable)
{
    // The table is big-endian: a header of 6 bytes with the record count at byte 2 and the start
    // of the string storage at byte 4, then records of 12 bytes each. The bytes are read as
    // unsigned so that values above 127 combine correctly.
    const auto* data = reinterpret_cast<const uchar*>(nameTable.constData());
    // The two header reads below reach byte 5, so a shorter table, such as the empty one of a font
    // without names, ends here with a null string.
    if (nameTable.size() < 6)
        return QString();
    const int count = qFromBigEndian<quint16>(data + 2);
    const int strings = qFromBigEndian<quint16>(data + 4);
    // The second condition keeps a whole record inside the table, whatever count the header
    // claims: record 0 needs 18 bytes, record 1 needs 30.
    for (int record = 0; record < count && 6 + (record + 1) * 12 <= nameTable.size(); ++record) {
        const uchar* entry = data + 6 + record * 12;
        // The platform is at byte 0 of a record and the name ID at byte 6. The encoding and the
        // language between them are not compared, so the first Windows record with ID 4 wins in
        // whichever language it is.
        if (qFromBigEndian<quint16>(entry) != 3 || qFromBigEndian<quint16>(entry + 6) != 4)
            continue;
        // The length counts bytes, not characters, and the record's offset is relative to the
        // string storage, so the storage start has to be added to it.
        const int length = qFromBigEndian<quint16>(entry + 8);
        const int offset = strings + qFromBigEndian<quint16>(entry + 10);
        // A string that would run past the end gives a null name instead of a read outside the
        // buffer.
        if (offset + length > nameTable.size())
            return QString();
        QString name;
        // Windows names are stored as UTF-16 in big-endian order, two bytes to a unit: the 16
        // characters of "Montserrat Light" take 32 bytes and 16 passes.
        for (int i = 0; i < length; i += 2)
            name += QChar(qFromBigEndian<quint16>(data + offset + i));
        return name;
    }
    return QString();
}

class ResourcesTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite. The registration is process-wide and stays in
    // place, so each test can open ":/" names without any set-up of its own.
    static void SetUpTestSuite()
    {
        const ApplicationConfig& config = ApplicationConfig::instance();
        const QString file = config.resourcesFolder() + QLatin1Char('/') + config.brand() +
                             QStringLiteral("/applicationresources.rcc");
        // registerResource returns false when the file cannot be opened or is no valid resource
        // file; the message then shows the path that was tried.
        ASSERT_TRUE(QResource::registerResource(file)) << qPrintable(file);
    }
};

TEST_F(ResourcesTest, EveryNameLoads)
{
    for (const QString& name : manifest()) {
        QFile file(name);
        // A name that cannot be opened ends the test at once, while the EXPECT checks below record
        // a failure and let the loop go on to the next name.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        EXPECT_GT(file.size(), 100) << qPrintable(name);
        // The fonts and the licence page have only their size checked here; the rest of the loop
        // decodes pictures.
        if (!name.endsWith(QLatin1String(".png")) && !name.endsWith(QLatin1String(".ico")))
            continue;
        // A reader is used in place of QImage's own constructor because it can say why decoding
        // failed.
        QImageReader reader(name);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << qPrintable(name) << " " << qPrintable(reader.errorString());
        // A picture, not a blank: several colours, some of them visible.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // pixel() converts from the picture's own format, so palette images and
                // true-colour images are compared alike.
                const QRgb pixel = image.pixel(x, y);
                // Pixels with an alpha of 128 or less are left out. One flat colour on a
                // transparent ground therefore counts as 1 and fails the minimum of 3.
                if (qAlpha(pixel) > 128)
                    colours.insert(pixel);
            }
        }
        EXPECT_GE(colours.size(), 3) << qPrintable(name);
    }
    // The number in each icon's name must be the width in pixels of the image that Qt reads from
    // it.
    for (const QString& size : {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("48")})
        EXPECT_EQ(QImage(QStringLiteral(":/ApplicationIcons/ICO/%1.ico").arg(size)).width(), size.toInt());
    EXPECT_EQ(QImage(QStringLiteral(":/MainWindow/ic_progress_72/ic_progress_9.png")).size(), QSize(72, 72));
    EXPECT_EQ(QImage(QStringLiteral(":/Popup/ic_spinner_1414/ic_spinner_9.png")).size(), QSize(14, 14));
}

TEST_F(ResourcesTest, StyleSheetsParseAndSelectObjectNames)
{
    // Qt's message handler is a plain function pointer, so the lambda may not capture anything; a
    // static list is what it can still reach. Being static, the list outlives the test and is
    // cleared for a repeated run.
    static QStringList problems;
    problems.clear();
    // Qt reports a style sheet that it cannot parse only as a logged message, with no return value
    // to test. Every message logged during the loop counts as a problem, whatever its type.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { problems.append(text); });
    for (const QString& name : kStyleSheets) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QLatin1Char('#'))) << qPrintable(name);
        QWidget widget;
        applyStyleSheetFile(name, &widget);
        EXPECT_FALSE(widget.styleSheet().isEmpty()) << qPrintable(name);
        widget.ensurePolished(); // parses the sheet
    }
    // The earlier handler goes back before the result is judged, so that later messages no longer
    // land in the list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
}

TEST_F(ResourcesTest, FontsAreTheMontserratFacesUnderTheirNames)
{
    // Has to come before the first fontByType call, since a font is matched against the faces that
    // are known when it is resolved.
    loadApplicationFonts();
    // Two of the font types share the SemiBold face, so both rows expect the same family and
    // style. The weight is part of the family name, which is why the same string also serves as
    // the expected full name below.
    const struct
    {
        FontType type;
        const char* family;
        const char* style;
    } faces[] = {
        {MontserratLight, "Montserrat Light", "Light"},
        {MontserratSemiBold, "Montserrat SemiBold", "SemiBold"},
        {MontserratSemiBoldBold, "Montserrat SemiBold", "SemiBold"},
    };
    for (const auto& face : faces) {
        const QFont font = fontByType(face.type, 13);
        // QFontInfo describes the font that was actually matched; QFont itself would only repeat
        // what was requested.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QLatin1String(face.family)) << face.type;
        EXPECT_EQ(info.styleName(), QLatin1String(face.style)) << face.type;
        // The face drawn is the registered one, not a fallback.
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_EQ(fullName(raw.fontTable("name")), QLatin1String(face.family)) << face.type;
    }
    // The Arial types are expected to resolve to Liberation Sans, the substitute with the same
    // metrics, so this check needs that font on the machine.
    EXPECT_EQ(QFontInfo(fontByType(ArialRegular, 12)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(fontByType(ArialBold, 12)).family(), QStringLiteral("Liberation Sans"));

    // fontconfig, outside Qt, reads the embedded files as the two faces.
    QTemporaryDir folder;
    for (const char* face : {"Light", "SemiBold"}) {
        // Another process cannot open a ":/" name, so each face is first copied to a real file.
        // The temporary folder removes the copies when the test ends.
        const QString copy = folder.filePath(QStringLiteral("%1.ttf").arg(QLatin1String(face)));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(":/Fonts/Montserrat_Montserrat-%1.ttf").arg(QLatin1String(face)), copy));
        std::string output;
        ASSERT_EQ(
            TestSupport::run("fc-scan --format '%{fullname}' " + TestSupport::shellQuote(copy.toStdString()),
                             &output),
            0);
        // The format string ends without a line break, so the output has to equal the full name
        // exactly.
        EXPECT_EQ(output, "Montserrat " + std::string(face));
    }
    QFile licence(QStringLiteral(":/Fonts/Montserrat-OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("SIL Open Font License"));
}

TEST_F(ResourcesTest, EveryTranslationLoads)
{
    const ApplicationConfig& config = ApplicationConfig::instance();
    QStringList installed;
    for (const QLocale& locale : config.translations())
        installed.append(locale.name());
    // The order is part of the check, not just the set of languages.
    EXPECT_EQ(installed, (QStringList{"de_DE", "en_GB", "he_IL"}));

    const std::pair<const char*, QString> kilobytes[] = {
        {"en_GB", QStringLiteral("KB")}, {"de_DE", QStringLiteral("KB")}, {"he_IL", QStringLiteral("ק״ב")}};
    for (const auto& [locale, translation] : kilobytes) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(config.translationFilePath(QLatin1String(locale)))) << locale;
        // QTranslator returns a null string for a text it does not have, where
        // QCoreApplication::translate would fall back to the source text. "KB" for en_GB therefore
        // proves that the entry exists, although it equals its source.
        EXPECT_EQ(translator.translate("string_utilities", "KB"), translation) << locale;
        EXPECT_FALSE(translator.isEmpty()) << locale;
    }
}

TEST_F(ResourcesTest, LegalTextFollowsTheDefaultLocale)
{
    const std::pair<const char*, const char*> texts[] = {
        {"en_GB", "Licence terms for Geodrift"},
        {"de_DE", "Lizenzbedingungen für Geodrift"},
        {"he_IL", "תנאי הרישיון של Geodrift"},
    };
    // A default-constructed QLocale is a copy of the current default, kept here to be restored
    // after the loop.
    const QLocale before;
    for (const auto& [locale, title] : texts) {
        // The file name is the same in each pass. Qt picks the language variant of a resource by
        // the default locale at the time of the lookup, so the locale must be set before the file
        // is opened.
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        QFile file(QStringLiteral(":/Legal/license_win.htm"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QString::fromUtf8(title))) << locale;
    }
    QLocale::setDefault(before);
}

} // namespace
