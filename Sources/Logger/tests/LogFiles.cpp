/*
 * Reads a log file back as lines and strips the changing prefix, so tests can compare the rest.
 */
#include "LogFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace LoggerTests {

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final line break leaves an empty last piece, which is not a line. An empty file likewise
    // gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString withoutPrefix(const QString& line)
{
    // Static, so the pattern is built once and not for each line.
    static const QRegularExpression prefix(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] )"));
    const QRegularExpressionMatch match = prefix.match(line);
    return match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("<no prefix> ") + line;
}

} // namespace LoggerTests
