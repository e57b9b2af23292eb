/*
 * Feeds texts through LineReader and compares the lines it returns. One table covers line ends and
 * the places where a line meets the reader's chunk border; the other test covers the length limit
 * and its error.
 */
#include "formats/LineReader.h"

#include <Veltor/Nds/Update/Exception.h>

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Veltor::Nds::Update;

namespace {

// Collects lines until next returns false. The name "text" is what the reader's error message
// calls the input.
std::vector<std::string> linesOf(const std::string& text, std::size_t maxLength)
{
    std::istringstream in(text);
    LineReader reader(in, maxLength, "text");
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(LineReader, SplitsLikeGetline)
{
    const std::string chunk(65536, 'c'); // the reader's chunk size
    // Around the border, a line of 65535 bytes has its line feed as the chunk's last byte, while
    // one of 65536 pushes the feed into the next chunk.
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty text", "", {}},
        {"no line feed at the end", "a\nb", {"a", "b"}},
        {"empty lines", "\n\na\n\n", {"", "", "a", ""}},
        {"carriage returns stay", "a\r\nb\r\n", {"a\r", "b\r"}},
        {"a line one short of the chunk", chunk.substr(1) + "\nx", {chunk.substr(1), "x"}},
        {"a line of exactly one chunk", chunk + "\nx", {chunk, "x"}},
        {"a line over several chunks", chunk + chunk + "y\n", {chunk + chunk + "y"}},
    };
    // The limit of 1048576 is well above the longest line here, 131073 bytes, so it plays no part.
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text, 1 << 20), c.lines) << c.name;
}

TEST(LineReader, RefusesALineOverTheLimitByNumber)
{
    // The limit is inclusive: five bytes pass with a limit of five, and six are refused. Line
    // numbers in the message count from 1.
    EXPECT_EQ(linesOf("12345\n1234", 5), (std::vector<std::string>{"12345", "1234"}));
    TestSupport::expectThrow<Exception::SanityError>(
        [&] { linesOf("ok\n123456\n", 5); }, "Sanity check failed: Line 2 of text is longer than 5 bytes");
}
