/*
 * Tests a parser that turns the text of a JSON settings document into values served by getters,
 * reports changed values to an observer and writes problems to a log. Most tests build the text
 * with a builder whose defaults form a valid document, alter or remove a key, and hand it to a
 * helper that parses it during construction. They then compare the return value, the getters, the
 * recorded observer calls and the log lines. Two tables of cases cover the version-dependent rules
 * and the accepted range of a space count. The last tests read from disk and call the getters from
 * one thread while another parses.
 */
#include "RecordingChartfixObserver.h"
#include "RecordingLogger.h"

#include "files/CGeneralFileParser.h"

#include "Files.h"
#include "GeneralJsonBuilder.h"
#include "TempDir.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

using NChartfix::CGeneralFileParser;
using TestSupport::GeneralJsonBuilder;

namespace {

// One parse with everything needed to judge it. Members are built in declaration order: the logger
// comes first so that it captures what the parse writes, and the observer precedes the parser,
// which is constructed with a reference to it. Reordering them would pass an observer that does
// not exist yet.
struct Parsed
{
    // The path is a dummy because ParseJson works on the text it is given and Parse, which opens
    // the file, is not called here.
    explicit Parsed(const std::string& aText) : parser("/unused/GENERAL.JSON", observer)
    {
        result = parser.ParseJson(aText.c_str());
    }

    ChartfixTest::ScopedRecordingLogger logger;
    ChartfixTest::RecordingChartfixObserver observer;
    CGeneralFileParser parser;
    bool result;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(GeneralFile, EveryKeyOfAHeadUnitsFile)
{
    Parsed parsed(GeneralJsonBuilder().text());
    EXPECT_TRUE(parsed.result) << parsed.logger->Dump();
    // The whole list is compared, so the order of the notifications is fixed as well as their
    // content. TakeCalls also empties the record, which lets the later checks see just what the
    // next parse added.
    EXPECT_EQ(parsed.observer.TakeCalls(),
              (Calls{"VersionChanged 3.3", "ZelkoApiVersionChanged 20161111 20170123",
                     "UniqueIdChanged HU-0001", "FreeMapSpaceChanged 8000000000",
                     "UsedMapSpaceChanged 2000000000", "TempMapSpaceChanged 500000000"}));
    const CGeneralFileParser& parser = parsed.parser;
    EXPECT_EQ(parser.GetVersion(), "3.3");
    EXPECT_EQ(parser.GetZelkoApiVersion(), 20170123);
    EXPECT_EQ(parser.GetUniqueId(), "HU-0001");
    EXPECT_EQ(parser.GetFreeMapSpace(), 8000000000);
    EXPECT_EQ(parser.GetUsedMapSpace(), 2000000000);
    EXPECT_EQ(parser.GetTempMapSpace(), 500000000);
    EXPECT_EQ(parser.GetSizePerRegion(7, 1, 2, 3, 1), 1000);
    EXPECT_EQ(parser.GetSizePerRegion(7, 1, 2, 3, 2), 2000);
    // An id that is not in the document reads as 0, whether the last level is missing, as here, or
    // the first, as on the next line.
    EXPECT_EQ(parser.GetSizePerRegion(7, 1, 2, 3, 3), 0);
    EXPECT_EQ(parser.GetSizePerRegion(8, 1, 2, 3, 1), 0);
    EXPECT_EQ(parser.GetSizesPerRegion().at(7).at(1).at(2).at(3).size(), 2u);
    EXPECT_EQ(parser.GetBytesPerSecond("incremental"), 1000000.0);
    EXPECT_EQ(parser.GetBytesPerSecond("partial"), 2000000.0);
    EXPECT_EQ(parser.GetOperationsPerSecond("incremental"), 1000.0);
    // A speed the document does not give is boost::none, which keeps it distinct from a speed of
    // 0.
    EXPECT_EQ(parser.GetOperationsPerSecond("partial"), boost::none);

    // The same file again: nothing changed, nothing reported.
    EXPECT_TRUE(parsed.parser.ParseJson(GeneralJsonBuilder().text().c_str()));
    EXPECT_TRUE(parsed.observer.TakeCalls().empty());

    // A changed date is reported with the updater's own version first.
    EXPECT_TRUE(
        parsed.parser.ParseJson(GeneralJsonBuilder().set("zelko_api_version", "20180405").text().c_str()));
    EXPECT_EQ(parsed.observer.TakeCalls(), (Calls{"ZelkoApiVersionChanged 20161111 20180405"}));
}

// Pins what the getters return before any parse. 20161111 is also the value that stays when a
// document's date is missing or refused, and construction alone must notify nobody.
TEST(GeneralFile, InitialValues)
{
    ChartfixTest::RecordingChartfixObserver observer;
    const CGeneralFileParser parser("/unused", observer);
    EXPECT_EQ(parser.GetVersion(), "0.0");
    EXPECT_EQ(parser.GetUniqueId(), "");
    EXPECT_EQ(parser.GetZelkoApiVersion(), 20161111);
    EXPECT_EQ(parser.GetFreeMapSpace(), 0);
    EXPECT_TRUE(parser.GetSizesPerRegion().empty());
    EXPECT_TRUE(observer.Calls().empty());
}

// One row of the version table: a version string and a date go in, and the row states whether the
// parse succeeds and what the getters return afterwards.
struct VersionGateCase
{
    // Becomes the suffix of the generated test's name, so it has to be unique within the table and
    // made of letters and digits only.
    const char* name;
    const char* version;
    const char* zelkoApiVersion; // raw JSON; nullptr: absent
    bool result;
    // The date expected after the parse: the document's own if it was taken, otherwise the initial
    // 20161111.
    int keptApiVersion;
    // True if speeds missing from the document read as 0.0, false if they read as boost::none.
    bool speedsDefaultToZero;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// parameter type. Without it a failing case would be printed as raw bytes.
void PrintTo(const VersionGateCase& aCase, std::ostream* aStream)
{
    *aStream << aCase.name;
}

class GeneralFileVersionGates : public testing::TestWithParam<VersionGateCase>
{};

TEST_P(GeneralFileVersionGates, DecideWhatMayBeMissing)
{
    const VersionGateCase& c = GetParam();
    GeneralJsonBuilder builder;
    // Both speed keys are removed in every case, so what the getters return for them depends on
    // the version alone.
    builder.setString("version", c.version).remove("bytes_per_second").remove("operations_per_second");
    // The date goes in through set, which takes raw JSON, so a row can supply a quoted string or a
    // fraction as well as an integer.
    if (c.zelkoApiVersion)
        builder.set("zelko_api_version", c.zelkoApiVersion);
    else
        builder.remove("zelko_api_version");
    Parsed parsed(builder.text());
    EXPECT_EQ(parsed.result, c.result) << parsed.logger->Dump();
    EXPECT_EQ(parsed.parser.GetZelkoApiVersion(), c.keptApiVersion);
    if (c.speedsDefaultToZero) {
        EXPECT_EQ(parsed.parser.GetBytesPerSecond("partial"), 0.0);
        EXPECT_EQ(parsed.parser.GetOperationsPerSecond("incremental"), 0.0);
    } else {
        EXPECT_EQ(parsed.parser.GetBytesPerSecond("partial"), boost::none);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneralFileVersionGates,
    testing::Values(VersionGateCase{"Version30WithoutApiDate", "3.0", nullptr, true, 20161111, true},
                    VersionGateCase{"Version31NeedsTheApiDate", "3.1", nullptr, false, 20161111, true},
                    VersionGateCase{"Version32DefaultsSpeeds", "3.2", "20170123", true, 20170123, true},
                    VersionGateCase{"Version33LeavesSpeedsOut", "3.3", "20170123", true, 20170123, false},
                    VersionGateCase{"Version4", "4.0", "20170123", true, 20170123, false},
                    VersionGateCase{"Month13IsRefused", "3.3", "20171301", false, 20161111, false},
                    VersionGateCase{"Month13BelowTheGate", "3.0", "20171301", true, 20161111, true},
                    VersionGateCase{"Day00IsAccepted", "3.3", "20170100", true, 20170100, false},
                    VersionGateCase{"DateAsString", "3.3", "\"20170123\"", false, 20161111, false},
                    VersionGateCase{"DateAsFraction", "3.3", "20170123.5", false, 20161111, false},
                    VersionGateCase{"DateAboveInt32", "3.3", "3000000000", false, 20161111, false},
                    VersionGateCase{"SingleNumberVersion", "3", nullptr, true, 20161111, true},
                    VersionGateCase{"NoNumberVersion", "abc", nullptr, true, 20161111, true},
                    VersionGateCase{"BlanksAndTrailingText", " 3. 3rc", "20170123", true, 20170123, false},
                    VersionGateCase{"HugeMajor", "99999999999.1", nullptr, true, 20161111, true}),
    [](const testing::TestParamInfo<VersionGateCase>& info) { return info.param.name; });

// A version without a minor number is logged as an error, yet the same input passes in the table
// above: the log level does not decide the result.
TEST(GeneralFile, MalformedVersionIsLogged)
{
    Parsed parsed(GeneralJsonBuilder().setString("version", "3").remove("zelko_api_version").text());
    EXPECT_TRUE(parsed.logger->Contains("E Version string has wrong format: 3"));
}

// One row of the space table: the raw JSON value, whether the parse accepts it, and the count read
// back afterwards.
struct MapSpaceCase
{
    const char* name;
    const char* raw; // nullptr: absent
    bool accepted;
    // Stays at the initial 0 when the value is refused.
    int64_t kept;
};

void PrintTo(const MapSpaceCase& aCase, std::ostream* aStream)
{
    *aStream << aCase.name;
}

class GeneralFileMapSpace : public testing::TestWithParam<MapSpaceCase>
{};

TEST_P(GeneralFileMapSpace, MustBeANonNegativeSigned64BitInteger)
{
    const MapSpaceCase& c = GetParam();
    GeneralJsonBuilder builder;
    if (c.raw)
        builder.set("available_map_space", c.raw);
    else
        builder.remove("available_map_space");
    Parsed parsed(builder.text());
    EXPECT_EQ(parsed.result, c.accepted);
    EXPECT_EQ(parsed.parser.GetFreeMapSpace(), c.kept);
    // Other keys of the document are reported too, so the test searches the calls for this one
    // instead of comparing the whole list.
    const Calls calls = parsed.observer.Calls();
    const bool noticed =
        std::find(calls.begin(), calls.end(), "FreeMapSpaceChanged " + std::to_string(c.kept)) != calls.end();
    // A notification needs a change from the initial 0. The row with the value 0 is therefore
    // accepted without one.
    EXPECT_EQ(noticed, c.accepted && c.kept != 0);
    if (!c.accepted) {
        // The message speaks of an uint64, but the accepted range ends at the largest signed
        // value. A missing key has its own message.
        EXPECT_TRUE(parsed.logger->Contains(c.raw
                                                ? "E Key available_map_space should be an uint64"
                                                : "E Document does not contain available_map_space member"));
    }
}

// The limit is tested on both sides: 9223372036854775807 is kept and one more is refused. 1e3
// equals 1000 but is refused as well, because the number must be written as a plain integer.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralFileMapSpace,
    testing::Values(MapSpaceCase{"Plain", "123", true, 123}, MapSpaceCase{"Zero", "0", true, 0},
                    MapSpaceCase{"LargestSigned", "9223372036854775807", true, INT64_MAX},
                    // Kept as signed 64 bits: a larger count would turn negative.
                    MapSpaceCase{"AboveSigned", "9223372036854775808", false, 0},
                    MapSpaceCase{"LargestUnsigned", "18446744073709551615", false, 0},
                    MapSpaceCase{"Negative", "-1", false, 0}, MapSpaceCase{"Fraction", "1.5", false, 0},
                    MapSpaceCase{"Exponent", "1e3", false, 0}, MapSpaceCase{"String", "\"100\"", false, 0},
                    MapSpaceCase{"Absent", nullptr, false, 0}),
    [](const testing::TestParamInfo<MapSpaceCase>& info) { return info.param.name; });

// A missing temp_map_space is only a warning in the log and reads as 0, but it still makes the
// parse fail. Missing speeds are logged as information and do not, given the builder's version
// 3.3.
TEST(GeneralFile, MissingTempSpaceFailsMissingSpeedsDoNot)
{
    Parsed noTemp(GeneralJsonBuilder().remove("temp_map_space").text());
    EXPECT_FALSE(noTemp.result);
    EXPECT_EQ(noTemp.parser.GetTempMapSpace(), 0);
    EXPECT_TRUE(noTemp.logger->Contains("W Document does not contain temp_map_space member, will be 0"));

    Parsed noSpeeds(GeneralJsonBuilder().remove("bytes_per_second").remove("operations_per_second").text());
    EXPECT_TRUE(noSpeeds.result) << noSpeeds.logger->Dump();
    EXPECT_TRUE(noSpeeds.logger->Contains("I Document does not contain bytes_per_second member"));
    EXPECT_TRUE(noSpeeds.logger->Contains("I Document does not contain operations_per_second member"));
}

TEST(GeneralFile, WrongTypes)
{
    struct Case
    {
        const char* key;
        const char* raw;
        const char* line;
    };
    // Each row replaces one key of a valid document with raw JSON of the wrong type or range, so
    // the failure can only come from that key. The bytes_per_second row with an array fails too,
    // although its line is logged at information level.
    const Case cases[] = {
        {"version", "3.3", "E Key version should be a string"},
        {"unique_id", "7", "E Key unique_id should be a string"},
        {"used_map_space", "true", "E Key used_map_space should be an uint64"},
        {"temp_map_space", "-5", "E Key temp_map_space should be an uint64, will be 0"},
        {"size_per_region", "[]", "E Key size_per_region should be an object"},
        {"bytes_per_second", "[1]", "I Key bytes_per_second should be an object"},
        {"operations_per_second", "{\"incremental\": \"fast\"}",
         "E Operations per second value is not a number"},
        {"bytes_per_second", "{\"incremental\": 5, \"partial\": -1}",
         "E Bytes per second value invalid/overflow"},
    };
    for (const Case& c : cases) {
        Parsed parsed(GeneralJsonBuilder().set(c.key, c.raw).text());
        EXPECT_FALSE(parsed.result) << c.key << " " << c.raw;
        EXPECT_TRUE(parsed.logger->Contains(c.line)) << parsed.logger->Dump();
    }
    // A version of the wrong type falls back to "0.0"; the speeds taken before a bad one stay.
    Parsed version(GeneralJsonBuilder().set("version", "3.3").text());
    EXPECT_EQ(version.parser.GetVersion(), "0.0");
    Parsed speeds(
        GeneralJsonBuilder().set("bytes_per_second", "{\"incremental\": 5, \"partial\": -1}").text());
    EXPECT_EQ(speeds.parser.GetBytesPerSecond("incremental"), 5.0);
    EXPECT_EQ(speeds.parser.GetBytesPerSecond("partial"), boost::none);
}

// Entries that cannot be used are left out one by one and the parse still succeeds. The ids nest
// four deep above the innermost pairs of region and size.
TEST(GeneralFile, RegionSizesSkipWhatIsNotAnId)
{
    Parsed parsed(GeneralJsonBuilder()
                      .set("size_per_region", R"({"7": {"x": {}, "1": {"2": {"3": {
                          "1": 1000, "2": 2147483648, "3": -4, "4": 1.5, "+5": 5, "6": 6, "6": 7, " 8": 8,
                          "2147483648": 9}, "4": 12}}}})")
                      .text());
    EXPECT_TRUE(parsed.result) << parsed.logger->Dump();
    EXPECT_TRUE(parsed.logger->Contains("E supplierIdStr not an integer"));
    // The two are " 8", refused for its leading blank, and "2147483648", one above the largest
    // int. "+5" is accepted and read as 5.
    EXPECT_EQ(parsed.logger->Count("E regionIdStr not an integer"), 2);
    const CGeneralFileParser& p = parsed.parser;
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 1), 1000);
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 2), 0) << "above the signed 32-bit range";
    // Only the range of a size is checked, not its sign, so a negative one is kept.
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 3), -4);
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 4), 0);
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 5), 5);
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 3, 6), 6) << "the first of two members wins";
    // Id 4 holds the number 12 where an object is expected. It is skipped and reads as 0, like an
    // id that is not there.
    EXPECT_EQ(p.GetSizePerRegion(7, 1, 2, 4, 1), 0);
}

// The rule covers the version too: if the second one, 2.0, won, the date and speed rules for old
// versions would apply.
TEST(GeneralFile, DuplicateKeysTakeTheFirst)
{
    Parsed parsed(
        "{\"version\": \"3.3\", \"version\": \"2.0\", \"zelko_api_version\": 20170123, "
        "\"unique_id\": \"A\", \"unique_id\": \"B\", \"available_map_space\": 1, \"used_map_space\": 2, "
        "\"temp_map_space\": 3, \"size_per_region\": {}}");
    EXPECT_TRUE(parsed.result) << parsed.logger->Dump();
    EXPECT_EQ(parsed.parser.GetVersion(), "3.3");
    EXPECT_EQ(parsed.parser.GetUniqueId(), "A");
}

TEST(GeneralFile, BrokenDocumentsChangeNothing)
{
    Parsed parsed(GeneralJsonBuilder().text());
    ASSERT_TRUE(parsed.result);
    // Drops the calls of the successful first parse, so that the final check sees only what the
    // broken documents caused.
    parsed.observer.TakeCalls();
    struct Case
    {
        std::string text;
        const char* line;
    };
    // The rows are, in order, content after the root object, a root that is an array, a trailing
    // comma, a comment, and no text at all.
    const Case cases[] = {
        {GeneralJsonBuilder().text() + " {}", "E JSON parse error: 2 ("},
        {"[1, 2]", "E Document root is not an object"},
        {"{\"version\": \"3.3\",}", "E JSON parse error: "},
        {"{\"version\": /* no comments */ \"3.3\"}", "E JSON parse error: "},
        {"", "E JSON parse error: 1 (0)"},
    };
    for (const Case& c : cases) {
        // Two rows expect the same line, so without clearing, the message of one could satisfy the
        // check of the next.
        parsed.logger->Clear();
        EXPECT_FALSE(parsed.parser.ParseJson(c.text.c_str()));
        EXPECT_TRUE(parsed.logger->Contains(c.line)) << parsed.logger->Dump();
        // The values of the first, valid document must survive each failed parse.
        EXPECT_EQ(parsed.parser.GetUniqueId(), "HU-0001");
        EXPECT_EQ(parsed.parser.GetSizePerRegion(7, 1, 2, 3, 1), 1000);
    }
    EXPECT_TRUE(parsed.observer.Calls().empty());
}

// A recursive parser would run out of stack long before the end of this file.
TEST(GeneralFile, DeepNestingIsParsedWithoutRecursion)
{
    // The million nested arrays sit under a key the parser has no use for, which must neither
    // exhaust the stack nor fail the parse.
    const int depth = 1000000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    Parsed parsed(GeneralJsonBuilder().set("extra", deep).text());
    EXPECT_TRUE(parsed.result) << parsed.logger->Dump();

    // Builds {"1":{"1": and so on, 200000 objects deep with the number 1 in the middle. This time
    // the nesting is under a key whose content the parser does walk through.
    const std::string deepObjects = [] {
        std::string text;
        for (int i = 0; i < 200000; ++i)
            text += "{\"1\":";
        return text + "1" + std::string(200000, '}');
    }();
    Parsed sizes(GeneralJsonBuilder().set("size_per_region", deepObjects).text());
    EXPECT_TRUE(sizes.result);
    // The first four levels are taken as ids. The fifth "1" should hold a size but holds another
    // object, so it is skipped and the innermost map exists but is empty. A missing level would
    // make at() throw.
    EXPECT_TRUE(sizes.parser.GetSizesPerRegion().at(1).at(1).at(1).at(1).empty());
}

// One parser goes through all the states of the file in turn, which shows that a failed Parse does
// not prevent a later one from succeeding.
TEST(GeneralFile, ReadingTheFile)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("GENERAL.JSON");
    ChartfixTest::ScopedRecordingLogger logger;
    ChartfixTest::RecordingChartfixObserver observer;
    CGeneralFileParser parser(path, observer);

    EXPECT_FALSE(parser.Parse());
    EXPECT_TRUE(logger->Contains("E Could not open " + path));

    TestSupport::writeFile(path, "");
    EXPECT_FALSE(parser.Parse());
    EXPECT_TRUE(logger->Contains("I General file is empty"));

    // 16777217 blanks, one byte more than 16 MiB. Blanks alone would fail as JSON too, so the log
    // line is what proves that the size was the reason.
    TestSupport::writeFile(path, std::string(16 * 1024 * 1024 + 1, ' '));
    EXPECT_FALSE(parser.Parse());
    EXPECT_TRUE(logger->Contains("E General file is too large: " + path));

    GeneralJsonBuilder().write(path);
    EXPECT_TRUE(parser.Parse());
    EXPECT_TRUE(logger->Contains("I CGeneralFileParser::Parse"));
    EXPECT_EQ(parser.GetUniqueId(), "HU-0001");

    // Text after a NUL byte is not part of the document.
    TestSupport::writeFile(path, GeneralJsonBuilder().setString("unique_id", "HU-0002").text() +
                                     std::string(1, '\0') + "junk");
    EXPECT_TRUE(parser.Parse());
    // The new id proves that the document before the NUL was read, not that the values of the
    // previous parse were kept.
    EXPECT_EQ(parser.GetUniqueId(), "HU-0002");
}

// The GUI thread reads while the execution thread parses the file again.
TEST(GeneralFile, GettersRaceWithParsing)
{
    ChartfixTest::RecordingChartfixObserver observer;
    CGeneralFileParser parser("/unused", observer);
    const std::string first = GeneralJsonBuilder().text();
    // Differs from the first text in the id and in the region sizes, so each parse in the loop
    // changes both a string and the nested map while the reader uses them.
    const std::string second =
        GeneralJsonBuilder().setString("unique_id", "HU-0002").regionSize(7, 1, 2, 3, 9, 9).text();
    // Shared by both threads. A plain bool would itself be a data race.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            const std::string id = parser.GetUniqueId();
            // Empty is allowed because the reader may run before the first parse has finished.
            // Anything else but the two ids would be a half-written string.
            EXPECT_TRUE(id.empty() || id == "HU-0001" || id == "HU-0002");
            parser.GetSizesPerRegion();
            parser.GetBytesPerSecond("partial");
        }
    });
    // Even rounds parse the second text and odd rounds the first, beginning with the second.
    // EXPECT is used because an ASSERT would return before the join, and destroying a thread that
    // is still joinable ends the program.
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(parser.ParseJson((i % 2 ? first : second).c_str()));
    stop = true;
    // The reader holds references to the parser and the flag, so it must finish before they are
    // destroyed.
    reader.join();
}
