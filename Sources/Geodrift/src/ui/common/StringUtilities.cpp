#include "ui/common/StringUtilities.h"

#include <Logger/Logger.h>

#include <QRegularExpression>

namespace StringUtilities {

QString StripNonAlphaNumeric(const QString& text)
{
    // Without Unicode properties \d and \s are ASCII only, so "ü" and a no-break space go.
    static const QRegularExpression kOther(QStringLiteral("[^a-zA-Z\\d\\s]"));
    static const QRegularExpression kSpace(QStringLiteral("\\s"));
    QString result = text;
    result.remove(kOther);
    result.replace(kSpace, QStringLiteral("_"));
    Logger::LogAllowed(
        QStringLiteral("%1::StripNonAlphaNumeric").arg(QLatin1String("StringUtilities")),
        QStringLiteral("String '%1' converted to alphanumeric string is '%2'").arg(text, result), true,
        Logger::ELogDetail, 0);
    return result;
}

} // namespace StringUtilities
