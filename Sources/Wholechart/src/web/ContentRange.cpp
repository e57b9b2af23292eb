/*
 * Reads a Content-Range header with one pattern and then checks that its numbers fit together; a
 * header that fails either gives nothing.
 */
#include "web/ContentRange.h"

#include <QRegularExpression>

namespace web {

std::optional<ContentRange> ContentRange::Parse(const QByteArray& header)
{
    // At most 18 digits, so toLongLong() cannot overflow.
    static const QRegularExpression pattern(R"(^\s*bytes\s+(?:(\d{1,18})-(\d{1,18})|\*)/(\d{1,18}|\*)\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return std::nullopt;
    ContentRange range;
    // Group 1 is empty for the "*" form, and first and last stay -1.
    if (match.capturedLength(1) > 0) {
        range.first = match.captured(1).toLongLong();
        range.last = match.captured(2).toLongLong();
        if (range.last < range.first)
            return std::nullopt;
    }
    if (match.captured(3) != "*")
        range.total = match.captured(3).toLongLong();
    // last is inclusive: 100-199/200 is accepted, 100-199/199 is not.
    if (range.total >= 0 && range.last >= range.total)
        return std::nullopt;
    return range;
}

} // namespace web
