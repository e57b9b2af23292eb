/*
 * Checks formatLine against complete expected lines, and the level labels against a small table.
 * The time, the time zone and the thread id are fixed, so each expected line can be written out in
 * full.
 */
#include "format/LineFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using LoggerDetail::formatLine;
using LoggerDetail::LogRecord;

namespace {

class LineFormatTest : public testing::Test
{
protected:
    // formatLine writes local time, so the zone has to be set before a test formats anything;
    // otherwise the expected hour would depend on the machine.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    // 2024-05-01 12:34:56.789 UTC
    static std::chrono::system_clock::time_point time()
    {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1714566896789LL));
    }

    static std::string format(const LogRecord& record)
    {
        return formatLine(record, time(), 4711).toStdString();
    }
};

TEST_F(LineFormatTest, TimeThreadKindTagAndText)
{
    EXPECT_EQ(format({"DETAIL", "MainWindow::onStart", "Enter.", 8, 0}),
              "2024-05-01 12:34:56.789 [4711] DETAIL MainWindow::onStart: Enter.\n");
}

TEST_F(LineFormatTest, CodeInHexadecimal)
{
    // The code has seven hexadecimal digits, so this also covers the padding to eight.
    EXPECT_EQ(format({"ERROR", "ChartfixEngine", "failed", 1, 0x20000D2}),
              "2024-05-01 12:34:56.789 [4711] ERROR ChartfixEngine: failed (code 0x020000D2)\n");
}

TEST_F(LineFormatTest, LineBreaksStayOnOneLine)
{
    // The text's own last line break is escaped too; the only real one is the one that ends the
    // line.
    EXPECT_EQ(format({"INFO", "Tag\nX", "first\r\nsecond\n", 1, 0}),
              "2024-05-01 12:34:56.789 [4711] INFO Tag\\nX: first\\r\\nsecond\\n\n");
}

TEST_F(LineFormatTest, TextInUtf8)
{
    EXPECT_EQ(format({"INFO", "Preferences::Save()", QString::fromUtf8("Sprache: Dänisch → ✓"), 1, 0}),
              "2024-05-01 12:34:56.789 [4711] INFO Preferences::Save(): Sprache: Dänisch → ✓\n");
}

TEST_F(LineFormatTest, KindsOfLevels)
{
    struct Case
    {
        std::uint32_t level;
        const char* label;
    };
    // Levels 2, 0 and 64 have no name of their own and fall through to LEVEL plus the number.
    const Case cases[] = {{1, "INFO"},   {4, "WARNING"}, {8, "DETAIL"}, {16, "DEBUG"},
                          {32, "TRACE"}, {2, "LEVEL2"},  {0, "LEVEL0"}, {64, "LEVEL64"}};
    for (const Case& c : cases) {
        // The level is needed twice: kindOfLevel picks the label from it, and kindLabel reads it
        // from the record to add the number.
        const LogRecord record{LoggerDetail::kindOfLevel(c.level), "t", "x", c.level, 0};
        EXPECT_EQ(LoggerDetail::kindLabel(record).toStdString(), c.label) << "level " << c.level;
    }
}

} // namespace
