#pragma once

#include <QString>
#include <QStringList>

namespace LoggerTests {

// The lines of a log file without their line ends; empty when it does not exist.
QStringList readLines(const QString& path);

// A line without its time stamp and thread id: "KIND tag: text".
QString withoutPrefix(const QString& line);

} // namespace LoggerTests
