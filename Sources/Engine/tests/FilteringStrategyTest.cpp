// Version filtering: which transitions are offered, how each is measured, and the choice between
// incremental and partial region updates.
#include "RecordingChartfixObserver.h"
#include "RecordingLogger.h"
#include "ScriptedUpdateClient.h"

#include "files/CGeneralFileParser.h"
#include "jobs/CFilteringStrategy.h"
#include "jobs/CIncludeZeroAndHighestVersion2.h"

#include "GeneralJsonBuilder.h"

#include <gtest/gtest.h>

#include <climits>

using namespace NChartfix;
using ChartfixTest::ScopedRecordingLogger;
using ChartfixTest::ScriptedUpdateClient;
using TestSupport::GeneralJsonBuilder;
using Veltor::Nds::Update::Product;
using Veltor::Nds::Update::ProductInfo;
using Veltor::Nds::Update::UpdateInfo;
using Veltor::Nds::Update::UpdateRegion;
using Veltor::Nds::Update::UpdateRegionInfo;
using Veltor::Nds::Update::VersionInfo;

namespace {

// Operations come first and bytes second, and the last flag marks partial information. The sizes
// differ, 1000 against 5000, so that a test can tell from getDataSize() which of the two was
// chosen.
const UpdateInfo kIncremental(10, 1000, 0, false, false);
const UpdateInfo kPartial(1, 5000, 0, false, true);
// Same size as kPartial but without the partial flag: the answer of a force-partial query that
// turned out to be incremental.
const UpdateInfo kPartialThatIsNot(1, 5000, 0, false, false);
// Default-made, so isEmpty() holds. The tables use it to script a failing query or to stand for a
// side without a measurement.
const UpdateInfo kUnmeasured;

// Product id 3 is what appears as "P3" in the scripted calls; the region made below has id 1 and
// appears as "R1".
const Product kProduct(1, 2, 3, "EUROPE", 1, 7);

// An empty name is replaced by one made from the id, such as "2016.Q3" for 3. It contains a single
// dot, which matters to the second strategy, as that counts dots for the next version.
VersionInfo Version(int aId, const std::string& aName = "")
{
    return VersionInfo(aId, aName.empty() ? "2016.Q" + std::to_string(aId) : aName, "2016-01-01");
}

std::list<VersionInfo> Versions(std::initializer_list<int> aIds)
{
    std::list<VersionInfo> versions;
    for (int id : aIds)
        versions.push_back(Version(id));
    return versions;
}

UpdateRegionInfo Region(int aInstalled)
{
    return UpdateRegionInfo(UpdateRegion(kProduct, 1, "2016-01", "Bavaria"), Version(aInstalled), false);
}

// Writes transitions in the order they were offered, for instance "1->3p 1->0", where the p marks
// a forced partial update. Comparing this text therefore checks order and flag as well.
std::string Transitions(const CFilteringStrategy::TVersionUpdateInfos& aInfos)
{
    std::string text;
    for (const auto& info : aInfos)
        text += (text.empty() ? "" : " ") + std::to_string(info.fromVersion.getId()) + "->" +
                std::to_string(info.toVersion.getId()) + (info.forcePartial ? "p" : "");
    return text;
}

// A strategy with scripted clients and a GENERAL.JSON.
struct TStrategyBench
{
    // The factory copies partialClient when it is called, not when it is set, so answers scripted
    // after construction still count. The tests read the calls back from partialClient, so the
    // copies must share their record with it. The lambda keeps this pointer, so a bench must stay
    // where it was made.
    explicit TStrategyBench(TVersionsToInclude aVersions = EIncludeZeroAndHighestVersion,
                            TPreferredUpdateType aPreferred = EPreferredUpdateTypeNone,
                            const GeneralJsonBuilder& aGeneral = GeneralJsonBuilder())
        : general("", observer), strategy(CreateFilteringStrategy(aVersions))
    {
        EXPECT_TRUE(general.ParseJson(aGeneral.text().c_str()));
        strategy->SetPreferredUpdateType(aPreferred);
        strategy->SetForcePartialClientFactory(
            [this] { return std::make_unique<ScriptedUpdateClient>(partialClient); });
    }

    // Passes a null product and a region, which selects the region branch of GetUpdateInfo. The
    // free function needs the leading colons because this member hides it.
    bool Region(int aFrom, int aTo, TUpdateInfoChoice& aChoice, const std::string& aToName = "")
    {
        const UpdateRegionInfo region = ::Region(aFrom);
        return strategy->GetUpdateInfo(client, nullptr, &region, Version(aFrom), Version(aTo, aToName),
                                       aChoice, general);
    }

    // The order of these members matters: the parser is built with the observer, so the observer
    // comes first. The strategy comes last and is destroyed first, before the client its factory
    // refers to.
    ChartfixTest::RecordingChartfixObserver observer;
    CGeneralFileParser general;
    ScriptedUpdateClient client;
    ScriptedUpdateClient partialClient;
    std::unique_ptr<CFilteringStrategy> strategy;
};

} // namespace

TEST(FilteringStrategy, MadeFromTheVersionsToInclude)
{
    EXPECT_TRUE(CreateFilteringStrategy(EIncludeZeroAndHighestVersion));
    EXPECT_TRUE(dynamic_cast<CIncludeZeroAndHighestVersion2*>(
        CreateFilteringStrategy(EIncludeZeroAndHighestVersion2).get()));
    // A value without a strategy gives a null pointer, not a default strategy, so callers have to
    // check the result.
    EXPECT_FALSE(CreateFilteringStrategy(static_cast<TVersionsToInclude>(2)));
    EXPECT_EQ(CreateFilteringStrategy(EIncludeZeroAndHighestVersion)->GetPreferredUpdateType(),
              EPreferredUpdateTypeNone);
}

TEST(FilteringStrategy, VersionWalk)
{
    struct Case
    {
        const char* name;
        int installed;
        std::initializer_list<int> versions;
        const char* offered;
    };
    // Only the lowest and highest listed versions serve as targets, so with 0 to 3 listed nothing
    // leads to 2. The removal from the highest version is offered besides the one from the
    // installed version, since it is what would be needed once the update is done.
    const Case cases[] = {
        {"update, removal, removal after the update", 1, {0, 1, 2, 3}, "1->3 1->0 3->0"},
        {"at the highest version: only the removal", 3, {0, 1, 2, 3}, "3->0"},
        {"installed is the lowest: update and removal after it", 1, {1, 2, 3}, "1->3 3->1"},
        {"installed version not listed: nothing", 1, {0, 2, 3}, ""},
        {"no versions", 1, {}, ""},
        {"only the installed version", 2, {2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both strategies must walk product versions alike, so one table serves for both.
        for (TVersionsToInclude versions : {EIncludeZeroAndHighestVersion, EIncludeZeroAndHighestVersion2}) {
            ScopedRecordingLogger logger;
            TStrategyBench bench(versions);
            // Every pair from 0 to 3 gets an answer, so a transition absent from the result was
            // left out by the walk and not for want of a measurement.
            for (int from = 0; from <= 3; ++from)
                for (int to = 0; to <= 3; ++to)
                    bench.client.Answer("P3 " + std::to_string(from) + "->" + std::to_string(to),
                                        kIncremental);
            CFilteringStrategy::TVersionUpdateInfos result;
            bench.strategy->GetProductUpdateInfos(bench.client, ProductInfo(kProduct, c.installed, false),
                                                  Versions(c.versions), result, bench.general);
            EXPECT_EQ(Transitions(result), c.offered);
            // Picks out the single case in which versions are listed but the installed one is not
            // among them. An empty list has no such expectation, and the case with only version 2
            // has its installed version listed.
            if (c.versions.size() > 0 && std::string(c.offered).empty() && c.installed == 1) {
                EXPECT_TRUE(logger->Contains("W Unable to find current version: 1")) << logger->Dump();
            }
        }
    }
}

TEST(FilteringStrategy, FailedStepDoesNotStopTheWalk)
{
    TStrategyBench bench;
    // The update itself cannot be measured, yet 3->0 must still be offered: each transition is
    // judged on its own, not by whether the one leading to it succeeded.
    bench.client.Fail("P3 1->3", "catalog step missing");
    bench.client.Answer("P3 1->0", kIncremental);
    bench.client.Answer("P3 3->0", kIncremental);
    CFilteringStrategy::TVersionUpdateInfos result;
    bench.strategy->GetProductUpdateInfos(bench.client, ProductInfo(kProduct, 1, false),
                                          Versions({0, 1, 2, 3}), result, bench.general);
    EXPECT_EQ(Transitions(result), "1->0 3->0") << "an unmeasured transition is not offered";
}

TEST(FilteringStrategy, RegionWalkOfTheSecondStrategy)
{
    TStrategyBench bench(EIncludeZeroAndHighestVersion2);
    // The answers are split over the two clients the way the strategy should ask: two versions up
    // is a partial update and goes to the force-partial client, while going down is incremental
    // and goes to the given one.
    bench.partialClient.Answer("R1 1->3", kPartial);
    bench.client.Answer("R1 1->0", kIncremental);
    bench.client.Answer("R1 3->0", kIncremental);
    CFilteringStrategy::TVersionUpdateInfos result;
    bench.strategy->GetRegionUpdateInfos(bench.client, Region(1), Versions({0, 1, 2, 3}), result,
                                         bench.general);
    EXPECT_EQ(Transitions(result), "1->3p 1->0 3->0");
}

// The first strategy measures the kinds its preferred update type asks for and chooses between
// them when none is preferred.
TEST(IncludeZeroAndHighestVersion, RegionUpdates)
{
    struct Case
    {
        const char* name;
        TPreferredUpdateType preferred;
        int to;
        UpdateInfo incremental; // empty: the query fails
        UpdateInfo partial;
        // When this is false the test does not look at the choice, so forcePartial counts only for
        // offered rows.
        bool offered;
        bool forcePartial;
        std::vector<std::string> calls; // given client, then force-partial client
        GeneralJsonBuilder general = GeneralJsonBuilder();
    };
    // At 1000 bytes per second the 5000 bytes of kPartial take 5 seconds, against 0.01 seconds for
    // kIncremental, which turns the default result round.
    GeneralJsonBuilder slowPartial;
    slowPartial.set("bytes_per_second", R"({"incremental": 1000000, "partial": 1000})");
    // Without temporary space the times no longer decide: only partial information is acceptable,
    // and an incremental answer is no fallback.
    GeneralJsonBuilder noTempSpace;
    noTempSpace.set("temp_map_space", "0");
    // One call means one kind was measured, two calls mean both were. A preference limits the
    // query to its kind, even for a removal, and a failure there is not made up for by the other
    // kind. Without a preference a removal is measured as incremental only, while an update is
    // measured both ways and one failure leaves the other side to win.
    const Case cases[] = {
        {"incremental preferred",
         EPreferredUpdateTypeIncremental,
         3,
         kIncremental,
         kPartial,
         true,
         false,
         {"R1 1->3"}},
        {"partial preferred",
         EPreferredUpdateTypePartial,
         3,
         kIncremental,
         kPartial,
         true,
         true,
         {"R1 1->3"}},
        {"partial preferred, removal",
         EPreferredUpdateTypePartial,
         0,
         kIncremental,
         kPartial,
         true,
         true,
         {"R1 1->0"}},
        {"none preferred, removal: incremental",
         EPreferredUpdateTypeNone,
         0,
         kIncremental,
         kPartial,
         true,
         false,
         {"R1 1->0"}},
        {"none preferred, partial faster",
         EPreferredUpdateTypeNone,
         3,
         kIncremental,
         kPartial,
         true,
         true,
         {"R1 1->3", "R1 1->3"}},
        {"none preferred, incremental faster",
         EPreferredUpdateTypeNone,
         3,
         kIncremental,
         kPartial,
         true,
         false,
         {"R1 1->3", "R1 1->3"},
         slowPartial},
        {"none preferred, partial query fails",
         EPreferredUpdateTypeNone,
         3,
         kIncremental,
         kUnmeasured,
         true,
         false,
         {"R1 1->3", "R1 1->3"}},
        {"none preferred, incremental query fails",
         EPreferredUpdateTypeNone,
         3,
         kUnmeasured,
         kPartial,
         true,
         true,
         {"R1 1->3", "R1 1->3"}},
        {"none preferred, both fail",
         EPreferredUpdateTypeNone,
         3,
         kUnmeasured,
         kUnmeasured,
         false,
         false,
         {"R1 1->3", "R1 1->3"}},
        {"incremental preferred and not measured",
         EPreferredUpdateTypeIncremental,
         3,
         kUnmeasured,
         kPartial,
         false,
         false,
         {"R1 1->3"}},
        {"partial preferred and not measured",
         EPreferredUpdateTypePartial,
         3,
         kIncremental,
         kUnmeasured,
         false,
         false,
         {"R1 1->3"}},
        {"no temporary space, partial information not partial",
         EPreferredUpdateTypeNone,
         3,
         kIncremental,
         kPartialThatIsNot,
         false,
         true,
         {"R1 1->3", "R1 1->3"},
         noTempSpace},
        {"no temporary space, partial information partial",
         EPreferredUpdateTypeNone,
         3,
         kIncremental,
         kPartial,
         true,
         true,
         {"R1 1->3", "R1 1->3"},
         noTempSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrategyBench bench(EIncludeZeroAndHighestVersion, c.preferred, c.general);
        const std::string call = "R1 1->" + std::to_string(c.to);
        // Both clients are scripted even where just one should be asked, so a superfluous query
        // shows up in the list of calls.
        if (c.incremental.isEmpty())
            bench.client.Fail(call, "no incremental chain");
        else
            bench.client.Answer(call, c.incremental);
        if (c.partial.isEmpty())
            bench.partialClient.Fail(call, "no partial files");
        else
            bench.partialClient.Answer(call, c.partial);
        TUpdateInfoChoice choice;
        EXPECT_EQ(bench.Region(1, c.to, choice), c.offered);
        if (c.offered) {
            EXPECT_EQ(choice.forcePartial, c.forcePartial);
            // 1000 or 5000 bytes shows that the information belongs to the same side as the flag.
            EXPECT_EQ(choice.updateInfo.getDataSize(),
                      (c.forcePartial ? c.partial : c.incremental).getDataSize());
        }
        // The given client's calls go first and the force-partial client's follow, as the table
        // lists them. This is not the order in time.
        std::vector<std::string> calls = bench.client.Calls();
        for (const auto& partialCall : bench.partialClient.Calls())
            calls.push_back(partialCall);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(IncludeZeroAndHighestVersion, UpdaterFailuresAreLogged)
{
    ScopedRecordingLogger logger;
    // No preference is set, so the region query tries both kinds and each failure leaves its own
    // line.
    TStrategyBench bench;
    bench.client.Fail("R1 1->3", "no chain");
    bench.partialClient.Fail("R1 1->3", "no files");
    bench.client.Fail("P3 1->3", "no catalog");
    TUpdateInfoChoice choice;
    EXPECT_FALSE(bench.Region(1, 3, choice));
    const ProductInfo product(kProduct, 1, false);
    EXPECT_FALSE(bench.strategy->GetUpdateInfo(bench.client, &product, nullptr, Version(1), Version(3),
                                               choice, bench.general));
    // With neither a product nor a region there is nothing to ask for; the call logs this and
    // returns false.
    EXPECT_FALSE(bench.strategy->GetUpdateInfo(bench.client, nullptr, nullptr, Version(1), Version(3), choice,
                                               bench.general));
    // The levels differ: the failed region queries are logged as information, the failed product
    // query as an error.
    for (const char* line :
         {"I ZELKO error: FilteringStrategy::GetUpdateRegion (incremental part) threw an exception: no chain",
          "I ZELKO error: FilteringStrategy::GetUpdateInfo (partial part) threw an exception: no files",
          "E ZELKO error: FilteringStrategy::GetUpdateInfo (product) threw an unknown exception: no catalog",
          "I GetUpdateInfo: Error: No product info and no region info",
          "I Config root dir: /stick/map, fetch dir: "
          "/stick/fetch"})
        EXPECT_TRUE(logger->Contains(line)) << line << "\n" << logger->Dump();
}

TEST(SelectBetweenIncrementalAndPartial, Cases)
{
    enum EChosen
    {
        ENone,
        EPartial,
        EIncremental,
    };
    struct Case
    {
        const char* name;
        UpdateInfo partial;
        UpdateInfo incremental;
        GeneralJsonBuilder general;
        int from;
        int to;
        EChosen chosen;
        // The defaults are the one valid pairing: flag set on the partial side and clear on the
        // incremental side. The first two rows break it on one side each, and then nothing is
        // chosen although both measurements are good.
        bool partialFlag = true;
        bool incrementalFlag = false;
    };
    // Builds a default GENERAL.JSON with one key replaced, so a row shows just what differs.
    const auto with = [](const char* aKey, const char* aValue) {
        return GeneralJsonBuilder().set(aKey, aValue);
    };
    // Made to tie at the default speeds: 2000 bytes / 2000000 = 0.001 s for partial, and for
    // incremental 1000 / 1000000 = 0.001 s of copying and 1 / 1000 = 0.001 s of installing.
    const UpdateInfo partial2000(1, 2000, 0, false, true);
    const UpdateInfo incremental1000(1, 1000, 0, false, false);
    // Missing speeds mean different things depending on the file version. Normally the version
    // distance decides instead, while a file marked 3.2 is taken to have speeds of 0 and goes
    // through the time comparison.
    GeneralJsonBuilder noSpeeds;
    noSpeeds.remove("bytes_per_second").remove("operations_per_second");
    GeneralJsonBuilder oldFileWithoutSpeeds = noSpeeds;
    oldFileWithoutSpeeds.setString("version", "3.2");
    // The row with 3000 bytes separates maximum from sum: partial takes 0.0015 s, incremental
    // 0.001 s as the larger of its two times but 0.002 s as their sum, so incremental wins only
    // with the maximum. A speed of 0 yields the largest double instead of a division by zero. The
    // 3.2 row goes from 1 to 2, where the distance rule would say incremental, so partial proves
    // that the times were compared.
    const Case cases[] = {
        {"force-partial flag missing on the partial side", kPartial, kIncremental, GeneralJsonBuilder(), 1, 3,
         ENone, false, false},
        {"force-partial flag set on the incremental side", kPartial, kIncremental, GeneralJsonBuilder(), 1, 3,
         ENone, true, true},
        {"no temporary space, partial information partial", kPartial, kIncremental,
         with("temp_map_space", "0"), 1, 3, EPartial},
        {"no temporary space, partial information not partial", kPartialThatIsNot, kIncremental,
         with("temp_map_space", "0"), 1, 3, ENone},
        {"partial faster", kPartial, kIncremental, GeneralJsonBuilder(), 1, 3, EPartial},
        {"incremental faster", kPartial, kIncremental,
         with("bytes_per_second", R"({"incremental": 1000000, "partial": 1000})"), 1, 3, EIncremental},
        {"incremental time is the larger of copy and install, not their sum",
         UpdateInfo(1, 3000, 0, false, true), incremental1000, GeneralJsonBuilder(), 1, 3, EIncremental},
        {"equal times: partial stays", partial2000, incremental1000, GeneralJsonBuilder(), 1, 3, EPartial},
        {"partial speed 0: the largest double, incremental wins", kPartial, kIncremental,
         with("bytes_per_second", R"({"incremental": 1000000, "partial": 0})"), 1, 3, EIncremental},
        {"both speeds 0: the largest double on both sides, partial wins the tie", kPartial, kIncremental,
         with("bytes_per_second", R"({"incremental": 0, "partial": 0})"), 1, 3, EPartial},
        {"operations speed 0: incremental takes the largest double", kPartial, kIncremental,
         with("operations_per_second", R"({"incremental": 0})"), 1, 3, EPartial},
        {"no speeds, next version: incremental", kPartial, kIncremental, noSpeeds, 1, 2, EIncremental},
        {"no speeds, two versions on: partial", kPartial, kIncremental, noSpeeds, 1, 3, EPartial},
        {"file older than 3.3 without speeds: all 0, partial wins the tie", kPartial, kIncremental,
         oldFileWithoutSpeeds, 1, 2, EPartial},
        {"partial not measured", kUnmeasured, kIncremental, GeneralJsonBuilder(), 1, 3, EIncremental},
        {"incremental not measured", kPartial, kUnmeasured, GeneralJsonBuilder(), 1, 3, EPartial},
        {"neither measured", kUnmeasured, kUnmeasured, GeneralJsonBuilder(), 1, 3, ENone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrategyBench bench(EIncludeZeroAndHighestVersion, EPreferredUpdateTypeNone, c.general);
        const TUpdateInfoChoice partial{c.partial, c.partialFlag};
        const TUpdateInfoChoice incremental{c.incremental, c.incrementalFlag};
        TUpdateInfoChoice choice;
        const bool offered = bench.strategy->SelectBetweenIncrementalAndPartial(
            partial, incremental, bench.general, c.from, c.to, choice);
        // The return value alone says whether there is a choice, so the choice is examined only
        // for the rows that expect one.
        EXPECT_EQ(offered, c.chosen != ENone);
        if (c.chosen == EPartial) {
            EXPECT_TRUE(choice.forcePartial);
            EXPECT_EQ(choice.updateInfo.getDataSize(), c.partial.getDataSize());
        } else if (c.chosen == EIncremental) {
            EXPECT_FALSE(choice.forcePartial);
            EXPECT_EQ(choice.updateInfo.getDataSize(), c.incremental.getDataSize());
        }
    }
}

TEST(SelectBetweenIncrementalAndPartial, LogsItsArithmetic)
{
    ScopedRecordingLogger logger;
    TStrategyBench bench;
    TUpdateInfoChoice choice;
    bench.strategy->SelectBetweenIncrementalAndPartial({kPartial, true}, {kIncremental, false}, bench.general,
                                                       1, 3, choice);
    // The last line compares 0.0025 s with 0.01 s, the larger of the copy time 0.001 s and the
    // install time 0.01 s. The times are printed with six decimals, so a change of format breaks
    // this test too.
    for (const char* line :
         {"I partial time: 0.002500 = DataSize: 5000 / BytesPerSecond: 2000000.000000",
          "I incremental copy time: 0.001000 = DataSize: 1000 / BytesPerSecond: 1000000.000000",
          "I incremental install time: 0.010000 = NOoperations: 10 / OperationsPerSecond: "
          "1000.000000",
          "I partial time: 0.002500, incremental time 0.010000"})
        EXPECT_TRUE(logger->Contains(line)) << line << "\n" << logger->Dump();
}

TEST(IncludeZeroAndHighestVersion2, UpdateTypes)
{
    struct Case
    {
        int from;
        int to;
        const char* toName;
        TUpdateType expected;
    };
    // Going down is incremental and going up by two or more is partial, whatever the name. Only
    // for the very next version do the dots count: "2016.Q2" has one and is partial, "16.2.1" has
    // two and is incremental, none or three is undefined. Staying at the same version is undefined
    // as well. In the INT_MAX and INT_MIN rows the distance does not fit an int, so it must not be
    // worked out in plain int arithmetic.
    const Case cases[] = {
        {3, 1, "2016.Q1", ETypeIncremental},   {3, 0, "", ETypeIncremental},
        {1, 2, "2016.Q2", ETypePartial},       {1, 2, "16.2.1", ETypeIncremental},
        {1, 2, "2016", ETypeUndefined},        {1, 2, "1.2.3.4", ETypeUndefined},
        {1, 3, "2016", ETypePartial},          {1, 5, "1.2.3", ETypePartial},
        {2, 2, "2016.Q2", ETypeUndefined},     {INT_MAX, INT_MIN, "x", ETypeIncremental},
        {INT_MIN, INT_MAX, "x", ETypePartial},
    };
    // Makes the target version directly instead of through Version(), which would replace the
    // empty name.
    for (const Case& c : cases)
        EXPECT_EQ(
            CIncludeZeroAndHighestVersion2::GetUpdateType(Version(c.from), VersionInfo(c.to, c.toName, "")),
            c.expected)
            << c.from << " -> " << c.to << " " << c.toName;
}

TEST(IncludeZeroAndHighestVersion2, RegionUpdates)
{
    struct Case
    {
        const char* name;
        int to;
        const char* toName;
        UpdateInfo answer; // empty: the query fails
        bool offered;
        // Compared in every row here, also where nothing is offered: the refused partial answer
        // still leaves the flag set.
        bool forcePartial;
        std::vector<std::string> calls;
        std::vector<std::string> partialCalls;
        // Text the log must contain; nullptr means the log is not checked.
        const char* logged;
    };
    // From version 1, target 3 is partial by distance, and target 2 depends on the dots in its
    // name. An answer without the partial flag is refused on a partial query rather than offered
    // as incremental. For the undefined type both call lists are empty, so no client may be asked
    // at all.
    const Case cases[] = {
        {"two versions on: partial", 3, "2016.Q3", kPartial, true, true, {}, {"R1 1->3"}, nullptr},
        {"next version with two dots: incremental",
         2,
         "16.2.1",
         kIncremental,
         true,
         false,
         {"R1 1->2"},
         {},
         nullptr},
        {"removal: incremental", 0, "", kIncremental, true, false, {"R1 1->0"}, {}, nullptr},
        {"partial that turns out incremental",
         3,
         "2016.Q3",
         kPartialThatIsNot,
         false,
         true,
         {},
         {"R1 1->3"},
         "E IncludeZeroAndHighestVersion2::InvokeClientGetUpdateInfoForRegion: unexpected incremental "
         "update!"},
        {"updater failure",
         0,
         "",
         kUnmeasured,
         false,
         false,
         {"R1 1->0"},
         {},
         "E ZELKO error: IncludeZeroAndHighestVersion2::GetUpdateRegion (Incremental) threw an exception: "
         "boom"},
        {"undefined update type: not asked",
         2,
         "2016",
         kIncremental,
         false,
         false,
         {},
         {},
         "I IncludeZeroAndHighestVersion2::GetRegionUpdateInfo update type: Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        // Incremental is set as preferred, yet the first row expects a partial update: this
        // strategy goes by the versions and not by the preference.
        TStrategyBench bench(EIncludeZeroAndHighestVersion2, EPreferredUpdateTypeIncremental);
        const std::string call = "R1 1->" + std::to_string(c.to);
        // Scripts the client that should be asked. The row with the undefined type falls to the
        // given client, which has a good answer ready, so refusing it there is due to the type
        // alone.
        ScriptedUpdateClient& asked = c.partialCalls.empty() ? bench.client : bench.partialClient;
        if (c.answer.isEmpty())
            asked.Fail(call, "boom");
        else
            asked.Answer(call, c.answer);
        TUpdateInfoChoice choice;
        EXPECT_EQ(bench.Region(1, c.to, choice, c.toName), c.offered);
        EXPECT_EQ(choice.forcePartial, c.forcePartial);
        EXPECT_EQ(bench.client.Calls(), c.calls);
        EXPECT_EQ(bench.partialClient.Calls(), c.partialCalls);
        if (c.logged) {
            EXPECT_TRUE(logger->Contains(c.logged)) << logger->Dump();
        }
    }
}

TEST(IncludeZeroAndHighestVersion2, UnmeasuredProductTransitionIsNotOffered)
{
    ScopedRecordingLogger logger;
    TStrategyBench bench(EIncludeZeroAndHighestVersion2);
    // The failed measurement makes the call return false and is logged as an error; it is not
    // passed on to the caller as an exception.
    bench.client.Fail("P3 1->3", "no catalog");
    bench.client.Answer("P3 1->0", kIncremental);
    const ProductInfo product(kProduct, 1, false);
    TUpdateInfoChoice choice;
    EXPECT_FALSE(bench.strategy->GetUpdateInfo(bench.client, &product, nullptr, Version(1), Version(3),
                                               choice, bench.general));
    EXPECT_TRUE(logger->Contains("E ZELKO error: IncludeZeroAndHighestVersion2::GetProductUpdateInfo threw "
                                 "an unknown exception: no catalog"));
    // Uses the same strategy and choice again: a failure must not get in the way of the next
    // query, which fills in the 1000 bytes of kIncremental.
    EXPECT_TRUE(bench.strategy->GetUpdateInfo(bench.client, &product, nullptr, Version(1), Version(0), choice,
                                              bench.general));
    EXPECT_EQ(choice.updateInfo.getDataSize(), 1000u);
}
