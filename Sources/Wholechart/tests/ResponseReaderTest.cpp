// The reader of the full-map service's answers: framing, interim answers and every bound, with
// the answer cut into pieces of several sizes (the cut never changes the outcome).
#include "web/ResponseReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using web::ResponseReader;

namespace {

std::string Head(const std::string& fields, int status = 200)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + fields + "\r\n";
}

std::string Fields(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-Field-" + std::to_string(i) + ": v\r\n";
    return text;
}

ResponseReader::Limits SmallLimits()
{
    ResponseReader::Limits limits;
    limits.headBytes = 4096;
    limits.headerFields = 100;
    limits.bodyBytes = 1000;
    return limits;
}

struct Case
{
    const char* name;
    std::string answer;
    bool connectionEnds;       // the connection closes after the answer
    std::optional<int> status; // nullopt: the answer is refused
    std::string body;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class Answers : public testing::TestWithParam<Case>
{};

// The outcome of reading the answer in pieces of the given size.
struct Outcome
{
    bool refused = false;
    bool complete = false;
    int status = 0;
    std::string body;
};

Outcome Read(const Case& c, std::size_t piece)
{
    ResponseReader reader(SmallLimits());
    Outcome outcome;
    try {
        for (std::size_t at = 0; at < c.answer.size() && !outcome.complete; at += piece)
            outcome.complete = reader.Add(c.answer.data() + at, std::min(piece, c.answer.size() - at));
        if (!outcome.complete && c.connectionEnds)
            outcome.complete = reader.End();
    } catch (const std::runtime_error&) {
        outcome.refused = true;
    }
    outcome.status = reader.Status();
    if (outcome.complete)
        outcome.body = reader.Body().toStdString();
    return outcome;
}

TEST_P(Answers, AreReadAlikeWhateverThePieces)
{
    const Case& c = GetParam();
    for (const std::size_t piece : {c.answer.size(), std::size_t(1), std::size_t(7), std::size_t(1000)}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const Outcome outcome = Read(c, piece);
        if (!c.status) {
            EXPECT_TRUE(outcome.refused);
            EXPECT_FALSE(outcome.complete);
            continue;
        }
        EXPECT_FALSE(outcome.refused);
        EXPECT_TRUE(outcome.complete);
        EXPECT_EQ(outcome.status, *c.status);
        EXPECT_EQ(outcome.body, c.body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Answers,
    testing::Values(
        Case{"length", Head("Content-Length: 5\r\n") + "hello", false, 200, "hello"},
        Case{"bytes_after_the_answer_are_not_read", Head("Content-Length: 2\r\n") + "okHTTP/1.1 500", false,
             200, "ok"},
        Case{"chunked", Head("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n",
             false, 200, "hello world"},
        Case{"until_the_connection_ends", Head("Content-Type: text/xml\r\n") + "<list/>", true, 200,
             "<list/>"},
        Case{"empty_body", Head("Content-Length: 0\r\n", 204), false, 204, ""},
        Case{"error_status_with_body", Head("Content-Length: 4\r\n", 404) + "gone", false, 404, "gone"},
        Case{"interim_answers_are_passed_over",
             Head("", 100) + Head("X-Hint: 1\r\n", 103) + Head("Content-Length: 2\r\n") + "ok", false, 200,
             "ok"},
        Case{"bare_line_feeds", "HTTP/1.1 200 X\nContent-Length: 2\n\nok", true, std::nullopt, ""},
        Case{"as_many_fields_as_allowed", Head(Fields(99) + "Content-Length: 2\r\n") + "ok", false, 200,
             "ok"},
        Case{"one_field_too_many", Head(Fields(100) + "Content-Length: 2\r\n") + "ok", false, std::nullopt,
             ""},
        Case{"head_too_large", Head("X-Big: " + std::string(5000, 'x') + "\r\nContent-Length: 2\r\n") + "ok",
             false, std::nullopt, ""},
        Case{"declared_body_too_large", Head("Content-Length: 1001\r\n") + std::string(1001, 'b'), false,
             std::nullopt, ""},
        Case{"chunked_body_too_large",
             Head("Transfer-Encoding: chunked\r\n") + "3e8\r\n" + std::string(1000, 'b') +
                 "\r\n1\r\nb\r\n0\r\n\r\n",
             false, std::nullopt, ""},
        Case{"unbounded_body_too_large", Head("") + std::string(1001, 'b'), true, std::nullopt, ""},
        Case{"not_http", "<html>hello</html>", true, std::nullopt, ""},
        Case{"status_not_a_number", "HTTP/1.1 2x0 X\r\n\r\n", true, std::nullopt, ""},
        Case{"bad_chunk_size", Head("Transfer-Encoding: chunked\r\n") + "zz\r\nhello\r\n0\r\n\r\n", false,
             std::nullopt, ""},
        Case{"length_and_chunked", Head("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n",
             true, std::nullopt, ""},
        Case{"switching_protocols", Head("Upgrade: x\r\n", 101), true, std::nullopt, ""},
        Case{"cut_short_in_the_head", "HTTP/1.1 200 X\r\nContent-Len", true, std::nullopt, ""},
        Case{"cut_short_in_the_body", Head("Content-Length: 5\r\n") + "hel", true, std::nullopt, ""},
        Case{"cut_short_in_a_chunk", Head("Transfer-Encoding: chunked\r\n") + "5\r\nhel", true, std::nullopt,
             ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A flood is refused once the bound is passed, not when the head ends (it may never end).
TEST(ResponseReader, RefusesAFloodAsSoonAsItPassesABound)
{
    for (const bool longField : {false, true}) {
        SCOPED_TRACE(longField ? "one endless field" : "endless fields");
        ResponseReader reader(SmallLimits());
        std::string piece = longField ? std::string(512, 'x') : Fields(10);
        std::size_t fed = 0;
        bool refused = false;
        reader.Add("HTTP/1.1 200 X\r\nX-A: ", 21);
        while (!refused && fed < 1000000) {
            try {
                reader.Add(piece.data(), piece.size());
            } catch (const std::runtime_error&) {
                refused = true;
            }
            fed += piece.size();
        }
        EXPECT_TRUE(refused);
        EXPECT_LE(fed, SmallLimits().headBytes + piece.size());
        EXPECT_EQ(reader.Status(), 0);
    }
}

} // namespace
