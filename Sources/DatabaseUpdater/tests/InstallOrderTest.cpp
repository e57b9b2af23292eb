/*
 * Checks how an update plan is put in order and cut into runs. A step is told by region, block,
 * origin and target version; block -1 stands for a region's metadata, and region -1 with block -1
 * for the product level. The first test takes an unsorted plan through sort and then runs, while
 * the two tables ask goesBefore about single pairs and give runs plans that already stand in
 * order.
 */
#include "plan/InstallOrder.h"

#include <gtest/gtest.h>

using namespace Veltor::Nds::Update;

namespace {

// Fields other than these four keep what UpdateStep starts with, so steps built here with equal
// arguments compare equal.
UpdateStep step(int region, int block, int from, int to)
{
    UpdateStep s;
    s.updateRegionId = region;
    s.buildingBlockId = block;
    s.fromVersion = from;
    s.toVersion = to;
    return s;
}

} // namespace

TEST(InstallOrder, OneRegionTwoStepsGivesTwoRunsClosedByMetadata)
{
    UpdatePlan plan = {step(1, -1, 5, 6), step(1, 1, 4, 5), step(1, -1, 4, 5), step(1, 2, 4, 5),
                       step(1, 1, 5, 6)};
    InstallOrder::sort(plan);
    // Both steps to 5 and their metadata precede those to 6. Within one version step the blocks go
    // 2, 1, -1, so descending ids also put the metadata last.
    const UpdatePlan expected = {step(1, 2, 4, 5), step(1, 1, 4, 5), step(1, -1, 4, 5), step(1, 1, 5, 6),
                                 step(1, -1, 5, 6)};
    EXPECT_EQ(plan, expected);
    const auto runs = InstallOrder::runs(plan);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[1].back(), step(1, -1, 5, 6));
}

TEST(InstallOrder, PairwiseRules)
{
    // Version 0 as origin is a full installation, as target a removal. For example, 0->6 goes
    // before 4->5 although its target is higher, and with equal targets block 5 (3->5) goes before
    // block 3 (4->5).
    const struct
    {
        const char* rule;
        UpdateStep a, b;
        bool aFirst;
    } cases[] = {
        {"forward product level goes first", step(-1, -1, 4, 5), step(0, 1, 4, 5), true},
        {"backward product level goes last", step(-1, -1, 5, 4), step(9, 1, 4, 5), false},
        {"region before backward product level", step(9, 1, 4, 5), step(-1, -1, 5, 4), true},
        {"region after forward product level", step(0, 1, 4, 5), step(-1, -1, 4, 5), false},
        {"lower region first", step(1, -1, 4, 5), step(2, 7, 4, 5), true},
        {"forward before backward", step(1, -1, 4, 5), step(1, 7, 6, 5), true},
        {"backward after forward", step(1, 7, 6, 5), step(1, -1, 4, 5), false},
        {"full installation before increment", step(1, -1, 0, 6), step(1, 7, 4, 5), true},
        {"increment after full installation", step(1, 7, 4, 5), step(1, -1, 0, 6), false},
        {"lower target first", step(1, -1, 4, 5), step(1, 7, 5, 6), true},
        {"equal targets: higher block first", step(1, 3, 4, 5), step(1, 5, 3, 5), false},
        {"removal after step back", step(1, 7, 6, 0), step(1, -1, 6, 5), false},
        {"step back before removal", step(1, -1, 6, 5), step(1, 7, 6, 0), true},
        {"higher origin first going back", step(1, -1, 7, 6), step(1, 7, 6, 5), true},
        {"metadata closes a step", step(1, 1, 4, 5), step(1, -1, 4, 5), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallOrder::goesBefore(c.a, c.b), c.aFirst) << c.rule;
}

TEST(InstallOrder, RunRules)
{
    const struct
    {
        const char* rule;
        // Handed to runs without sorting, so a new row must list its steps in installation order.
        UpdatePlan sortedPlan;
        std::vector<std::size_t> runSizes;
    } cases[] = {
        {"full installations form one run", {step(1, 2, 0, 6), step(1, 1, 0, 5), step(1, -1, 0, 6)}, {3}},
        {"metadata-only steps chain", {step(1, -1, 4, 5), step(1, -1, 5, 6)}, {2}},
        {"regions never share a run", {step(1, -1, 4, 5), step(2, -1, 4, 5)}, {1, 1}},
        {"steps back of one origin",
         {step(1, 2, 6, 5), step(1, 1, 6, 5), step(1, -1, 6, 5), step(1, 1, 5, 4)},
         {3, 1}},
        {"a run without metadata ends at the next version step",
         {step(1, 3, 4, 5), step(1, 1, 5, 6)},
         {1, 1}},
    };
    for (const auto& c : cases) {
        // Only the run lengths are compared, which is enough because the rows' steps are already
        // in order: {3, 1} means the first three steps and then the last.
        std::vector<std::size_t> sizes;
        for (const auto& run : InstallOrder::runs(c.sortedPlan))
            sizes.push_back(run.size());
        EXPECT_EQ(sizes, c.runSizes) << c.rule;
    }
}
