/*
 * These tests drive NdsFileTreeJsonFilesParser through the life of ACTIONS.JSON: packages become
 * text with CreateActionsJson, the text goes to a folder with SaveActionsJson, comes back with
 * LoadActionsJson and is turned into packages again by ParseActionsJson. The text nests its ids as
 * group, supplier, baseline, product and region, with the action object innermost. An empty string
 * stands for "no actions" on the way out and for "nothing readable" on the way in. The later tests
 * make saves fail or overlap with loads, and expect the folder to hold one whole file throughout.
 */
#include "ChildProcess.h"
#include "FaultyFileOps.h"
#include "FolderListing.h"
#include "RecordingLogger.h"

#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include "ActionsJsonBuilder.h"
#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace NChartfix;
using ChartfixTest::ScopedRecordingLogger;
using TestSupport::ActionsJsonBuilder;

namespace {

// Takes the ids in the order the JSON nests them, which is not the constructor's order: Package(1,
// 2, 3, 4, 5) passes group 1, product 4, region 5, baseline 3, supplier 2. The remaining values
// are fixed, and RoundTrip relies on them being lost in the file.
TInstalledPackage Package(int32_t aGroup, int32_t aSupplier, int32_t aBaseline, int32_t aProduct,
                          int32_t aRegion, TUpdateAction aAction = TUpdateAction())
{
    return TInstalledPackage("name", aGroup, aProduct, aRegion, aBaseline, aSupplier, 4, "V4", "2016-07", 0,
                             {}, 99, aAction);
}

// The defaults suit operations such as DELETE, for which neither a type nor the force flag is
// written.
TUpdateAction Action(TUpdateOperation aOperation, TUpdateType aType = ETypeUndefined,
                     bool aForcePartial = false)
{
    return TUpdateAction{aOperation, aType, aForcePartial};
}

// "group/supplier/baseline/product/region operation type force" for comparisons.
std::vector<std::string> Summary(const std::vector<TInstalledPackage>& aPackages)
{
    // Operation and type appear as their enum numbers. By RoundTrip, 1 is AUTO-UPDATE, 2 UPDATE
    // and 3 DELETE, while type 1 is INCREMENTAL and 2 PARTIAL; 0 is undefined for both. So
    // "7/1/2/4/1 1 2 1" is a forced partial auto-update of region 1 in product 4.
    std::vector<std::string> lines;
    for (const auto& p : aPackages) {
        lines.push_back(std::to_string(p.productGroupId) + "/" + std::to_string(p.supplierId) + "/" +
                        std::to_string(p.baselineId) + "/" + std::to_string(p.productId) + "/" +
                        std::to_string(p.regionId) + " " + std::to_string(p.updateAction.operation) + " " +
                        std::to_string(p.updateAction.type) + " " +
                        (p.updateAction.forcePartial ? "1" : "0"));
    }
    return lines;
}

} // namespace

// Type and force flag are written for the two update operations only; DELETE drops them even when
// the package sets them.
TEST(ActionsJson, ActionObjects)
{
    ScopedRecordingLogger logger;
    NdsFileTreeJsonFilesParser parser;
    struct Case
    {
        TUpdateAction action;
        const char* object;
    };
    // The last two cases hold numbers with no name in the parser's maps. An unknown operation
    // becomes "UNDEFINED" and loses its type, whereas an unknown type leaves the operation intact
    // and is itself written as "UNDEFINED".
    const Case cases[] = {
        {Action(EOperationUpdate, ETypeIncremental),
         R"({"operation":"UPDATE","type":"INCREMENTAL","force_partial":false})"},
        {Action(EOperationAutoUpdate, ETypePartial, true),
         R"({"operation":"AUTO-UPDATE","type":"PARTIAL","force_partial":true})"},
        {Action(EOperationDelete, ETypePartial, true), R"({"operation":"DELETE"})"},
        {Action(EOperationUndefined), R"({"operation":"UNDEFINED"})"},
        {Action(static_cast<TUpdateOperation>(7), ETypePartial), R"({"operation":"UNDEFINED"})"},
        {Action(EOperationUpdate, static_cast<TUpdateType>(9)),
         R"({"operation":"UPDATE","type":"UNDEFINED","force_partial":false})"},
    };
    for (const Case& c : cases) {
        // The six closing braces end product, baseline, supplier, group, "actions" and the
        // document; the action object brings its own.
        EXPECT_EQ(parser.CreateActionsJson({Package(1, 2, 3, 4, 5, c.action)}),
                  std::string(R"({"version":"3.3","actions":{"1":{"2":{"3":{"4":{"5":)") + c.object +
                      "}}}}}}");
    }
    EXPECT_TRUE(logger->Contains("E Incorrect operation: 7, invalid map<K, T> key"));
    EXPECT_TRUE(logger->Contains("E Incorrect type: 9, invalid map<K, T> key"));
    // No packages give an empty string rather than a document with empty "actions".
    // SaveActionsJson takes that string as the order to remove the file, so the two must stay in
    // step.
    EXPECT_EQ(parser.CreateActionsJson({}), "");
}

TEST(ActionsJson, GroupingAndOrder)
{
    NdsFileTreeJsonFilesParser parser;
    const TUpdateAction del = Action(EOperationDelete);
    // Written C, A, B: the last package first, then the others from the front.
    const std::string text = parser.CreateActionsJson(
        {Package(1, 2, 3, 4, 10, del), Package(1, 2, 3, 5, 20, del), Package(1, 2, 3, 4, 11, del)});
    // Region 11 comes first and opens product 4, region 10 then joins that same object, and region
    // 20 opens product 5. A product therefore stands where its first written package put it, and
    // appears once.
    EXPECT_EQ(text, R"({"version":"3.3","actions":{"1":{"2":{"3":{"4":{"11":{"operation":"DELETE"},)"
                    R"("10":{"operation":"DELETE"}},"5":{"20":{"operation":"DELETE"}}}}}}})");

    // Ids in plain decimal, negative ones with their sign.
    EXPECT_EQ(
        parser.CreateActionsJson({Package(-1, 0, 2147483647, -2147483647 - 1, 0, del)}),
        R"({"version":"3.3","actions":{"-1":{"0":{"2147483647":{"-2147483648":{"0":{"operation":"DELETE"}}}}}}})");
}

// An independent reader (Python's json module) sees compact JSON with the members in order.
TEST(ActionsJson, SavedFileIsCompactJsonInKeyOrder)
{
    TestSupport::TempDir folder;
    NdsFileTreeJsonFilesParser parser;
    // Products 4 and 5 alternate here, so the writer has to return to a product it has already
    // opened.
    const std::vector<TInstalledPackage> packages = {
        Package(1, 2, 3, 4, 10, Action(EOperationUpdate, ETypePartial, true)),
        Package(1, 2, 3, 5, 20, Action(EOperationDelete)),
        Package(1, 2, 3, 4, 11, Action(EOperationAutoUpdate, ETypeIncremental)),
        Package(1, 2, 3, 5, 21, Action(EOperationUndefined)),
    };
    ASSERT_TRUE(parser.SaveActionsJson(folder.path(), parser.CreateActionsJson(packages)));
    // The hook keeps each object as a list of pairs, so the order of members stays visible and a
    // repeated key would show up twice. walk collects ids on the way down; once it holds four, the
    // key at hand is the region and its value the action's members.
    const std::string script = R"(
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
assert not any(c.isspace() for c in text), "whitespace in " + text
doc = json.loads(text, object_pairs_hook=lambda pairs: pairs)
assert [k for k, _ in doc] == ["version", "actions"], doc
assert doc[0][1] == "3.3"
rows = []
def walk(node, ids):
    for key, value in node:
        if len(ids) == 4:
            rows.append("/".join(ids + [key]) + " " + ",".join(k for k, _ in value))
        else:
            walk(value, ids + [key])
walk(doc[1][1], [])
print("\n".join(rows))
)";
    std::string output;
    ASSERT_EQ(TestSupport::run("python3 -c " + TestSupport::shellQuote(script) + " " +
                                   TestSupport::shellQuote(folder.file("ACTIONS.JSON")),
                               &output),
              0)
        << output;
    // Writing order is 21, 10, 20, 11: the last package, then the rest from the front. Region 21
    // opens product 5 and 10 opens product 4, then 20 and 11 each join their product, which gives
    // 5/21, 5/20, 4/10, 4/11.
    EXPECT_EQ(output, "1/2/3/5/21 operation\n"
                      "1/2/3/5/20 operation\n"
                      "1/2/3/4/10 operation,type,force_partial\n"
                      "1/2/3/4/11 operation,type,force_partial\n");
}

// Only ids and actions survive the trip through the file. Everything else in a parsed package is a
// fixed filler, so callers cannot take names, versions or sizes from it.
TEST(ActionsJson, RoundTrip)
{
    TestSupport::TempDir folder;
    NdsFileTreeJsonFilesParser parser;
    const std::vector<TInstalledPackage> packages = {
        Package(7, 1, 2, 3, 1, Action(EOperationUpdate, ETypeIncremental)),
        Package(7, 1, 2, 3, 2, Action(EOperationDelete)),
        Package(7, 1, 2, 4, 1, Action(EOperationAutoUpdate, ETypePartial, true)),
        Package(7, 1, 2, 4, 0, Action(EOperationUpdate, ETypePartial)),
    };
    ASSERT_TRUE(parser.SaveActionsJson(folder.path(), parser.CreateActionsJson(packages)));
    const auto read = parser.ParseActionsJson(parser.LoadActionsJson(folder.path()));
    // Document order: the last package's product first.
    EXPECT_EQ(Summary(read), (std::vector<std::string>{"7/1/2/4/0 2 2 0", "7/1/2/4/1 1 2 1",
                                                       "7/1/2/3/1 2 1 0", "7/1/2/3/2 3 0 0"}));
    // Region 0 stands for the whole product, which is why isAllRegions can be derived from the id
    // although the file has no such member.
    for (const auto& p : read) {
        EXPECT_EQ(p.name, "DUMMY NAME");
        EXPECT_EQ(p.versionName, "DUMMY VERSION NAME");
        EXPECT_EQ(p.mapDataReleaseDate, "DUMMY RELEASE DATE");
        EXPECT_EQ(p.versionId, -1);
        EXPECT_EQ(p.sizeInBytes, 0);
        EXPECT_EQ(p.isAllRegions, p.regionId == 0);
        EXPECT_TRUE(p.updatePackages.empty());
    }
    // Exactly one match per original shows that no package was lost or doubled. The match works
    // although the version ids differ, 4 before and -1 after, because HaveAllSameIds looks at the
    // five ids alone.
    for (const auto& original : packages) {
        const auto same = std::count_if(read.begin(), read.end(), [&](const TInstalledPackage& p) {
            return NdsFileTreeJsonFilesParser::HaveAllSameIds(p, original);
        });
        EXPECT_EQ(same, 1);
    }
}

// Only the text before the first dot counts, and it is compared as text with "3".
TEST(ActionsJson, Versions)
{
    struct Case
    {
        std::string rawVersion;
        bool accepted;
        std::string line;
    };
    // rawVersion is raw JSON, quotes included, so that a bare number can be tried too. "3.x.y"
    // passes because nothing after the first dot is looked at, while "03.3" fails because "03" is
    // a different text from "3". The log line names the expected part first and the found one
    // second.
    const Case cases[] = {
        {"\"3.3\"", true, ""},
        {"\"3.9\"", true, ""},
        {"\"3.0\"", true, ""},
        {"\"3.x.y\"", true, ""},
        {"\"2.1\"", false, R"(E "3" in not equal to "2" in ACTIONS.JSON)"},
        {"\"03.3\"", false, R"(E "3" in not equal to "03" in ACTIONS.JSON)"},
        {"\"3\"", false, "E Wrong version format in ACTIONS.JSON: '.' not found"},
        {"3.3", false, R"(E "version" in not string in ACTIONS.JSON)"},
        {"", false, R"(E "version" not found in ACTIONS.JSON)"},
    };
    // Each case gets its own logger, so a line logged for an earlier case cannot satisfy a later
    // one.
    for (const Case& c : cases) {
        ScopedRecordingLogger logger;
        const std::string text = ActionsJsonBuilder()
                                     .version(c.rawVersion)
                                     .action("1", "2", "3", "4", "5", R"({"operation": "DELETE"})")
                                     .text();
        EXPECT_EQ(NdsFileTreeJsonFilesParser().ParseActionsJson(text).size(), c.accepted ? 1u : 0u)
            << c.rawVersion;
        if (!c.line.empty()) {
            EXPECT_TRUE(logger->Contains(c.line)) << logger->Dump();
        }
    }
    // A document that is an array has no members at all, and is reported like an object without a
    // version.
    ScopedRecordingLogger logger;
    EXPECT_TRUE(NdsFileTreeJsonFilesParser().ParseActionsJson("[1]").empty());
    EXPECT_TRUE(logger->Contains(R"(E "version" not found in ACTIONS.JSON)"));
}

// A doubtful value costs as little as possible: a bad member falls back to undefined or false, and
// an action is dropped only when it is no object or has an id beyond 32 bits.
TEST(ActionsJson, WhatOtherWritersMayPutIn)
{
    ScopedRecordingLogger logger;
    const std::string text =
        ActionsJsonBuilder()
            .action("1", "2", "3", "4", "5", R"({"operation": "UPDATE", "force_partial": "true"})")
            .action("1", "2", "3", "4", "6", "12")
            .action("1", "2", "3", "4", "7", R"({"operation": "REPLACE", "type": "PARTIAL"})")
            .action("1", "2", "3", "4", "8",
                    R"({"operation": "DELETE", "type": "PARTIAL", "force_partial": true})")
            .action("1", "2", "3", "4", "9", R"({"operation": "UPDATE", "type": "FULL"})")
            .action("1", "2", "3", "x", "10", R"({})")
            .action("1", "2", "3", " 12abc", "-11", R"({"operation": 2})")
            .action("1", "2", "3", "99999999999", "1", R"({"operation": "DELETE"})")
            .text();
    // Eight actions go in and six come out: region 6 is no object and product 99999999999 is out
    // of range. Ids are read as far as their digits go, so " 12abc" gives 12 and "x" gives 0. A
    // numeric operation such as 2 is not taken as the enum value but ends as 0. The string "true"
    // does not set the force flag.
    EXPECT_EQ(Summary(NdsFileTreeJsonFilesParser().ParseActionsJson(text)),
              (std::vector<std::string>{"1/2/3/4/5 2 0 0", "1/2/3/4/7 0 0 0", "1/2/3/4/8 3 0 0",
                                        "1/2/3/4/9 2 0 0", "1/2/3/0/10 0 0 0", "1/2/3/12/-11 0 0 0"}));
    EXPECT_TRUE(logger->Contains("E Incorrect operation: REPLACE, invalid map<K, T> key"));
    EXPECT_TRUE(logger->Contains("E Incorrect type: FULL, invalid map<K, T> key"));
    EXPECT_TRUE(logger->Contains("E Id out of range in ACTIONS.JSON: 99999999999"));
}

TEST(ActionsJson, BrokenDocuments)
{
    NdsFileTreeJsonFilesParser parser;
    ScopedRecordingLogger logger;
    EXPECT_TRUE(parser.ParseActionsJson("{\"version\":\"3.3\"}").empty());
    // Missing "actions" is a legitimate empty document, so nothing but the opening info line may
    // be logged. This check has to come first, as it compares the whole log and later calls add to
    // it.
    EXPECT_TRUE(logger->Lines() == std::vector<std::string>{"I ParseActionsJson"}) << logger->Dump();
    EXPECT_TRUE(parser.ParseActionsJson("{\"version\":\"3.3\",\"actions\":[]}").empty());
    EXPECT_TRUE(logger->Contains("E A value is not an object: 473"));
    EXPECT_TRUE(parser.ParseActionsJson("{\"version\":\"3.3\",\"actions\":{}} trailing").empty());
    EXPECT_TRUE(logger->Contains("E Error during parsing: 2 (at 491)"));
    EXPECT_TRUE(parser.ParseActionsJson("").empty());
    // A million nested arrays must end in an empty result; a parser that recursed once per level
    // would exhaust the stack here.
    EXPECT_TRUE(parser.ParseActionsJson(std::string(1000000, '[') + std::string(1000000, ']')).empty());
}

TEST(ActionsJson, SavingLoadingAndClearing)
{
    TestSupport::TempDir folder;
    ScopedRecordingLogger logger;
    NdsFileTreeJsonFilesParser parser;
    // A missing file is the normal state of a stick without actions, so it yields an empty text
    // and an info line, not an error.
    EXPECT_EQ(parser.LoadActionsJson(folder.path()), "");
    EXPECT_TRUE(logger->Contains("I Could not open the " + folder.path() + ": No such file or directory"));
    // Saving an empty text and ClearActionsJson both remove the file, but they answer differently
    // when there is none: the save reports true, the clear false.
    EXPECT_TRUE(parser.SaveActionsJson(folder.path(), "")) << "nothing to remove is no error";
    EXPECT_FALSE(parser.ClearActionsJson(folder.path()));

    const std::string text = parser.CreateActionsJson({Package(1, 2, 3, 4, 5, Action(EOperationDelete))});
    ASSERT_TRUE(parser.SaveActionsJson(folder.path(), text));
    EXPECT_EQ(TestSupport::readFile(folder.file("ACTIONS.JSON")), text) << "no final line end";
    EXPECT_EQ(parser.LoadActionsJson(folder.path()), text);
    EXPECT_TRUE(parser.SaveActionsJson(folder.path(), ""));
    EXPECT_FALSE(TestSupport::exists(folder.file("ACTIONS.JSON")));

    ActionsJsonBuilder()
        .action("1", "2", "3", "4", "5", R"({ "operation" : "DELETE" })")
        .write(folder.path());
    EXPECT_EQ(parser.ParseActionsJson(parser.LoadActionsJson(folder.path())).size(), 1u)
        << "a file with blanks and line ends is read whole";
    EXPECT_TRUE(parser.ClearActionsJson(folder.path()));
    EXPECT_FALSE(TestSupport::exists(folder.file("ACTIONS.JSON")));

    // One byte above 16 MiB is refused before parsing, and the caller sees the same empty text as
    // for a missing file; only the log tells the two apart.
    TestSupport::writeFile(folder.file("ACTIONS.JSON"), std::string(16 * 1024 * 1024 + 1, ' '));
    EXPECT_EQ(parser.LoadActionsJson(folder.path()), "");
    EXPECT_TRUE(logger->Contains("E ACTIONS.JSON is too large: " + folder.path()));

    const NdsFileTreeJsonFilesParser copy(parser);
    // The save does not create a missing folder, so a path that has vanished with its stick fails.
    EXPECT_FALSE(parser.SaveActionsJson(folder.file("pulled"), text));
    EXPECT_TRUE(logger->Contains("I Could not open the " + folder.file("pulled/ACTIONS.JSON") + ": "));
}

// A full stick or one pulled during the save keeps the file it had.
TEST(ActionsJson, FailedSaveKeepsTheOldFile)
{
    TestSupport::TempDir folder;
    NdsFileTreeJsonFilesParser parser;
    const std::string old = parser.CreateActionsJson({Package(1, 2, 3, 4, 5, Action(EOperationDelete))});
    ASSERT_TRUE(parser.SaveActionsJson(folder.path(), old));
    // At more than 60 bytes per region, 3000 regions make nearly 200 kB, far beyond the 16 KiB
    // limit set below. The size check guards that margin should the format become shorter.
    std::vector<TInstalledPackage> many;
    for (int region = 0; region < 3000; ++region)
        many.push_back(Package(1, 2, 3, 4, region, Action(EOperationUpdate, ETypePartial)));
    const std::string large = parser.CreateActionsJson(many);
    ASSERT_GT(large.size(), 64u * 1024);

    // The result of the limited save comes back as text, hence the comparison with "false".
    EXPECT_EQ("false", ChartfixTest::RunWithFileSizeLimit(
                           16 * 1024, [&] { return parser.SaveActionsJson(folder.path(), large); }));
    EXPECT_EQ(TestSupport::readFile(folder.file("ACTIONS.JSON")), old);

    for (const auto step : {ChartfixTest::FaultyFileOps::EWrite, ChartfixTest::FaultyFileOps::EFsync,
                            ChartfixTest::FaultyFileOps::ERename}) {
        ChartfixTest::FaultyFileOps pulled(step, EIO);
        EXPECT_FALSE(parser.SaveActionsJson(folder.path(), large));
    }
    EXPECT_EQ(TestSupport::readFile(folder.file("ACTIONS.JSON")), old);
    // After four failed saves the folder lists the one file, so no attempt left a temporary
    // behind.
    EXPECT_EQ(ChartfixTest::NamesIn(folder.path()), (std::vector<std::string>{"ACTIONS.JSON"}));
}

// The adapter's finaliser and the installed-products job may save and load at the same time: each
// load sees one whole file.
TEST(ActionsJson, ConcurrentSavesAndLoads)
{
    TestSupport::TempDir folder;
    NdsFileTreeJsonFilesParser parser;
    std::vector<TInstalledPackage> small = {Package(1, 2, 3, 4, 5, Action(EOperationDelete))};
    std::vector<TInstalledPackage> large;
    for (int region = 0; region < 500; ++region)
        large.push_back(Package(1, 2, 3, 4, region, Action(EOperationUpdate, ETypePartial)));
    // The two texts differ greatly in length, so a load that mixed them or stopped halfway would
    // equal neither.
    const std::string texts[] = {parser.CreateActionsJson(small), parser.CreateActionsJson(large)};
    // The file must exist before the writer starts; otherwise an early load would return an empty
    // text, which matches neither.
    ASSERT_TRUE(parser.SaveActionsJson(folder.path(), texts[0]));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The writer uses its own parser, so a lock inside one object could not make this pass;
        // the replacement of the file itself has to be atomic.
        NdsFileTreeJsonFilesParser own;
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(own.SaveActionsJson(folder.path(), texts[i % 2]));
        stop = true;
    });
    while (!stop) {
        const std::string loaded = parser.LoadActionsJson(folder.path());
        EXPECT_TRUE(loaded == texts[0] || loaded == texts[1]);
    }
    // The thread refers to the texts, the folder and the flag by reference, so it must end before
    // they go out of scope.
    writer.join();
}

TEST(ActionsJson, SameIds)
{
    const TInstalledPackage a = Package(1, 2, 3, 4, 5);
    TInstalledPackage b = a;
    b.versionId = 9;
    b.name = "other";
    EXPECT_TRUE(NdsFileTreeJsonFilesParser::HaveAllSameIds(a, b));
    // Each turn changes one id in a fresh copy, so an id left out of the comparison fails on its
    // own turn. The version and name changed above must not matter.
    for (int32_t TInstalledPackage::*id :
         {&TInstalledPackage::productGroupId, &TInstalledPackage::supplierId, &TInstalledPackage::baselineId,
          &TInstalledPackage::productId, &TInstalledPackage::regionId}) {
        TInstalledPackage c = a;
        c.*id += 1;
        EXPECT_FALSE(NdsFileTreeJsonFilesParser::HaveAllSameIds(a, c));
    }
}
