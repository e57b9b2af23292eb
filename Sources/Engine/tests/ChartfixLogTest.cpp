/*
 * Runs log lines through formatting, a level function and the registered logger, then compares
 * what a RecordingLogger stored. The registered logger is state shared between tests and threads,
 * so a test that registers one by hand also clears it before it ends. Lines are tagged with one
 * letter for their level.
 */
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using ChartfixTest::RecordingLogger;
using ChartfixTest::ScopedRecordingLogger;

TEST(ChartfixLog, FormatsPrintfStyleAndCutsAt1023Characters)
{
    EXPECT_EQ(ChartfixLog::CreateLogMsg("CJobHistory::OnAdded %d %s", 7, "x"), "CJobHistory::OnAdded 7 x");
    // A text of 2000 characters is cut to 1023, while one of exactly 1023 passes whole, which pins
    // the limit from both sides.
    const std::string long2000(2000, 'a');
    EXPECT_EQ(ChartfixLog::CreateLogMsg("%s", long2000.c_str()), std::string(1023, 'a'));
    EXPECT_EQ(ChartfixLog::CreateLogMsg("%s", std::string(1023, 'b').c_str()), std::string(1023, 'b'));
}

TEST(ChartfixLog, EachLevelReachesItsOperation)
{
    ScopedRecordingLogger logger;
    ChartfixLog::LogInfo("one");
    ChartfixLog::LogError("two");
    ChartfixLog::LogWarning("three");
    ChartfixLog::LogTrace("four");
    EXPECT_EQ(logger->Lines(), (std::vector<std::string>{"I one", "E two", "W three", "T four"}));
}

TEST(ChartfixLog, EmptyLineIsStillPassedOn)
{
    ScopedRecordingLogger logger;
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s", ""));
    EXPECT_EQ(logger->Lines(), (std::vector<std::string>{"I "}));
}

TEST(ChartfixLog, LinesWithoutALoggerAreDropped)
{
    // Clearing first makes the start independent of what an earlier test left registered.
    ChartfixLog::CleanLogger();
    ChartfixLog::LogInfo("dropped");
    const auto logger = boost::make_shared<RecordingLogger>();
    ChartfixLog::RegisterLogger(logger);
    ChartfixLog::LogInfo("kept");
    ChartfixLog::CleanLogger();
    // The second call checks that clearing is harmless when nothing is registered.
    ChartfixLog::CleanLogger();
    ChartfixLog::LogError("dropped too");
    EXPECT_EQ(logger->Lines(), (std::vector<std::string>{"I kept"}));
}

// Registration may change while other threads log; every line goes to a logger that is alive.
TEST(ChartfixLog, RegisteringWhileOtherThreadsLog)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&stop] {
            while (!stop)
                ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("line %d", 1));
        });
    }
    std::vector<boost::shared_ptr<RecordingLogger>> loggers;
    for (int i = 0; i < 200; ++i) {
        loggers.push_back(boost::make_shared<RecordingLogger>());
        ChartfixLog::RegisterLogger(loggers.back());
        // Clears after i = 0, 3, 6 and so on, so the writers meet a missing logger as well as a
        // replaced one.
        if (i % 3 == 0)
            ChartfixLog::CleanLogger();
    }
    // The writers must be joined before the checks, since a running one could still hold a
    // reference or add a line.
    stop = true;
    for (auto& writer : writers)
        writer.join();
    ChartfixLog::CleanLogger();
    for (const auto& logger : loggers) {
        // The one reference left is the vector's own.
        EXPECT_EQ(logger.use_count(), 1);
        for (const auto& line : logger->Lines())
            EXPECT_EQ(line, "I line 1");
    }
}
