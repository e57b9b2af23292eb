/*
 * Installs small plans into the fixture's databases and checks the outcome from three sides: the
 * events sent to the observer, the log lines, and the tables as the sqlite command line reads
 * them. The base fixture fetches the update files and registers the observer before a test body
 * runs, and each install call then builds its own Installer. Derived fixtures pass a callback that
 * alters the mirrored transactions, so the installer meets faulty update files or summaries.
 */
#include "install/Installer.h"

#include <Veltor/Nds/Update/Exception.h>

#include "api/ClientConfigAccess.h"
#include <Veltor/Nds/Update/IUpdateObserver.h>

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"
#include <Veltor/Nds/Update/ClientConfig.h>

#include "ExpectThrow.h"
#include <algorithm>

#include <gtest/gtest.h>
#include <sstream>

using namespace Veltor::Nds::Update;
using TestSupport::MirrorTransaction;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;

namespace {

// Keeps every event as one line of text, progress reports apart.
class EventLog : public IUpdateObserver
{
public:
    void onUpdateProgress(int percent) override { progress.push_back(percent); }
    void onUpdateRegionFinished(const UpdateRegion& r, int from, int to) override
    {
        add("regionFinished", r.getId(), from, to);
    }
    // The overload without versions gets a label of its own and 0->0, so a test can tell which of
    // the two overloads was called.
    void onUpdateRegionFinished(const UpdateRegion& r) override { add("regionFinishedOld", r.getId(), 0, 0); }
    void onUpdateRegionStarted(const UpdateRegion& r, int from, int to) override
    {
        add("regionStarted", r.getId(), from, to);
    }
    void onBuildingBlockStarted(const BuildingBlock& b, int from, int to) override
    {
        add("blockStarted", b.getId(), from, to);
    }
    void onBuildingBlockFinished(const BuildingBlock& b, int from, int to) override
    {
        add("blockFinished", b.getId(), from, to);
    }

    std::vector<std::string> events;
    std::vector<int> progress;

private:
    // Gives lines such as "regionStarted 1 1->2", which the tests compare as whole lists, order
    // included.
    void add(const char* what, int id, int from, int to)
    {
        std::ostringstream line;
        line << what << " " << id << " " << from << "->" << to;
        events.push_back(line.str());
    }
};

// Unlike a step's versions, the number of operations has no part in the ordering tests; here it
// gives the installer the step's share of the work.
UpdateStep step(int region, int block, int from, int to, int operations)
{
    UpdateStep s;
    s.updateRegionId = region;
    s.buildingBlockId = block;
    s.fromVersion = from;
    s.toVersion = to;
    s.numOperations = operations;
    return s;
}

// The output has columns parted by a bar and a line feed after each row, hence expected texts such
// as "2|0\n".
std::string cli(const std::string& path, const std::string& sql)
{
    return TestSupport::sqliteCli(path, sql);
}

// The index of the first line containing the text, or -1.
int lineOf(const std::vector<std::string>& lines, const std::string& text)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

class InstallerTest : public ::testing::Test
{
protected:
    // The callback has to come in through the constructor: the files are fetched in this body,
    // before a derived class's own body could change anything.
    explicit InstallerTest(NdsFixture::Tamper tamper = nullptr)
        : mFixture(std::move(tamper)), mConfig(mFixture.config())
    {
        mFixture.prefetch();
        mConfig.setUpdateObserver(mEvents);
    }

    void install(const UpdatePlan& plan, bool wholeProduct)
    {
        Installer(mConfig, NdsFixture::product()).install(plan, wholeProduct);
    }

    // The metadata step stands first, yet OneRegionRunInOrder finds block 1 executed before it:
    // the installer orders the plan itself, and callers need not sort.
    const UpdatePlan mRegionOnePlan = {step(1, -1, 1, 2, 3), step(1, 1, 1, 2, 2)};
    // Must be declared before mConfig, which is initialised from it.
    NdsFixture mFixture;
    ClientConfig mConfig;
    EventLog mEvents;
};

} // namespace

TEST_F(InstallerTest, OneRegionRunInOrder)
{
    // Has to exist before the installation, since it becomes the current log printer when
    // constructed and sees only lines written after that.
    RecordingPrinter printer;
    install(mRegionOnePlan, false);

    // The metadata step sends no block events of its own; only block 1 appears between the
    // region's start and finish.
    EXPECT_EQ(mEvents.events, (std::vector<std::string>{"regionStarted 1 1->2", "blockStarted 1 1->2",
                                                        "blockFinished 1 1->2", "regionFinished 1 1->2"}));
    EXPECT_EQ(mEvents.progress.back(), 100);
    const auto lines = printer.lines();
    const int started = lineOf(lines, "I Started updating S:1 B:2 P:3 UR:1 from version 1 to 2");
    const int executed = lineOf(lines, "I Updates executed for S:1 B:2 P:3 UR:1 BB:1 from version 1 to 2");
    const int metadata = lineOf(lines, "I Updates executed for S:1 B:2 P:3 UR:1 BB:-1 from version 1 to 2");
    // Product and region are marked dirty at the old version, after the steps have been executed
    // and before they are finalized.
    const int product = lineOf(lines, "D Setting S:1 B:2 P:3 to version 1 (dirty)");
    const int region = lineOf(lines, "D Setting S:1 B:2 P:3 UR:1 to version 1 (dirty)");
    const int finalized = lineOf(lines, "I Updates finalized for S:1 B:2 P:3 UR:1 BB:1 from version 1 to 2");
    const int finished = lineOf(lines, "I Finished updating S:1 B:2 P:3 UR:1 from version 1 to 2");
    // lineOf gives -1 for a missing line. With started at least 0 and each index greater than the
    // one before, a missing line fails the check just as a misplaced one does; the indexes are
    // printed to show which.
    EXPECT_TRUE(started >= 0 && started < executed && executed < metadata && metadata < product &&
                product < region && region < finalized && finalized < finished)
        << started << " " << executed << " " << metadata << " " << product << " " << region << " "
        << finalized << " " << finished;
    // Here -1 is the wanted answer: the warning must be absent.
    EXPECT_EQ(lineOf(lines, "Detected version mismatch"), -1);

    // Only a whole-product installation records the product's version and clears its mark.
    EXPECT_EQ(cli(mFixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "1|1\n");
    EXPECT_EQ(cli(mFixture.productDatabasePath(),
                  "SELECT versionId, isDirty FROM updateRegionTable WHERE updateRegionId = 1"),
              "2|0\n");
}

TEST_F(InstallerTest, OldClientApiHearsOnlyTheRegionFinishing)
{
    // Set before the installation, because the configured API version decides which observer calls
    // are made. With this older one the start and block events fall away and the region's finish
    // comes through the overload without versions.
    detail::overrideApiVersion(mConfig, 20141030);
    install(mRegionOnePlan, false);
    EXPECT_EQ(mEvents.events, (std::vector<std::string>{"regionFinishedOld 1 0->0"}));
}

TEST_F(InstallerTest, ProductLevelRunSendsNoRegionEvents)
{
    // With region and block both -1 there is no region to report. The new version shows in the
    // component table's row for region -1 instead.
    install({step(-1, -1, 1, 2, 2)}, false);
    EXPECT_TRUE(mEvents.events.empty());
    EXPECT_EQ(cli(mFixture.productDatabasePath(),
                  "SELECT versionId FROM bBlockCompVersionTable WHERE updateRegionId = -1"),
              "2\n");
}

TEST_F(InstallerTest, RunWithoutTransactionsChangesNothing)
{
    // The shell's .sha3sum hashes the database's content, so equal output before and after means
    // that no table content changed.
    const std::string before = cli(mFixture.productDatabasePath(), ".sha3sum");
    install({step(5, -1, 1, 2, 0)}, false);
    EXPECT_TRUE(mEvents.events.empty());
    // A run with nothing to do still reports completion, once and without intermediate values.
    EXPECT_EQ(mEvents.progress, std::vector<int>{100});
    EXPECT_EQ(cli(mFixture.productDatabasePath(), ".sha3sum"), before);
    // Not even the dirty mark is set on the product, unlike in a run that has work to do.
    EXPECT_EQ(cli(mFixture.rootDatabasePath(), "SELECT isDirty FROM productDbTable"), "0\n");
}

TEST_F(InstallerTest, RunMustEndWithMetadata)
{
    // The plan holds block 1 of region 1 but no step with block -1 to close the run, which is
    // refused with an error and not installed as it stands.
    TestSupport::expectThrow<Exception::SanityError>(
        [&] { install({step(1, 1, 1, 2, 2)}, false); },
        "Sanity check failed: Update block does not end with metadata update");
}

TEST_F(InstallerTest, WholeProductOfAnEmptyPlanRecordsTheBlockVersion)
{
    // Puts in a version and a mark that the installation must replace; the 1|0 read afterwards
    // could not come from an untouched row.
    TestSupport::sqliteCli(mFixture.rootDatabasePath(),
                           "UPDATE productDbTable SET versionId = 7, isDirty = 1");
    install({}, true);
    EXPECT_EQ(cli(mFixture.rootDatabasePath(), "SELECT versionId, isDirty FROM productDbTable"), "1|0\n");
    EXPECT_TRUE(mEvents.events.empty());
}

TEST_F(InstallerTest, DeleteAfterInstallRemovesTheRunsFilesButNotTheSummary)
{
    // Set before install, which builds the Installer from this configuration.
    mConfig.setDeleteAfterInstall(true);
    install(mRegionOnePlan, false);
    for (const char* name : {"R1_BB1.SQL", "R1_META.SQL"})
        EXPECT_FALSE(TestSupport::exists(mFixture.fetchedPath(NdsFixture::resourceRelativePath(1, name))))
            << name;
    // This file belongs to region 2, which the plan does not touch. Deletion is bound to the files
    // of the installed run, and the summary stays as well.
    EXPECT_TRUE(TestSupport::exists(mFixture.fetchedPath(NdsFixture::resourceRelativePath(1, "R2_BB1.SQL"))));
    EXPECT_TRUE(TestSupport::exists(mFixture.fetchedPath(NdsFixture::summaryRelativePath(1, 2))));
}

namespace {
// The callback changes only region 1's metadata transaction from version 1 and leaves the others
// as the fixture made them.
class InstallerMismatchTest : public InstallerTest
{
protected:
    // The metadata leaves region 1 dirty, as a faulty update would.
    InstallerMismatchTest()
        : InstallerTest([](MirrorTransaction& t) {
              if (t.sourceUri == "R1_META.SQL" && t.fromVersion == 1) {
                  // Both texts are 11 characters long, so the replacement fits exactly. If the
                  // fixture's SQL no longer held the searched text, find would give npos and
                  // replace would throw, so the test could not pass by accident.
                  const auto at = t.content.find("isDirty = 0");
                  t.content.replace(at, 11, "isDirty = 1");
              }
          })
    {}
};
} // namespace

TEST_F(InstallerMismatchTest, RegionLeftDirtyByTheUpdateIsCorrected)
{
    RecordingPrinter printer;
    // The version itself is right, 2 as expected; the dirty mark alone makes it a mismatch. The
    // installer warns and then clears the mark, as the table shows.
    install(mRegionOnePlan, false);
    EXPECT_TRUE(printer.contains(
        "W Detected version mismatch for the update region S:1 B:2 P:3 UR:1. Expected 2 but have 2 (dirty)"));
    EXPECT_EQ(cli(mFixture.productDatabasePath(),
                  "SELECT versionId, isDirty FROM updateRegionTable WHERE updateRegionId = 1"),
              "2|0\n");
}

namespace {
// The negative count enters through the summary, while the test below puts further negative values
// directly into the plan's steps.
class InstallerWeightTest : public InstallerTest
{
protected:
    // A summary that claims a negative number of operations for region 1's block update.
    InstallerWeightTest()
        : InstallerTest([](MirrorTransaction& t) {
              if (t.sourceUri == "R1_BB1.SQL" && t.fromVersion == 1)
                  t.numOperations = -5;
          })
    {}
};
} // namespace

TEST_F(InstallerWeightTest, NegativeOperationsAndSizesWeighNothing)
{
    // The values are negative in two ways: -3 operations for the metadata and a size of -5242880
    // for the partial block. Both must count as zero and not be subtracted from the plan's total.
    UpdateStep metadata = step(1, -1, 1, 2, -3);
    UpdateStep block = step(1, 1, 1, 2, 2);
    block.partial = 1;
    block.dataSize = -(5 << 20);
    // Region 2's run carries the whole weight of the plan, so its progress must show.
    install({metadata, block, step(2, -1, 1, 2, 3), step(2, 1, 1, 2, 2)}, false);
    const std::vector<int>& progress = mEvents.progress;
    // A negative weight let into the sum could make the percentage fall or leave its range. The
    // reports must never go down, must pass through a value between 0 and 100, and must end at
    // 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 0 && p < 100; }));
    EXPECT_EQ(progress.back(), 100);
}
