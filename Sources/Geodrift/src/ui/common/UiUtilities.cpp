/*
 * Helpers for locale codes, style sheets and byte counts, independent of one another and without
 * shared state.
 */
#include "ui/common/UiUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <array>
#include <cmath>

QString mapLocaleCode(const QString& localeCode)
{
    // The comparison is case-sensitive, so callers have to lower-case the code first.
    if (localeCode == QLatin1String("nb_no"))
        return QStringLiteral("no_no");
    if (localeCode == QLatin1String("es_mx"))
        return QStringLiteral("es_ar");
    return localeCode;
}

void applyStyleSheetFile(const QString& filePath, QWidget* widget)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString styleSheet = QString::fromUtf8(file.readAll());
    file.close();
    widget->setStyleSheet(styleSheet);
}

QString sizeText(qint64 bytes, int precision)
{
    // Marked for translation here; translated below.
    static const std::array<const char*, 5> kUnits{{
        QT_TRANSLATE_NOOP("string_utilities", "B"),
        QT_TRANSLATE_NOOP("string_utilities", "KB"),
        QT_TRANSLATE_NOOP("string_utilities", "MB"),
        QT_TRANSLATE_NOOP("string_utilities", "GB"),
        QT_TRANSLATE_NOOP("string_utilities", "TB"),
    }};
    const double count = static_cast<double>(bytes);
    // Stands when no unit fits, as for 0 bytes, which gives "0.00 B" with precision 2.
    float quotient = static_cast<float>(count);
    const char* unit = kUnits[0];
    // Tries the units from TB down and stops at the first that fits. For 1536, power 1 is the
    // first with 2^(10 * power) <= count, so the result is 1536 / 1024 = 1.5 in KB.
    for (int power = static_cast<int>(kUnits.size()) - 1; power >= 0; --power) {
        const double unitSize = std::ldexp(1.0, 10 * power);
        if (unitSize <= count) {
            quotient = static_cast<float>(count / unitSize);
            unit = kUnits[static_cast<std::size_t>(power)];
            break;
        }
    }
    return QStringLiteral("%1 %2").arg(QString::number(quotient, 'f', precision),
                                       QCoreApplication::translate("string_utilities", unit));
}
