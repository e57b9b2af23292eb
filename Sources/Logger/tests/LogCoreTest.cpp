/*
 * Exercises LogCore from the outside: lines are written, a file is set, and the file is read back
 * and compared without time and thread id. The tests cover lines that arrive before the file is
 * known, the limits on them, a change of file, the level filter and the hiding of keys. Each test
 * works in its own temporary folder.
 */
#include "core/LogCore.h"
#include "LogFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using LoggerDetail::LogCore;
using LoggerDetail::LogRecord;
using LoggerTests::readLines;
using LoggerTests::withoutPrefix;

namespace {

// The kind is "INFO" whatever the level, so expected texts read INFO even for a line of level 4.
LogRecord line(const QString& text, std::uint32_t level = 1)
{
    return LogRecord{"INFO", QStringLiteral("Core::test"), text, level, 0};
}

QStringList textsOf(const QString& path)
{
    QStringList texts;
    for (const QString& l : readLines(path))
        texts << withoutPrefix(l);
    return texts;
}

class LogCoreTest : public testing::Test
{
protected:
    QTemporaryDir iDir;
    // Initialised from iDir, so it must stay declared after it. The folder "Logs" does not exist
    // yet, so setting the file also has to make it.
    QString iPath = iDir.filePath(QStringLiteral("Logs/Log.txt"));
};

TEST_F(LogCoreTest, LinesBeforeTheFileAreWrittenFirstInOrder)
{
    LogCore core;
    core.write(line("early one"));
    core.write(line("early two"));
    core.setFile(iPath, false);
    core.write(line("late"));
    EXPECT_EQ(textsOf(iPath), (QStringList{"INFO Core::test: early one", "INFO Core::test: early two",
                                           "INFO Core::test: late"}));
}

// Five lines meet a limit of three, so early 1 to 3 are kept and the notice counts 2. The notice
// carries no time or thread id, which is why withoutPrefix marks it with "<no prefix>".
TEST_F(LogCoreTest, KeepsTheFirstLinesUpToTheLimitAndSaysHowManyWereDropped)
{
    LoggerDetail::LogLimits limits;
    limits.pendingLines = 3;
    LogCore core(limits);
    for (int i = 1; i <= 5; ++i)
        core.write(line(QStringLiteral("early %1").arg(i)));
    core.setFile(iPath, false);
    EXPECT_EQ(textsOf(iPath),
              (QStringList{"INFO Core::test: early 1", "INFO Core::test: early 2", "INFO Core::test: early 3",
                           "<no prefix> 2 lines logged before the log file was set were dropped"}));
}

TEST_F(LogCoreTest, PendingBytesAreLimitedToo)
{
    LoggerDetail::LogLimits limits;
    // A formatted line here takes 85 bytes plus the digits of the thread id, 40 of them payload.
    // One fits into 100 bytes and two do not, so the second is dropped.
    limits.pendingBytes = 100;
    LogCore core(limits);
    core.write(line(QString(40, QLatin1Char('a'))));
    core.write(line(QString(40, QLatin1Char('b'))));
    core.setFile(iPath, false);
    const QStringList texts = textsOf(iPath);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].endsWith(QString(40, QLatin1Char('a'))));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("<no prefix> 1 lines")));
}

TEST_F(LogCoreTest, AnotherFileTakesTheFollowingLines)
{
    LogCore core;
    const QString second = iDir.filePath(QStringLiteral("second.txt"));
    core.setFile(iPath, false);
    core.write(line("to the first"));
    core.setFile(second, false);
    core.write(line("to the second"));
    EXPECT_EQ(textsOf(iPath), QStringList{"INFO Core::test: to the first"});
    EXPECT_EQ(textsOf(second), QStringList{"INFO Core::test: to the second"});
}

TEST_F(LogCoreTest, LevelFilter)
{
    struct Case
    {
        int configured;
        std::vector<std::uint32_t> written;
    };
    // Configured values 0 and -1 let all five levels pass. With the others a level passes when it
    // is not above the configured one: 8 admits 1, 4 and 8 but not 16.
    const Case cases[] = {
        {0, {1, 4, 8, 16, 32}}, {-1, {1, 4, 8, 16, 32}}, {1, {1}}, {4, {1, 4}},
        {8, {1, 4, 8}},         {32, {1, 4, 8, 16, 32}},
    };
    for (const Case& c : cases) {
        LogCore core;
        core.setLevel(c.configured);
        std::vector<std::uint32_t> written;
        for (std::uint32_t level : {1u, 4u, 8u, 16u, 32u}) {
            if (core.passes(level))
                written.push_back(level);
        }
        EXPECT_EQ(written, c.written) << "configured level " << c.configured;
    }
}

TEST_F(LogCoreTest, FilteredLinesAreNotWritten)
{
    LogCore core;
    core.setLevel(4);
    core.setFile(iPath, false);
    // Level 8 is above the configured 4, so this line must leave no trace in the file.
    core.write(line("detail", 8));
    core.write(line("warning", 4));
    EXPECT_EQ(textsOf(iPath), QStringList{"INFO Core::test: warning"});
}

TEST_F(LogCoreTest, KeysAreHiddenInTagAndText)
{
    LogCore core;
    // This line waits for the file and the later one goes in after it is set, so both routes are
    // checked. The expected "key=***:" keeps its colon, which shows that tag and text are treated
    // separately: a colon does not end a URL value, so hiding keys in the joined line would
    // swallow it.
    core.write(LogRecord{"INFO", "Get?key=tagsecret", "https://h/p?key=early&uri=x", 1, 0});
    core.setFile(iPath, false);
    core.write(line("https://h/p?uri=x&key=late"));
    const QStringList texts = textsOf(iPath);
    EXPECT_EQ(texts, (QStringList{"INFO Get?key=***: https://h/p?key=***&uri=x",
                                  "INFO Core::test: https://h/p?uri=x&key=***"}));
}

} // namespace
