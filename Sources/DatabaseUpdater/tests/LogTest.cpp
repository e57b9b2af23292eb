/*
 * Checks which log lines reach the current printer, in what form, and what happens once that
 * printer is gone. A RecordingPrinter makes itself current when constructed, so declaring one is
 * all the setup a test needs.
 */
#include <Veltor/Nds/Update/Log.h>

#include "RecordingPrinter.h"
#include "api/LogFormat.h"

#include <gtest/gtest.h>

using namespace Veltor::Nds::Update;
using TestSupport::RecordingPrinter;

TEST(Log, LevelsFilterLines)
{
    const struct
    {
        Log::Level level;
        std::vector<std::string> expected;
    } cases[] = {
        {Log::LevelNone, {}},
        {Log::LevelWarning, {"E e", "W w"}},
        {Log::LevelDebug, {"E e", "W w", "I i", "D d"}},
    };
    // Each level gets a new printer, so no lines carry over from the case before.
    for (const auto& c : cases) {
        RecordingPrinter printer(c.level);
        Log::error() << "e";
        Log::warning() << "w";
        Log::info() << "i";
        Log::debug() << "d";
        EXPECT_EQ(printer.lines(), c.expected) << c.level;
    }
}

TEST(Log, LinesAreDeliveredWholeWithProductsFormatted)
{
    RecordingPrinter printer;
    // The insertions gather in a temporary and arrive as one line when the statement ends.
    Log::info() << "Started updating " << UpdateRegion(Product(1, 2, 3), 7) << " from version " << 10;
    Log::debug(); // no insertions: still one (empty) line
    EXPECT_EQ(printer.lines(),
              (std::vector<std::string>{"I Started updating S:1 B:2 P:3 UR:7 from version 10", "D "}));
}

TEST(Log, DestroyedPrinterFallsBackToStandardError)
{
    RecordingPrinter current;
    {
        // Takes over from 'current' on construction, and loses its place again before it is
        // destroyed.
        RecordingPrinter other;
        current.onInfo("marker"); // keeps 'current' non-empty
        Log::setPrinter(current); // 'other' is no longer the current printer
    }
    // The end of 'other' must not unset a printer that has since replaced it.
    Log::error() << "still here";
    EXPECT_TRUE(current.contains("E still here"));

    auto temporary = std::make_unique<RecordingPrinter>();
    // This one is destroyed while still current, so the next line goes to standard error with its
    // own prefix.
    temporary.reset();
    ::testing::internal::CaptureStderr();
    Log::error() << "to stderr";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ERR] to stderr\n");
}
