/*
 * Checks how UpdatePlanner finds an ordered list of steps from the installed version to a target.
 * The first cases call its parts directly: currentVersion() picks the version to start from,
 * selectSteps() thins out the candidates, and checkChain() sorts the rest and refuses gaps and
 * unavailable steps. The later cases run planProduct() and planRegion() on the standard fixture,
 * whose databases some of them change with SQL beforehand. Plans are compared as text made by
 * describe().
 */
#include "plan/UpdatePlanner.h"

#include <Veltor/Nds/Update/Exception.h>

#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"

#include "CaseName.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;

namespace {

// (from, to, region, block) of a step; the rest of the record does not matter to planning.
struct Step
{
    int from;
    int to;
    int region;
    int block;
    // Steps are available unless a case says otherwise, so most lists give only four values.
    int available = 1;
};

// Keeps the order of the list. Sorting is the task of checkChain(), and some cases hand over
// unsorted steps on purpose.
std::vector<UpdateStep> stepsOf(const std::vector<Step>& list)
{
    std::vector<UpdateStep> result;
    for (const Step& s : list) {
        UpdateStep step;
        step.fromVersion = s.from;
        step.toVersion = s.to;
        step.updateRegionId = s.region;
        step.buildingBlockId = s.block;
        step.available = s.available;
        result.push_back(step);
    }
    return result;
}

// "R1B-1:1>2 R1B1:1>2" in plan order.
std::string describe(const std::vector<UpdateStep>& plan)
{
    std::ostringstream text;
    // tellp() is 0 until something is written, so the first step gets no leading space and an
    // empty plan gives an empty text.
    for (const UpdateStep& s : plan)
        text << (text.tellp() > 0 ? " " : "") << "R" << s.updateRegionId << "B" << s.buildingBlockId << ":"
             << s.fromVersion << ">" << s.toVersion;
    return text.str();
}

} // namespace

// --- the current version of a dirty region ---------------------------------------------------

struct CurrentVersionCase
{
    const char* name;
    int claimed;
    bool dirty;
    // The highest version found among the blocks of the region. It matters only when the region is
    // dirty.
    int maxBlock;
    int target;
    int expected; // -1: the update is impossible
};

class CurrentVersion : public testing::TestWithParam<CurrentVersionCase>
{};

TEST_P(CurrentVersion, FollowsTheDirtyRegionRule)
{
    const CurrentVersionCase c = GetParam();
    const std::optional<int> version =
        UpdatePlanner::currentVersion(VersionState{c.claimed, c.dirty}, c.maxBlock, c.target);
    // No real version is negative, so -1 can stand for the empty optional without hiding a valid
    // result.
    EXPECT_EQ(version.value_or(-1), c.expected);
}

// The values are the claimed version, the dirty flag, the highest block version, the target and
// the expected start. The edges matter most: with blocks ahead at 7, target 7 still counts as
// onwards and starts from 5, and target 5 counts as back and starts from 7. With claim and blocks
// both at 5, a dirty region cannot be updated to 5 itself, whereas a clean one always starts from
// its claimed version.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentVersion,
                         testing::Values(
                             // clean: the claimed version, whatever the blocks say
                             CurrentVersionCase{"clean region", 5, false, 9, 2, 5},
                             // claimed 5, blocks reached 7: on from 5, back from 7, nothing between
                             CurrentVersionCase{"blocks ahead, on past them", 5, true, 7, 8, 5},
                             CurrentVersionCase{"blocks ahead, on to them", 5, true, 7, 7, 5},
                             CurrentVersionCase{"blocks ahead, back to the claim", 5, true, 7, 5, 7},
                             CurrentVersionCase{"blocks ahead, back below the claim", 5, true, 7, 4, 7},
                             CurrentVersionCase{"blocks ahead, between", 5, true, 7, 6, -1},
                             // claimed 7, blocks back at 5: only beyond the blocks
                             CurrentVersionCase{"blocks behind, past the claim", 7, true, 5, 8, 5},
                             CurrentVersionCase{"blocks behind, between", 7, true, 5, 6, 5},
                             CurrentVersionCase{"blocks behind, to them", 7, true, 5, 5, -1},
                             CurrentVersionCase{"blocks behind, below them", 7, true, 5, 3, -1},
                             // claimed and blocks agree, yet dirty: only onwards
                             CurrentVersionCase{"dirty at one version, onwards", 5, true, 5, 6, 5},
                             CurrentVersionCase{"dirty at one version, to it", 5, true, 5, 5, -1}),
                         TestSupport::CaseName());

// --- selection, pruning and chains ------------------------------------------------------------

struct SelectionCase
{
    const char* name;
    // May overlap and be unsorted, as long as selectSteps() can reduce them to one chain for each
    // block.
    std::vector<Step> candidates;
    int current;
    bool forcePartial;
    const char* expected; // after selection and the chain check's ordering
};

class Selection : public testing::TestWithParam<SelectionCase>
{};

TEST_P(Selection, KeepsTheStepsThatLeadToTheTarget)
{
    const SelectionCase& c = GetParam();
    std::vector<UpdateStep> steps = stepsOf(c.candidates);
    // Has to run before checkChain(), which expects one chain per block. With 0 to 6 and 3 to 4
    // both still in the list, it would report a gap between 6 and 3.
    UpdatePlanner::selectSteps(steps, c.current, c.forcePartial);
    // Also sorts the steps in place, so the expected text shows the order after this call.
    UpdatePlanner::checkChain(steps, NdsFixture::product());
    EXPECT_EQ(describe(steps), c.expected) << c.name;
}

// Take installed version 3 with 0 to 6, 3 to 4 and 4 to 6. Normally the step from 0 is dropped and
// the two increments stay; with force partial the step from 0 covers both and they go. If that
// step is the only one offered, force partial leaves the block out of the plan. Among overlapping
// steps the longest wins: from 1, the step 1 to 3 displaces 2 to 3, while 3 to 4 continues it and
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Selection,
    testing::Values(SelectionCase{"full installation dropped over an installed version",
                                  {{0, 6, 1, 1}, {3, 4, 1, 1}, {4, 6, 1, 1}},
                                  3,
                                  false,
                                  "R1B1:3>4 R1B1:4>6"},
                    SelectionCase{"force partial: the full installation covers the increments",
                                  {{0, 6, 1, 1}, {3, 4, 1, 1}, {4, 6, 1, 1}},
                                  3,
                                  true,
                                  "R1B1:0>6"},
                    SelectionCase{"force partial: a block offered only as full installation is dropped",
                                  {{0, 6, 1, 1}},
                                  3,
                                  true,
                                  ""},
                    SelectionCase{"force partial never applies to metadata",
                                  {{0, 6, 1, -1}, {3, 4, 1, -1}, {4, 6, 1, -1}},
                                  3,
                                  true,
                                  "R1B-1:3>4 R1B-1:4>6"},
                    SelectionCase{"nothing installed: the longest full installation wins",
                                  {{0, 4, 1, 1}, {0, 6, 1, 1}},
                                  0,
                                  false,
                                  "R1B1:0>6"},
                    SelectionCase{"a continuation of the longest step stays",
                                  {{3, 5, 1, 1}, {5, 6, 1, 1}},
                                  3,
                                  false,
                                  "R1B1:3>5 R1B1:5>6"},
                    SelectionCase{"an overlapped step goes",
                                  {{1, 3, 1, 1}, {3, 4, 1, 1}, {2, 3, 1, 1}},
                                  1,
                                  false,
                                  "R1B1:1>3 R1B1:3>4"},
                    SelectionCase{"product-level steps over two versions are never planned",
                                  {{4, 6, -1, -1}, {4, 5, -1, -1}, {5, 6, -1, -1}},
                                  4,
                                  false,
                                  "R-1B-1:4>5 R-1B-1:5>6"},
                    SelectionCase{"steps back chain downwards",
                                  {{6, 5, 1, 1}, {5, 4, 1, 1}, {0, 4, 1, 1}},
                                  6,
                                  false,
                                  "R1B1:6>5 R1B1:5>4"},
                    SelectionCase{"blocks are judged separately",
                                  {{1, 2, 1, 2}, {1, 3, 1, 2}, {1, 2, 1, 1}},
                                  1,
                                  false,
                                  "R1B1:1>2 R1B2:1>3"}),
    TestSupport::CaseName());

TEST(ChainCheck, BrokenChainNamesTheGap)
{
    RecordingPrinter log;
    // The later step comes first on purpose. The message compares 5 with 6, which is possible only
    // if the steps were sorted before the check.
    std::vector<UpdateStep> steps = stepsOf({{6, 7, 1, 1}, {3, 5, 1, 1}});
    TestSupport::expectThrow<Exception::SanityError>(
        [&] { UpdatePlanner::checkChain(steps, NdsFixture::product()); },
        "Sanity check failed: Broken update chain, UR:1, BB: 1, toVersion(5) != "
        "fromVersion(6)");
    EXPECT_TRUE(log.contains("E Broken update chain, UR:1, BB: 1, toVersion(5) != fromVersion(6)"));
    // The log lists every step of the broken chain, not only the two versions that fail to meet.
    EXPECT_TRUE(log.contains("E UR: 1 BB: 1 3 to 5"));
    EXPECT_TRUE(log.contains("E UR: 1 BB: 1 6 to 7"));
}

TEST(ChainCheck, UnavailableStepIsRefused)
{
    RecordingPrinter log;
    // The last 0 makes the second step unavailable. The chain 3 to 4 to 5 has no gap, so only the
    // availability can be refused.
    std::vector<UpdateStep> steps = stepsOf({{3, 4, 2, 5}, {4, 5, 2, 5, 0}});
    TestSupport::expectThrow<Exception::UpdateNotAvailableError>(
        [&] { UpdatePlanner::checkChain(steps, NdsFixture::product()); },
        [&](const Exception::UpdateNotAvailableError& error) {
            EXPECT_EQ(error.getBuildingBlock(), BuildingBlock(NdsFixture::region(2), 5));
            // The error names the unavailable step, 4 to 5, and not the whole way from 3 to 5.
            EXPECT_EQ(error.getFromVersion(), 4);
            EXPECT_EQ(error.getToVersion(), 5);
        });
    EXPECT_TRUE(log.contains("E Update not available UR:2, BB: 5 from version 4 to 5"));
}

// --- the four planning forms on the standard fixture -------------------------------------------

using PlanCall = std::function<void(UpdatePlanner&, UpdatePlan&)>;

// One row of the table for the planning calls. The call is stored as a function, so overloads with
// different arguments can share one test body.
struct FormCase
{
    const char* name;
    PlanCall plan;
    const char* expected;
    bool forcePartial = false;
    const char* deviceSql = ""; // run on the product database first
};

class PlanningForms : public testing::TestWithParam<FormCase>
{};

TEST_P(PlanningForms, PlanTheStandardFixture)
{
    const FormCase& c = GetParam();
    NdsFixture fixture;
    // Planning reads the catalog from the fetch folder, so the files have to be there before the
    // planner is called.
    fixture.prefetch();
    // The SQL runs on the product database that the fixture has already created, so UPDATE
    // statements can change the versions it reports. This must happen before planning reads them.
    if (*c.deviceSql)
        TestSupport::makeDatabase(fixture.productDatabasePath(), c.deviceSql);
    ClientConfig config = fixture.config();
    // The rows with force partial differ from the others only in this setting, so it has to be set
    // before the plan is made.
    config.setForcePartialUpdates(c.forcePartial);
    UpdatePlanner planner(config);
    UpdatePlan plan;
    c.plan(planner, plan);
    EXPECT_EQ(describe(plan), c.expected) << c.name;
}

namespace {
// Constants at namespace scope can be used in the lambdas below without a capture.
const Product kProduct = NdsFixture::product();
const UpdateRegion kRegion1 = NdsFixture::region(1);
const UpdateRegion kRegion2 = NdsFixture::region(2);
} // namespace

// The device starts at version 1. Within a region the metadata, block -1, comes before block 1.
// The product-level steps, region -1, come last, except when planProduct() is given both versions:
// there they come first. Force partial turns 1 to 2 and 2 to 3 of block 1 into 0 to 3 and leaves
// the metadata steps alone. In the last row region 1 claims 1 and its blocks are at 2, so the
// region starts from 1 but the product level from 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanningForms,
    testing::Values(
        FormCase{"product from the device",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planProduct(kProduct, 3, plan); },
                 "R1B-1:1>2 R1B-1:2>3 R1B1:1>2 R1B1:2>3 R2B-1:1>2 R2B-1:2>3 R2B1:1>2 R2B1:2>3 "
                 "R-1B-1:1>2 R-1B-1:2>3"},
        FormCase{"product from the device, force partial",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planProduct(kProduct, 3, plan); },
                 "R1B-1:1>2 R1B-1:2>3 R1B1:0>3 R2B-1:1>2 R2B-1:2>3 R2B1:0>3 R-1B-1:1>2 R-1B-1:2>3", true},
        FormCase{"product between catalog versions",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planProduct(kProduct, 2, 3, plan); },
                 "R-1B-1:2>3 R1B-1:2>3 R1B1:2>3 R2B-1:2>3 R2B1:2>3"},
        FormCase{"region from the device brings the product level along",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planRegion(kRegion1, 3, plan); },
                 "R1B-1:1>2 R1B-1:2>3 R1B1:1>2 R1B1:2>3 R-1B-1:1>2 R-1B-1:2>3"},
        FormCase{"region whose product level is already there",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planRegion(kRegion2, 2, plan); },
                 "R2B-1:1>2 R2B1:1>2", false,
                 "UPDATE bBlockCompVersionTable SET versionId = 2 WHERE updateRegionId = -1;"},
        FormCase{"region already at the target plans nothing",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planRegion(kRegion1, 1, plan); }, ""},
        FormCase{"region between catalog versions",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planRegion(kRegion2, 1, 2, plan); },
                 "R2B-1:1>2 R2B1:1>2 R-1B-1:1>2"},
        // The product level starts from the highest block version of the whole product.
        FormCase{"dirty region whose blocks went ahead continues from its claimed version",
                 [](UpdatePlanner& p, UpdatePlan& plan) { p.planRegion(kRegion1, 3, plan); },
                 "R1B-1:1>2 R1B-1:2>3 R1B1:1>2 R1B1:2>3 R-1B-1:2>3", false,
                 "UPDATE updateRegionTable SET isDirty = 1 WHERE updateRegionId = 1;"
                 "UPDATE bBlockCompVersionTable SET versionId = 2 WHERE updateRegionId = 1;"}),
    TestSupport::CaseName());

// --- refusals ------------------------------------------------------------------------------------

TEST(PlanningErrors, RegionMinusOneIsRefusedFirst)
{
    NdsFixture fixture; // no catalog fetched: the region check comes before anything else
    const ClientConfig config = fixture.config();
    UpdatePlanner planner(config);
    UpdatePlan plan;
    // In a plan, region -1 marks the product level, so it cannot be requested as a region of its
    // own.
    const UpdateRegion none = NdsFixture::region(-1);
    // Covers both overloads, the one that starts from the device and the one with an explicit
    // from-version. The refusal has to be the same for both.
    for (const auto& call :
         std::vector<PlanCall>{[&](UpdatePlanner&p, UpdatePlan&out) { p.planRegion(none, 3, out); },
                               [&](UpdatePlanner&p, UpdatePlan&out) { p.planRegion(none, 1, 3, out); }}) {
        TestSupport::expectThrow<Exception::UpdateRegionNotFoundError>(
            [&] { call(planner, plan); },
            [&](const Exception::UpdateRegionNotFoundError& error) {
                EXPECT_EQ(error.getUpdateRegion(), none);
            });
    }
}

TEST(PlanningErrors, MissingCatalogUnknownVersionsProductsAndRegions)
{
    NdsFixture fixture;
    const ClientConfig config = fixture.config();
    UpdatePlanner planner(config);
    UpdatePlan plan;
    // Must come before prefetch(), which supplies the catalog. Even with both versions given,
    // planning cannot do without it.
    EXPECT_THROW(planner.planProduct(kProduct, 1, 3, plan), Exception::CatalogNotFoundError);

    fixture.prefetch();
    TestSupport::expectThrow<Exception::UpdateNotFoundError>(
        [&] { planner.planProduct(kProduct, 4, plan); },
        [&](const Exception::UpdateNotFoundError& error) {
            // The call names only the target 4; the from-version 1 in the error was read from the
            // device.
            EXPECT_EQ(error.getFromVersion(), 1);
            EXPECT_EQ(error.getToVersion(), 4);
        });
    // Supplier and database are known, only the product number differs, and that alone must be
    // enough for a refusal.
    EXPECT_THROW(planner.planProduct(Product(1, 2, 4), 3, plan), Exception::ProductNotFoundError);
    EXPECT_THROW(planner.planRegion(NdsFixture::region(7), 3, plan), Exception::UpdateRegionNotFoundError);
}

// Follows the rule for blocks that went ahead through a complete planning call. With claim 1 and
// blocks at 3, target 2 has no version to start from, so planRegion() has to throw instead of
// planning a step.
TEST(PlanningErrors, DirtyRegionThatTheTargetCannotRepair)
{
    NdsFixture fixture;
    fixture.prefetch();
    // Region 1 claims 1 but its blocks reached 3: version 2 lies between.
    TestSupport::makeDatabase(fixture.productDatabasePath(),
                              "UPDATE updateRegionTable SET isDirty = 1 WHERE updateRegionId = 1;"
                              "UPDATE bBlockCompVersionTable SET versionId = 3 WHERE updateRegionId = 1;");
    const ClientConfig config = fixture.config();
    UpdatePlanner planner(config);
    UpdatePlan plan;
    RecordingPrinter log;
    TestSupport::expectThrow<Exception::UpdateNotPossibleError>(
        [&] { planner.planRegion(kRegion1, 2, plan); },
        [&](const Exception::UpdateNotPossibleError& error) {
            EXPECT_EQ(error.getUpdateRegion(), kRegion1);
            EXPECT_EQ(error.getToVersion(), 2);
        });
    // The message gives the claimed version 1, not the version 3 that the blocks reached.
    EXPECT_TRUE(log.contains("E Unable to update S:1 B:2 P:3 UR:1 from dirty version 1 to version 2"));
    // A refused call must not leave steps behind that the caller could go on to install.
    EXPECT_TRUE(plan.empty());
}

TEST(PlanningErrors, UnavailableCatalogStep)
{
    NdsFixture fixture;
    fixture.prefetch();
    // Changes the fetched copy of the catalog, so it has to follow prefetch(). Just one step is
    // switched off: block 1 of region 2 from version 2 to 3.
    TestSupport::makeDatabase(
        fixture.fetchedPath(NdsFixture::catalogRelativePath()),
        "UPDATE statistics SET isAvailable = 0 WHERE fromVersionId = 2 AND updateRegionId = 2 "
        "AND buildingBlockId = 1;");
    const ClientConfig config = fixture.config();
    UpdatePlanner planner(config);
    UpdatePlan plan;
    TestSupport::expectThrow<Exception::UpdateNotAvailableError>(
        [&] { planner.planProduct(kProduct, 3, plan); },
        [&](const Exception::UpdateNotAvailableError& error) {
            EXPECT_EQ(error.getBuildingBlock(), BuildingBlock(kRegion2, 1));
            // The step from 1 to 2 is still available, so the error has to name 2 to 3 instead of
            // the requested way from 1 to 3.
            EXPECT_EQ(error.getFromVersion(), 2);
            EXPECT_EQ(error.getToVersion(), 3);
        });
    // Only the unavailable pair is refused; region 1 still plans.
    plan.clear();
    // Region 1 needs its own steps and those of the product level, and none of these were switched
    // off.
    EXPECT_NO_THROW(planner.planRegion(kRegion1, 3, plan));
}

TEST(PlanningErrors, ProductDatabaseOutsideTheRootFolderIsRefused)
{
    NdsFixture fixture;
    fixture.prefetch();
    // The root database names the file of each product. This uri climbs out of the root folder
    // into the fetch folder, so it has to be refused with a SanityError and not be treated as a
    // missing file.
    TestSupport::makeDatabase(fixture.rootDatabasePath(),
                              "UPDATE productDbTable SET uri = '../fetch/PRODUCT.NDS';");
    const ClientConfig config = fixture.config();
    UpdatePlanner planner(config);
    UpdatePlan plan;
    EXPECT_THROW(planner.planProduct(kProduct, 3, plan), Exception::SanityError);
}
