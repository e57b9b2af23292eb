#include "format/KeyRedaction.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case
{
    const char* name;
    const char* input;
    const char* expected;
};

const Case kCases[] = {
    {"NoKey", "Fetching catalog of product 7", "Fetching catalog of product 7"},
    {"KeyFirstInQuery", "GET https://u.example/d?key=abc123&uri=a/b.nup",
     "GET https://u.example/d?key=***&uri=a/b.nup"},
    {"KeyLastInQuery", "https://u.example/d?uri=a/b&key=abc123", "https://u.example/d?uri=a/b&key=***"},
    {"KeyBeforeFragment", "https://u.example/d?key=abc#top", "https://u.example/d?key=***#top"},
    {"KeyBeforeBlank", "key=abc123 was refused", "key=*** was refused"},
    {"UpperCase", "KEY=abc123", "KEY=***"},
    {"NameEndingInKey", "apikey=abc&masheryKey=def&api_key=ghi", "apikey=***&masheryKey=***&api_key=***"},
    {"EveryOccurrence", "first key=one, then key=two", "first key=*** then key=***"},
    {"InQuotes", "url \"https://h/p?key=abc\" failed", "url \"https://h/p?key=***\" failed"},
    {"InAngleBrackets", "<https://h/p?key=abc>", "<https://h/p?key=***>"},
    {"PercentEncodedValue", "key=a%26b%3Dc&id=4", "key=***&id=4"},
    {"SemicolonDoesNotEndValue", "key=abc;def", "key=***"},
    {"EmptyValue", "key=&uri=x", "key=&uri=x"},
    {"AtEnd", "ends with key=", "ends with key="},
    {"NonAsciiValue", "key=schlüssel rest", "key=*** rest"},
};

// CTest shows the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class KeyRedactionTest : public testing::TestWithParam<Case>
{};

TEST_P(KeyRedactionTest, HidesKeyValues)
{
    const Case& c = GetParam();
    EXPECT_EQ(LoggerDetail::hideKeys(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeyRedactionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
