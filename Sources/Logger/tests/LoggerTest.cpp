/*
 * Checks the logger by comparing two views of the same calls: the log file read back from disk and
 * the entries seen by a LogCapture. The fixture points the logger at a file in a temporary folder
 * before each test and resets level and file name afterwards, because both outlive a test. The
 * last test runs a separate program instead, since what is logged after main returns can only be
 * read once that process has ended.
 */
#include "LogFiles.h"

#include <Logger/LogCapture.h>
#include <Logger/Logger.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using LoggerTests::readLines;
using LoggerTests::withoutPrefix;

namespace {

class LoggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(iDir.isValid());
        Logger::SetLoggerFileName(iPath, false);
    }

    // Runs before the members are destroyed, so the logger has been given another file name when
    // iDir removes its folder.
    void TearDown() override
    {
        Logger::GetInstance().SetLevel(0);
        Logger::SetLoggerFileName(QString(), false);
    }

    // Reads the file anew at each call, so it shows what has been written up to that moment. The
    // prefix is stripped so that the lines compare with fixed texts.
    QStringList fileTexts() const
    {
        QStringList texts;
        for (const QString& line : readLines(iPath))
            texts << withoutPrefix(line);
        return texts;
    }

    // iPath is initialised from iDir and so must be declared after it. The fixture makes only the
    // temporary folder, so lines can be read back only if the logger makes the Logs folder.
    QTemporaryDir iDir;
    QString iPath = iDir.filePath(QStringLiteral("Logs/Log.txt"));
    LogCapture iCapture;
};

TEST_F(LoggerTest, EveryCallWritesItsKindTagTextLevelAndCode)
{
    struct Expected
    {
        const char* kind;
        const char* tag;
        const char* text;
        std::uint32_t level;
        std::uint32_t code;
        const char* line;
    };
    // Row i describes the i-th call below, so a call added or moved needs its row at the same
    // place. The code shows in the line only when it is not 0, as eight hexadecimal digits:
    // 0x20000D2 becomes 0x020000D2. Level 1 belongs to INFO, ERROR and EXCEPTION alike, so the
    // kind cannot be told from the level alone.
    const Expected expected[] = {
        {"INFO", "NdsStewardManager::SetState", "New state: 3", 1, 0,
         "INFO NdsStewardManager::SetState: New state: 3"},
        {"WARNING", "main", "no config", 4, 0, "WARNING main: no config"},
        {"DETAIL", "MainWindow::onStart", "Enter.", 8, 0, "DETAIL MainWindow::onStart: Enter."},
        {"DEBUG", "NdsMapManagementScreen::update", "bad number", 16, 0,
         "DEBUG NdsMapManagementScreen::update: bad number"},
        {"INFO", "Preferences::Preferences()", "changing language", 1, 0,
         "INFO Preferences::Preferences(): changing language"},
        {"WARNING", "ChartfixEngine", "slow", 4, 0, "WARNING ChartfixEngine: slow"},
        {"ERROR", "ChartfixEngine", "failed", 1, 0x20000D2, "ERROR ChartfixEngine: failed (code 0x020000D2)"},
        {"EXCEPTION", "ChartfixEngine", "thrown", 1, 0x20000D2,
         "EXCEPTION ChartfixEngine: thrown (code 0x020000D2)"},
        {"TRACE", "ChartfixEngine", "step", 32, 0, "TRACE ChartfixEngine: step"},
        {"INFO", "XmlParser::Parse", "from a QString tag", 1, 0, "INFO XmlParser::Parse: from a QString tag"},
        {"LEVEL2", "main", "odd level", 2, 0, "LEVEL2 main: odd level"},
    };

    Logger::LogAllowed(QStringLiteral("NdsStewardManager::SetState"), QStringLiteral("New state: 3"), true,
                       Logger::ELogImportant, 0);
    Logger::LogAllowed(QStringLiteral("main"), QStringLiteral("no config"), true, Logger::ELogWarning, 0);
    Logger::LogAllowed(QStringLiteral("MainWindow::onStart"), QStringLiteral("Enter."), true,
                       Logger::ELogDetail, 0);
    Logger::LogAllowed(QStringLiteral("NdsMapManagementScreen::update"), QStringLiteral("bad number"), true,
                       Logger::LogValues(16), 0);
    Logger::LogInformation("Preferences::Preferences()", QStringLiteral("changing language"));
    Logger::LogWarning("ChartfixEngine", QStringLiteral("slow"));
    Logger::LogError(0x20000D2, "ChartfixEngine", QStringLiteral("failed"));
    Logger::LogException(0x20000D2, "ChartfixEngine", QStringLiteral("thrown"));
    Logger::LogTrace("ChartfixEngine", QStringLiteral("step"));
    Logger::LogInformation(QStringLiteral("XmlParser::Parse"), QStringLiteral("from a QString tag"));
    // Level 2 has no named kind here, so the expected one is built from the number: LEVEL2.
    Logger::LogAllowed(QStringLiteral("main"), QStringLiteral("odd level"), true, Logger::LogValues(2), 0);

    const auto entries = iCapture.entries();
    const QStringList lines = fileTexts();
    // Both sizes are asserted, not just expected, because the loop indexes the two lists by the
    // table's size.
    ASSERT_EQ(entries.size(), std::size(expected));
    ASSERT_EQ(lines.size(), static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(entries[i].kind.toStdString(), e.kind) << i;
        EXPECT_EQ(entries[i].tag.toStdString(), e.tag) << i;
        EXPECT_EQ(entries[i].text.toStdString(), e.text) << i;
        EXPECT_EQ(entries[i].level, e.level) << i;
        EXPECT_EQ(entries[i].code, e.code) << i;
        EXPECT_EQ(lines[static_cast<int>(i)].toStdString(), e.line) << i;
    }
}

TEST_F(LoggerTest, ALineThatIsNotAllowedIsNotWritten)
{
    Logger::LogAllowed(QStringLiteral("t"), QStringLiteral("hidden"), false, Logger::ELogImportant, 0);
    EXPECT_TRUE(iCapture.entries().empty());
    EXPECT_TRUE(fileTexts().isEmpty());
}

TEST_F(LoggerTest, TheLevelFiltersLinesOfLessImportance)
{
    Logger& logger = Logger::GetInstance();
    EXPECT_EQ(&logger, &Logger::GetInstance());
    EXPECT_EQ(logger.GetLevel(), 0);

    // The level works as an upper bound: with 4, the lines of level 1 and 4 pass while 8 and 32
    // are dropped. With 0 the trace of level 32 passes again, so 0 filters nothing here.
    logger.SetLevel(4);
    EXPECT_EQ(logger.GetLevel(), 4);
    Logger::LogAllowed(QStringLiteral("t"), QStringLiteral("support"), true, Logger::ELogImportant, 0);
    Logger::LogAllowed(QStringLiteral("t"), QStringLiteral("warning"), true, Logger::ELogWarning, 0);
    Logger::LogAllowed(QStringLiteral("t"), QStringLiteral("detail"), true, Logger::ELogDetail, 0);
    Logger::LogTrace("t", QStringLiteral("trace"));
    logger.SetLevel(0);
    Logger::LogTrace("t", QStringLiteral("trace again"));

    EXPECT_EQ(fileTexts(), (QStringList{"INFO t: support", "WARNING t: warning", "TRACE t: trace again"}));
    EXPECT_TRUE(iCapture.contains(QStringLiteral("t"), QStringLiteral("warning")));
    EXPECT_FALSE(iCapture.contains(QStringLiteral("t"), QStringLiteral("detail")));
}

TEST_F(LoggerTest, AccessKeysNeverReachTheFileOrTheCapture)
{
    const QString url = QStringLiteral("https://fm.example/package/metadata?id=CP-7&key=S3CR3T-KEY");
    Logger::LogInformation("MetadataDownloader::GetPackages()", QStringLiteral("GET ") + url);
    Logger::LogAllowed(QStringLiteral("MainWindow::onUpdate"), QStringLiteral("base ") + url, true,
                       Logger::ELogDetail, 0);

    // Takes the whole file rather than the stripped lines, so the key is looked for in the
    // prefixes too. A file that cannot be opened gives an empty text, which fails the count of 2
    // below.
    const QString log = QString::fromUtf8([this] {
        QFile file(iPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    EXPECT_FALSE(log.contains(QStringLiteral("S3CR3T")));
    EXPECT_EQ(log.count(QStringLiteral("?id=CP-7&key=***")), 2);
    for (const auto& entry : iCapture.entries())
        EXPECT_FALSE(entry.text.contains(QStringLiteral("S3CR3T")));
}

TEST_F(LoggerTest, AnUnwritableFileNeverFailsTheCaller)
{
    // A plain file stands where a folder would be needed, so no Logs folder can be made below it.
    const QString blocker = iDir.filePath(QStringLiteral("blocker"));
    QFile(blocker).open(QIODevice::WriteOnly);
    Logger::SetLoggerFileName(blocker + QStringLiteral("/Logs/Log.txt"), false);
    Logger::LogAllowed(QStringLiteral("t"), QStringLiteral("lost"), true, Logger::ELogImportant, 0);
    EXPECT_TRUE(iCapture.contains(QStringLiteral("t"), QStringLiteral("lost")));
}

TEST_F(LoggerTest, CapturesSeeOnlyLinesWhileTheyExist)
{
    Logger::LogInformation("t", QStringLiteral("before"));
    {
        LogCapture inner;
        Logger::LogInformation("t", QStringLiteral("during"));
        ASSERT_EQ(inner.entries().size(), 1u);
        EXPECT_EQ(inner.entries()[0].text, QStringLiteral("during"));
        // Empties this capture alone: iCapture still holds before, during and after, hence the 3
        // at the end.
        inner.clear();
        EXPECT_TRUE(inner.entries().empty());
    }
    Logger::LogInformation("t", QStringLiteral("after"));
    EXPECT_EQ(iCapture.entries().size(), 3u);
}

TEST(LoggerProcessTest, LinesBeforeTheFileNameAndAfterMainAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Logs/Log.txt"));
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    probe.start(QStringLiteral(LOGGER_PROBE), {path});
    // False when the program could not be started or has not ended within ten seconds. The exit
    // status is checked before the exit code because the code is only valid after a normal exit.
    ASSERT_TRUE(probe.waitForFinished(10000));
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0);

    QStringList texts;
    for (const QString& line : readLines(path))
        texts << withoutPrefix(line);
    EXPECT_EQ(texts,
              (QStringList{"INFO main: before the file name", "INFO main: after the file name, key=***",
                           "INFO Exit: after main returned, key=***"}));
}

} // namespace
