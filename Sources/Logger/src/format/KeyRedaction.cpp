#include "KeyRedaction.h"

namespace LoggerDetail {
namespace {

const QString kKeyAssignment = QStringLiteral("key=");
const QString kHidden = QStringLiteral("***");

bool endsValue(QChar c)
{
    return c == QLatin1Char('&') || c == QLatin1Char('#') || c == QLatin1Char('"') ||
           c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>') || c.isSpace();
}

} // namespace

QString hideKeys(const QString& text)
{
    int found = text.indexOf(kKeyAssignment, 0, Qt::CaseInsensitive);
    if (found < 0)
        return text;
    QString result;
    result.reserve(text.size());
    int copied = 0;
    while (found >= 0) {
        const int valueStart = found + kKeyAssignment.size();
        int valueEnd = valueStart;
        while (valueEnd < text.size() && !endsValue(text.at(valueEnd)))
            ++valueEnd;
        result += QStringView(text).mid(copied, valueStart - copied);
        if (valueEnd > valueStart)
            result += kHidden;
        copied = valueEnd;
        found = text.indexOf(kKeyAssignment, valueEnd, Qt::CaseInsensitive);
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace LoggerDetail
