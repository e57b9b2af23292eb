/*
 * Logs from several threads at once into one file, then checks every line for its shape, its order
 * within its thread and its full payload. The payload can be worked out from the line number
 * alone, so the reader rebuilds it instead of storing what was sent.
 */
#include "LogFiles.h"

#include <Logger/Logger.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// The pattern below reads the thread number as a single digit, so this must not go above 10.
constexpr int kThreads = 8;
constexpr int kLinesPerThread = 10000;

// Lines of different lengths, a few longer than a page, so that interleaved or partial writes
// would show.
QString payload(int line)
{
    const int length = line % 1000 == 999 ? 5000 : (line % 10) * 10;
    return QString(length, QLatin1Char('a' + line % 26));
}

TEST(LoggerStressTest, LinesFromManyThreadsStayWholeAndInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    Logger::SetLoggerFileName(path, false);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const QString tag = QStringLiteral("Stress::thread%1").arg(t);
            for (int i = 0; i < kLinesPerThread; ++i) {
                Logger::LogAllowed(tag, QStringLiteral("line %1 %2").arg(i).arg(payload(i)), true,
                                   Logger::ELogDetail, 0);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Comes after the joins, so none of these threads is still logging when the file name changes.
    Logger::SetLoggerFileName(QString(), false);

    const QStringList lines = LoggerTests::readLines(path);
    // The 80,000 lines come to roughly 9.5 MB, below LogFile's default limit of 16 MiB. With more
    // or longer lines a rotation could move some to ".1" and this count would fail.
    ASSERT_EQ(lines.size(), kThreads * kLinesPerThread);
    const QRegularExpression pattern(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] DETAIL Stress::thread(\d): line (\d+) ([a-z]*)$)"));
    std::vector<int> next(kThreads, 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.left(200).toStdString();
        const int thread = match.captured(1).toInt();
        const int number = match.captured(2).toInt();
        // Lines of different threads may mix freely, so each thread is counted on its own from 0.
        // A lost, repeated or swapped line breaks the count.
        ASSERT_EQ(number, next[thread]) << "thread " << thread;
        ASSERT_EQ(match.captured(3), payload(number)) << "thread " << thread << " line " << number;
        ++next[thread];
    }
}

} // namespace
