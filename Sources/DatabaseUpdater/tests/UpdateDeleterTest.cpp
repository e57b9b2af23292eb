/*
 * Checks which fetched files a deletion removes and which it leaves. Each case plans an update,
 * hands the plan to UpdateDeleter and then looks at the fetch folder, in most cases also at the
 * messages caught by a RecordingPrinter. The deleter learns the file names of a version step from
 * its fetched summary, so a missing or damaged summary leaves the files of that step in place.
 */
#include "fetch/UpdateDeleter.h"
#include "plan/UpdatePlanner.h"

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Veltor::Nds::Update;
using TestSupport::exists;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;

namespace {

class DeletionTest : public testing::Test
{
protected:
    // Planning needs the fetched catalog, so a case has to put it there first. Each call makes its
    // own plan, which lets a case delete twice.
    void deleteProduct(int toVersion)
    {
        UpdatePlan plan;
        UpdatePlanner(mConfig).planProduct(NdsFixture::product(), toVersion, plan);
        UpdateDeleter(mConfig).deleteUpdate(NdsFixture::product(), plan);
    }

    void deleteRegion(int regionId, int toVersion)
    {
        UpdatePlan plan;
        UpdatePlanner(mConfig).planRegion(NdsFixture::region(regionId), toVersion, plan);
        UpdateDeleter(mConfig).deleteUpdate(NdsFixture::region(regionId), plan);
    }

    bool fetched(int fromVersion, const std::string& name) const
    {
        return exists(mFixture.fetchedPath(NdsFixture::resourceRelativePath(fromVersion, name)));
    }

    // Must stay above mConfig, whose initializer calls mFixture.config(); members are built in the
    // order of declaration.
    NdsFixture mFixture;
    ClientConfig mConfig = mFixture.config();
};

} // namespace

TEST_F(DeletionTest, NeverFetchedUpdateWarnsPerSummaryAndDeletesNothing)
{
    // Only the catalog is copied: planning works, but neither summary can be found.
    TestSupport::writeFile(
        mFixture.fetchedPath(NdsFixture::catalogRelativePath()),
        TestSupport::readFile(mFixture.mirrorDir() + "/" + NdsFixture::catalogRelativePath()));
    RecordingPrinter log;
    deleteProduct(3);
    // One warning per version step, 1 to 2 and 2 to 3, however many regions and blocks share the
    // summary.
    EXPECT_EQ(log.count(" is missing or broken, deletion could be incomplete"), 2);
    EXPECT_TRUE(
        log.contains("W Summary file " + mFixture.fetchedPath(NdsFixture::summaryRelativePath(1, 2))));
    EXPECT_EQ(log.count("Deleting file "), 0);
}

TEST_F(DeletionTest, ProductDeletionRemovesEveryUpdateFileAndKeepsSummaries)
{
    mFixture.prefetch();
    const std::string part =
        mFixture.fetchedPath(NdsFixture::resourceRelativePath(1, "R1_BB1.SQL")) + ".part";
    TestSupport::writeFile(part, "interrupted");
    RecordingPrinter log;
    deleteProduct(3);
    for (const char* name : {"R1_BB1.SQL", "R1_META.SQL", "R2_BB1.SQL", "R2_META.SQL", "PL_META.SQL"})
        EXPECT_FALSE(fetched(1, name)) << name;
    for (const char* name : {"R1_BB1.NDS", "R1_META.SQL", "R2_BB1.NDS", "R2_META.SQL", "PL_META.SQL"})
        EXPECT_FALSE(fetched(2, name)) << name;
    // Five files for each of the two version steps.
    EXPECT_EQ(log.count("I Deleting file "), 10);
    // Summaries, the catalog, files of other updates and ".part" files stay.
    EXPECT_TRUE(exists(mFixture.fetchedPath(NdsFixture::summaryRelativePath(1, 2))));
    EXPECT_TRUE(exists(mFixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3))));
    EXPECT_TRUE(exists(mFixture.fetchedPath(NdsFixture::catalogRelativePath())));
    // This file belongs to the installation from version 0, which a plan starting at version 1
    // does not contain.
    EXPECT_TRUE(fetched(0, "R1_BB1.NDS"));
    EXPECT_TRUE(exists(part));

    // A second deletion walks the same files without error.
    RecordingPrinter again;
    EXPECT_NO_THROW(deleteProduct(3));
    // Still 10, although the files are gone: the message follows the names in the summary, not
    // what is on disk.
    EXPECT_EQ(again.count("I Deleting file "), 10);
    EXPECT_EQ(again.count("is missing or broken"), 0);
}

TEST_F(DeletionTest, RegionDeletionKeepsProductLevelFiles)
{
    mFixture.prefetch();
    // A region plan brings product-level steps along, so the deleter itself has to spare
    // PL_META.SQL.
    deleteRegion(1, 3);
    for (int from : {1, 2}) {
        EXPECT_FALSE(fetched(from, "R1_META.SQL"));
        EXPECT_TRUE(fetched(from, "PL_META.SQL"));
        EXPECT_TRUE(fetched(from, "R2_META.SQL"));
    }
    EXPECT_FALSE(fetched(1, "R1_BB1.SQL"));
    EXPECT_FALSE(fetched(2, "R1_BB1.NDS"));
}

TEST_F(DeletionTest, BrokenSummaryProtectsItsFiles)
{
    mFixture.prefetch();
    // Only the summary of 2 to 3 is damaged, so the files of 1 to 2 are still deleted.
    TestSupport::writeFile(mFixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3)), "damaged");
    RecordingPrinter log;
    deleteProduct(3);
    EXPECT_FALSE(fetched(1, "R1_BB1.SQL"));
    EXPECT_TRUE(fetched(2, "R1_BB1.NDS"));
    EXPECT_EQ(log.count("is missing or broken"), 1);
}
