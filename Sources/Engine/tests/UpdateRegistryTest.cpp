/*
 * Checks that the update registry gives every transition a lasting id, derives its first state
 * from the sizes and keeps that state consistent while several threads use it. Updates come from
 * the RegionUpdate and ProductUpdate helpers and enter through AddUpdate; the returned id is then
 * the handle for reading the entry and for moving its state. Each test has a registry of its own,
 * so ids start at 1 and can be written out as numbers. Adding a known transition again replaces
 * its entry, unless a fetch is running.
 */
#include "RecordingLogger.h"
#include "UpdateInfos.h"

#include <Chartfix/CUpdateRegistry.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace NChartfix;
using namespace ChartfixTest;

TEST(UpdateRegistry, IdsAreStablePerTransition)
{
    // Each new id comes from changing one part of the transition: region, version pair, installed
    // version, product update instead of region update, and product. A repeat uses up no number,
    // so after 1, 2 and the repeated 1 the next new transition gets 3.
    CUpdateRegistry registry;
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 1, 1, 3)), 1);
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(2, 1, 1, 3)), 2);
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 1, 1, 3)), 1) << "same transition, same id";
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 1, 3, 0)), 3) << "another version pair";
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 2, 1, 3)), 4) << "another installed version";
    EXPECT_EQ(registry.AddUpdate(ProductUpdate(1, 1, 3)), 5);
    EXPECT_EQ(registry.AddUpdate(ProductUpdate(1, 1, 3)), 5);
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 1, 1, 3, TSizes(), nullptr, 4)), 6) << "another product";
}

TEST(UpdateRegistry, InitialStateFollowsTheSizes)
{
    struct Case
    {
        TSizes sizes;
        TUpdateState state;
    };
    // In the third row a single unknown size is enough for EStateUnknown, although the update is
    // flagged as fetched.
    const Case cases[] = {
        {TSizes{1000, 0, false}, EStateAvailable},
        {TSizes{1000, 1000, true}, EStateFetched},
        {TSizes{1000, kUnknownSize, true}, EStateUnknown},
        {TSizes{kUnknownSize, 0, false}, EStateUnknown},
    };
    CUpdateRegistry registry;
    int region = 1;
    for (const Case& c : cases) {
        // Every case gets a region of its own, and so a separate entry. The message subtracts 1
        // because the region has already moved on.
        const int32_t id = registry.AddUpdate(RegionUpdate(region++, 1, 1, 2, c.sizes));
        EXPECT_EQ(registry.GetUpdateState(id), c.state) << "region " << region - 1;
    }
}

TEST(UpdateRegistry, AddingAgainKeepsARunningFetchOrInstall)
{
    ScopedRecordingLogger logger;
    CUpdateRegistry registry;
    const int32_t id = registry.AddUpdate(RegionUpdate(1, 1, 1, 2, TSizes{1000, 0, false}));
    registry.SetUpdateState(id, EStateFetching);
    // The offered information says fetched, but the entry is in EStateFetching, so the call only
    // returns the known id and changes neither state nor data.
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(1, 1, 1, 2, TSizes{1000, 1000, true})), id);
    EXPECT_EQ(registry.GetUpdateState(id), EStateFetching);
    EXPECT_FALSE(registry.GetUpdate(id)->IsFetched()) << "the old information stays";

    // Once the fetch is over, adding replaces the entry, and the state follows the new sizes: from
    // EStateFetched back to EStateAvailable. The log shows this as a removal and an addition under
    // the same id.
    registry.SetUpdateState(id, EStateFetched);
    registry.AddUpdate(RegionUpdate(1, 1, 1, 2, TSizes{1000, 0, false}));
    EXPECT_EQ(registry.GetUpdateState(id), EStateAvailable);
    EXPECT_TRUE(logger->Contains("I CUpdateRegistry::RemoveUpdate: [1], state: EStateFetched"));
    EXPECT_TRUE(logger->Contains("I CUpdateRegistry::AddUpdate: [1], state: EStateAvailable"));
    EXPECT_TRUE(logger->Contains("I CUpdateRegistry::SetUpdateState(aUpdateId=1, aNewState=EStateFetching)"));
}

TEST(UpdateRegistry, UnknownIdsNeverRaise)
{
    ScopedRecordingLogger logger;
    CUpdateRegistry registry;
    EXPECT_FALSE(registry.GetUpdate(12));
    EXPECT_FALSE(registry.GetUpdateSource(12));
    EXPECT_EQ(registry.GetUpdateState(12), EStateDoesNotExist);
    EXPECT_TRUE(logger->Contains("E CUpdateRegistry::GetUpdateState(): Non-existent updateId: 12"));
    // Setting a state must not create an entry, so the id is still unknown afterwards.
    registry.SetUpdateState(12, EStateFetched);
    EXPECT_EQ(registry.GetUpdateState(12), EStateDoesNotExist);
    // GetUpdateState reports EStateDoesNotExist for this id, yet an exchange that expects exactly
    // that state has to fail, or it would bring an entry into being.
    EXPECT_FALSE(registry.ExchangeUpdateState(12, EStateDoesNotExist, EStateFetched));
}

TEST(UpdateRegistry, RemoveAllStartsTheIdsAgain)
{
    CUpdateRegistry registry;
    registry.AddUpdate(RegionUpdate(1, 1, 1, 2));
    const int32_t second = registry.AddUpdate(RegionUpdate(2, 1, 1, 2));
    EXPECT_EQ(second, 2);
    registry.RemoveAllUpdates();
    EXPECT_FALSE(registry.GetUpdate(second));
    // Region 2 had id 2 and now gets 1, the id that region 1 had before. Ids kept from before
    // RemoveAllUpdates must therefore not be used any more.
    EXPECT_EQ(registry.AddUpdate(RegionUpdate(2, 1, 1, 2)), 1);
}

TEST(UpdateRegistry, ExchangeSetsOnlyFromTheExpectedState)
{
    CUpdateRegistry registry;
    const int32_t id = registry.AddUpdate(RegionUpdate(1, 1, 1, 2));
    // The entry starts as EStateAvailable, so an exchange expecting EStateFetching returns false
    // and leaves it alone.
    EXPECT_FALSE(registry.ExchangeUpdateState(id, EStateFetching, EStateAvailable));
    EXPECT_EQ(registry.GetUpdateState(id), EStateAvailable);
    EXPECT_TRUE(registry.ExchangeUpdateState(id, EStateAvailable, EStateFetching));
    EXPECT_EQ(registry.GetUpdateState(id), EStateFetching);
}

// A snapshot handed out stays whole while the entry is replaced and the registry emptied.
TEST(UpdateRegistry, SnapshotsOutliveTheirEntries)
{
    CUpdateRegistry registry;
    const int32_t id = registry.AddUpdate(RegionUpdate(1, 1, 1, 2, TSizes{100, 0, false}));
    const auto snapshot = registry.GetUpdate(id);
    // The entry is not being fetched, so this really replaces it; the snapshot must go on showing
    // the old size of 100 and not fetched.
    registry.AddUpdate(RegionUpdate(1, 1, 1, 2, TSizes{100, 100, true}));
    registry.RemoveAllUpdates();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->GetDataSizeInBytes(), 100);
    EXPECT_FALSE(snapshot->IsFetched());
}

TEST(UpdateRegistry, StateNames)
{
    EXPECT_EQ(ToString(EStateDoesNotExist), "EStateDoesNotExist");
    EXPECT_EQ(ToString(EStateRemovingFetched), "EStateRemovingFetched");
    EXPECT_EQ(ToString(EStateInstalled), "EStateInstalled");
    std::ostringstream out;
    out << EStateFetching;
    EXPECT_EQ(out.str(), "EStateFetching");
}

// Catalog jobs add, fetch jobs move states and look up, the GUI thread reads and cancels, all at
// once: ids stay unique per transition and every read sees a whole entry.
TEST(UpdateRegistry, UsedFromSeveralThreads)
{
    CUpdateRegistry registry;
    constexpr int kRegions = 20;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&registry] {
            for (int round = 0; round < 50; ++round) {
                // Whichever thread is ahead, regions 1 to r-1 are already registered when region r
                // is first added, so r always receives id r.
                for (int region = 1; region <= kRegions; ++region)
                    EXPECT_EQ(registry.AddUpdate(RegionUpdate(region, 1, 1, 2)), region);
            }
        });
    }
    // Moves states and reads while the others add. The exchange results are ignored, because an
    // adder may reset the state in between.
    threads.emplace_back([&registry, &stop] {
        while (!stop) {
            for (int id = 1; id <= kRegions; ++id) {
                registry.ExchangeUpdateState(id, EStateAvailable, EStateFetching);
                // The id may not have been added yet, so an empty result is allowed; an entry that
                // is there must belong to its region.
                if (const auto update = registry.GetUpdate(id)) {
                    EXPECT_EQ(update->GetUpdateRegion()->getId(), id);
                }
                registry.ExchangeUpdateState(id, EStateFetching, EStateFetched);
                registry.SetUpdateState(id, EStateAvailable);
            }
        }
    });
    // The first three add in a fixed order, so the ids 1..20 belong to regions 1..20.
    for (std::size_t i = 0; i < 3; ++i)
        threads[i].join();
    // Set only after the adding threads are joined, so that the fourth thread can run alongside
    // all of their rounds. It is joined before the last check and before the registry and flag it
    // refers to go away.
    stop = true;
    threads[3].join();
    for (int id = 1; id <= kRegions; ++id)
        EXPECT_EQ(registry.GetUpdate(id)->GetUpdateRegion()->getId(), id);
}
