/*
 * Runs hideKeys over a table of texts, one test per row. Each row gives a name, an input and the
 * exact text expected back, so a row checks both that the secret is gone and that everything
 * around it is unchanged. A new form of key needs only a new row.
 */
#include "format/KeyRedaction.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case
{
    // Becomes part of the GoogleTest name, so it must be unique in the table and made of ASCII
    // letters and digits only.
    const char* name;
    const char* input;
    const char* expected;
};

// Rows that look alike take different paths. In "key=a%26b%3Dc&id=4" the '=' is plain, so "%26"
// belongs to the value and only '&' ends it; after "key%3D" the same "%26" is the end. "key=one,"
// loses its comma because a comma does not end a URL value, while a bare JSON number stops before
// it. "key=" without a value stays as it is, since the span is empty. In "keyboard: de" the name
// is followed by 'b' rather than a separator, so nothing is hidden.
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
    // The same keys in the other forms they travel in.
    {"PercentEncodedInAUrlParameter", "next=https%3A%2F%2Fh%2Fp%3Fid%3D4%26key%3Dabc%26x%3D1",
     "next=https%3A%2F%2Fh%2Fp%3Fid%3D4%26key%3D***%26x%3D1"},
    {"PercentEncodedLowerCase", "q=apikey%3dabc%23top", "q=apikey%3d***%23top"},
    {"JsonString", R"({"key": "abc", "id": 4})", R"({"key": "***", "id": 4})"},
    {"JsonStringWithEscapes", R"({"apiKey":"a\"b\\c","next":1})", R"({"apiKey":"***","next":1})"},
    {"JsonNumber", R"({"access_token": 12345, "n": 1})", R"({"access_token": ***, "n": 1})"},
    {"Header", "X-Api-Key: abc123", "X-Api-Key: ***"},
    {"HeaderWithoutBlank", "x-api-key:abc123\r\nAccept: */*", "x-api-key:***\r\nAccept: */*"},
    {"HeaderQuoted", "ApiKey: 'abc123'", "ApiKey: '***'"},
    {"AccessToken", "GET /p?access_token=abc.def&x=1", "GET /p?access_token=***&x=1"},
    {"AuthorizationBearer", "Authorization: Bearer abc.def-ghi", "Authorization: Bearer ***"},
    {"AuthorizationBasicThenNextLine", "Authorization: Basic dXNlcjpwYXNz\nAccept: */*",
     "Authorization: Basic ***\nAccept: */*"},
    {"AuthorizationWithoutScheme", "proxy-authorization:secret", "proxy-authorization:***"},
    {"AuthorizationInJson", R"({"Authorization": "Bearer abc"})", R"({"Authorization": "***"})"},
    {"WordsThatOnlyLookAlike", "Map id: CP-1, keyboard: de, token count: 3, keys: 2",
     "Map id: CP-1, keyboard: de, token count: 3, keys: 2"},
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
    // Both sides are compared as UTF-8, which lets the row with a non-ASCII value work from plain
    // literals.
    EXPECT_EQ(LoggerDetail::hideKeys(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeyRedactionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
