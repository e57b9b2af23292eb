/*
 * Checks the totals that InfoCollectorImpl puts into an UpdateInfo: operations, bytes needed,
 * bytes already fetched, and the fetched and partial flags. collect() plans from the version on
 * the device and gathers the totals for that plan. The expected sizes are measured in the mirror
 * folder, so they follow the fixture's files. The cases differ mainly in the state of the fetch
 * folder: nearly empty, complete, damaged or lacking a summary.
 */
#include "api/RelativePath.h"
#include "plan/InfoCollectorImpl.h"
#include "plan/UpdatePlanner.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::RecordingProgress;

namespace {

// Bytes of the update files (everything but summaries) that the mirror holds for one from-version.
uint64_t updateFileBytes(const NdsFixture& fixture, int fromVersion)
{
    // The target version 0 is only a filler; the folder is found through the from-version.
    const std::filesystem::path folder =
        std::filesystem::path(fixture.mirrorDir()) /
        RelativePath::folderOf(SummaryRequest(NdsFixture::product(), fromVersion, 0));
    uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".NUS")
            total += entry.file_size();
    return total;
}

class UpdateInfoTest : public testing::Test
{
protected:
    // The plan stays in mPlan, so a case can examine it after the call.
    UpdateInfo collect(int toVersion, RecordingProgress* progress = nullptr)
    {
        UpdatePlanner(mConfig).planProduct(NdsFixture::product(), toVersion, mPlan);
        UpdateInfo info;
        const InfoCollectorImpl collector(mConfig);
        if (progress)
            collector.getInfo(NdsFixture::product(), mPlan, info, *progress);
        else
            collector.getInfo(NdsFixture::product(), mPlan, info);
        return info;
    }

    // Has to be declared first, since mConfig and mAllBytes are both initialized from it.
    NdsFixture mFixture;
    ClientConfig mConfig = mFixture.config();
    UpdatePlan mPlan;
    uint64_t mAllBytes = updateFileBytes(mFixture, 1) + updateFileBytes(mFixture, 2);
};

} // namespace

TEST_F(UpdateInfoTest, NothingFetchedYet)
{
    TestSupport::writeFile(
        mFixture.fetchedPath(NdsFixture::catalogRelativePath()),
        TestSupport::readFile(mFixture.mirrorDir() + "/" + NdsFixture::catalogRelativePath()));
    RecordingProgress progress;
    const UpdateInfo info = collect(3, &progress);
    // 1 -> 2: 3 + 3 per region, 2 product-level; 2 -> 3: 1 + 3 and 2 + 3 for the regions, 2 product-level.
    EXPECT_EQ(info.getNumOperations(), 25u);
    EXPECT_EQ(info.getDataSize(), mAllBytes);
    EXPECT_EQ(info.getFetchedDataSize(), 0u);
    EXPECT_FALSE(info.isFetched());
    // The step from 2 to 3 makes this update partial; a plan that ends at version 2 is not.
    EXPECT_TRUE(info.isPartial());
    EXPECT_TRUE(progress.isMonotonic());
    EXPECT_EQ(progress.last(), 100);
}

TEST_F(UpdateInfoTest, EverythingFetched)
{
    mFixture.prefetch();
    RecordingProgress validation;
    // Progress of the validation is reported through the configuration, apart from the observer
    // passed to getInfo(), so it must be set before collect().
    mConfig.setValidationObserver(validation);
    const UpdateInfo info = collect(3);
    EXPECT_TRUE(info.isFetched());
    EXPECT_EQ(info.getFetchedDataSize(), mAllBytes);
    EXPECT_EQ(info.getDataSize(), mAllBytes);
    EXPECT_TRUE(validation.isMonotonic());
    EXPECT_EQ(validation.last(), 100);
}

TEST_F(UpdateInfoTest, IncrementalOnlyIsNotPartial)
{
    mFixture.prefetch();
    const UpdateInfo info = collect(2);
    EXPECT_FALSE(info.isPartial());
    EXPECT_TRUE(info.isFetched());
    EXPECT_EQ(info.getDataSize(), updateFileBytes(mFixture, 1));
    EXPECT_EQ(info.getNumOperations(), 14u);
}

TEST_F(UpdateInfoTest, DamagedUpdateFileIsNotFetched)
{
    mFixture.prefetch();
    const std::string damaged = mFixture.fetchedPath(NdsFixture::resourceRelativePath(2, "R1_BB1.NDS"));
    // Read before the file is overwritten, because the expected total drops by the size of the
    // intact file and not by that of the damaged text.
    const uint64_t damagedSize = std::filesystem::file_size(damaged);
    TestSupport::writeFile(damaged, "not the block database");
    const UpdateInfo info = collect(3);
    EXPECT_FALSE(info.isFetched());
    EXPECT_EQ(info.getFetchedDataSize(), mAllBytes - damagedSize);
}

TEST_F(UpdateInfoTest, MissingSummaryCountsItsWholeStepAsNotFetched)
{
    mFixture.prefetch();
    // The update files of 2 to 3 are still on disk, but without their summary none of their bytes
    // count as fetched.
    std::filesystem::remove(mFixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3)));
    RecordingProgress progress;
    const UpdateInfo info = collect(3, &progress);
    EXPECT_FALSE(info.isFetched());
    EXPECT_EQ(info.getFetchedDataSize(), updateFileBytes(mFixture, 1));
    EXPECT_TRUE(progress.isMonotonic());
    EXPECT_EQ(progress.last(), 100);
}

TEST_F(UpdateInfoTest, EmptyPlanIsFetchedAndEmpty)
{
    mFixture.prefetch();
    // The device is already at version 1, so no step is planned. With nothing left to fetch, the
    // update counts as fetched.
    const UpdateInfo info = collect(1);
    EXPECT_TRUE(mPlan.empty());
    EXPECT_EQ(info.getNumOperations() + info.getDataSize() + info.getFetchedDataSize(), 0u);
    EXPECT_TRUE(info.isFetched());
    EXPECT_FALSE(info.isPartial());
}

TEST_F(UpdateInfoTest, HugeSizesSaturateInsteadOfWrapping)
{
    mFixture.prefetch();
    // Planned here instead of through collect(), because the sizes have to be changed between
    // planning and collecting.
    UpdatePlanner(mConfig).planProduct(NdsFixture::product(), 3, mPlan);
    // Two such steps add up to 2^64 - 2, which still fits into uint64_t. A third would wrap
    // around, so the total has to stop at the maximum, and the progress computed from it must
    // still rise to 100.
    for (UpdateStep& step : mPlan)
        step.dataSize = std::numeric_limits<int64_t>::max();
    UpdateInfo info;
    RecordingProgress progress;
    InfoCollectorImpl(mConfig).getInfo(NdsFixture::product(), mPlan, info, progress);
    EXPECT_EQ(info.getDataSize(), std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(progress.isMonotonic());
    EXPECT_EQ(progress.last(), 100);
}
