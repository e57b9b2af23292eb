// The catalog trim job over a generated stick whose fetch folder lies below the disk location,
// with the catalogs checked by the sqlite3 tool.
#include "FolderListing.h"
#include "RecordingLogger.h"
#include "RegisteredStick.h"

#include "jobs/CFetchJob.h"
#include "jobs/CTrimJob.h"

#include "Files.h"

#include <Chartfix/CUpdateClientConfig.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace NChartfix;
using ChartfixTest::FilesBelow;
using ChartfixTest::RegisteredStick;
using ChartfixTest::ScopedRecordingLogger;
namespace fs = std::filesystem;

namespace {

// The path is relative to a fetch folder, so Catalog and CopyIn can put different roots before it.
// The third folder tells the products apart: the test with two products removes the same path with
// 00000002 there.
const std::string kCatalog = "00000001/00000002/00000001/PRODUCT.NUC";

// The stick's updates registered and region 1's update fetched; the trim works with the
// generated stick's root as the disk location (device/, fetch/ and mirror/ below it).
struct TTrimStick
{
    // The updates are registered before the fetch, because the fetch job is built from an id
    // looked up for "P1R1 1->2". Both checks are non-fatal, so after a failed fetch the test body
    // still runs and its own expectations fail as well.
    explicit TTrimStick(int aProducts = 1) : stick(aProducts)
    {
        stick.Register(stick.FileMirror());
        const auto fetch = boost::make_shared<CFetchJob>(stick.Input(stick.IdOf("P1R1 1->2")));
        EXPECT_TRUE(ChartfixTest::RunJob(fetch));
        EXPECT_EQ(fetch->GetError(), EErrorNone);
    }

    // Takes the generated stick's engine settings and swaps in the given disk location. The fetch
    // directory stays the same, so a test can name a location that the fetch folder does not lie
    // below.
    CUpdateClientConfig Config(const std::string& aDiskLocation) const
    {
        const CUpdateClientConfig& engine = stick.stick.Config();
        return CUpdateClientConfig(engine.MapRootPath(), engine.FetchDirectoryPath(), aDiskLocation,
                                   engine.ActionsFilePath(), engine.CacheFilePath(), "eng", "GBR");
    }

    // The config is kept in the member so that it stays valid beside the returned job until the
    // next Run replaces it. RunJob is expected to return true even in tests whose job ends with
    // EErrorUnexpected, so callers must check GetError themselves.
    boost::shared_ptr<CTrimJob> Run(bool aCopyCatalogs, const std::string& aDiskLocation)
    {
        config = std::make_unique<CUpdateClientConfig>(Config(aDiskLocation));
        auto job = boost::make_shared<CTrimJob>(CTrimJobInput{*config, aCopyCatalogs});
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        return job;
    }
    boost::shared_ptr<CTrimJob> Run(bool aCopyCatalogs) { return Run(aCopyCatalogs, Root()); }

    std::string Root() const { return stick.generated.rootDir(); }
    std::string Catalog() const { return stick.FetchDir() + "/" + kCatalog; }
    // The copy of the catalog below a folder of the disk location.
    std::string CopyIn(const std::string& aFolder) const
    {
        // The copies keep the catalog's path below the disk location: for "trimmed_catalogs" the
        // result is Root()/trimmed_catalogs/fetch/ followed by kCatalog.
        return Root() + "/" + aFolder + "/fetch/" + kCatalog;
    }

    RegisteredStick stick;
    // Null until the first Run.
    std::unique_ptr<CUpdateClientConfig> config;
};

// Catalog updates marked unavailable, by the sqlite3 tool.
int Unavailable(const std::string& aCatalog)
{
    // A failing sqlite3 is reported by the exit code check. If it also leaves no number in the
    // output, std::stoi throws, which ends the test as a failure.
    std::string output;
    EXPECT_EQ(TestSupport::run("sqlite3 " + TestSupport::shellQuote(aCatalog) +
                                   " 'SELECT COUNT(*) FROM statistics WHERE isAvailable = 0'",
                               &output),
              0);
    return std::stoi(output);
}

} // namespace

TEST(TrimJob, MarksWhatIsNotOnTheStickUnavailable)
{
    ScopedRecordingLogger logger;
    TTrimStick trim;
    // Without copying, the trim rewrites the fetched catalog itself, which is why the count is
    // taken there and neither copy folder may appear.
    const auto job = trim.Run(false);
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_GT(Unavailable(trim.Catalog()), 0) << "the removals were not fetched";
    EXPECT_TRUE(logger->Contains("I Trim catalog for product: 1"));
    EXPECT_FALSE(TestSupport::exists(trim.Root() + "/backup_catalogs"));
    EXPECT_FALSE(TestSupport::exists(trim.Root() + "/trimmed_catalogs"));
}

TEST(TrimJob, AProductWithoutCatalogDoesNotStopTheOthers)
{
    ScopedRecordingLogger logger;
    TTrimStick trim(2);
    // The catalog is removed after the stick is set up, so product 2 is still known to the job,
    // which then has to log its error and still trim product 1.
    fs::remove(trim.stick.FetchDir() + "/00000001/00000002/00000002/PRODUCT.NUC");
    const auto job = trim.Run(false);
    EXPECT_EQ(job->GetError(), EErrorNone);
    EXPECT_TRUE(logger->Contains("I Trim catalog for product: 2"));
    EXPECT_TRUE(logger->Contains("E ZELKO error: TrimCatalogs threw ")) << logger->Dump();
    EXPECT_GT(Unavailable(trim.Catalog()), 0);
}

TEST(TrimJob, CopyingKeepsTheOriginals)
{
    ScopedRecordingLogger logger;
    TTrimStick trim;
    TestSupport::writeFile(trim.stick.FetchDir() + "/00000001/lower.nuc", "not a catalog");
    // Read before the run, so the comparison afterwards covers every byte and not just the
    // availability flags.
    const std::string original = TestSupport::readFile(trim.Catalog());
    const auto job = trim.Run(true);
    EXPECT_EQ(job->GetError(), EErrorNone);
    EXPECT_EQ(TestSupport::readFile(trim.Catalog()), original);
    EXPECT_EQ(Unavailable(trim.Catalog()), 0);
    EXPECT_GT(Unavailable(trim.CopyIn("trimmed_catalogs")), 0);
    // The whole set is compared, so any additional file among the copies fails the test, lower.nuc
    // included.
    EXPECT_EQ(FilesBelow(trim.Root() + "/trimmed_catalogs"), (std::set<std::string>{"fetch/" + kCatalog}))
        << "a lower-case extension is no catalog";
    EXPECT_TRUE(FilesBelow(trim.Root() + "/backup_catalogs").empty()) << "renamed back over the originals";
    EXPECT_TRUE(logger->Contains("I Backup Catalog backup: " + trim.CopyIn("backup_catalogs") +
                                 "; original: " + trim.Catalog()))
        << logger->Dump();
    EXPECT_TRUE(logger->Contains("I Disk location: " + trim.Root()));
    EXPECT_TRUE(logger->Contains("I Restore original catalog: copy " + trim.CopyIn("backup_catalogs") +
                                 " to " + trim.Catalog()));
}

TEST(TrimJob, CopyingFromAMissingFetchFolderFails)
{
    TTrimStick trim;
    // Built before the folder is removed, and without Run, because constructing a config probes
    // the fetch folder and would create it again when only its last part is missing.
    const CUpdateClientConfig config = trim.Config(trim.Root());
    fs::remove_all(trim.stick.FetchDir());
    const auto job = boost::make_shared<CTrimJob>(CTrimJobInput{config, true});
    EXPECT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorUnexpected);
    EXPECT_FALSE(TestSupport::exists(trim.Root() + "/backup_catalogs"));
}

// A failure after the backup still puts the originals back.
TEST(TrimJob, TheOriginalsComeBackAfterAFailure)
{
    TTrimStick trim;
    // A plain file under this name keeps the job from making its folder for the trimmed copies.
    // The backup has already been taken by then, so the job must undo it on its way out.
    TestSupport::writeFile(trim.Root() + "/trimmed_catalogs", "a file where the folder should be");
    const std::string original = TestSupport::readFile(trim.Catalog());
    const auto job = trim.Run(true);
    EXPECT_EQ(job->GetError(), EErrorUnexpected);
    EXPECT_EQ(TestSupport::readFile(trim.Catalog()), original);
    EXPECT_TRUE(FilesBelow(trim.Root() + "/backup_catalogs").empty());
}

// Copies go below the disk location only: a fetch folder elsewhere, or a link on the stick that
// leads out, is refused before anything is written there, and the catalog stays as it was.
TEST(TrimJob, CopiesStayOnTheStick)
{
    TTrimStick trim;
    const std::string original = TestSupport::readFile(trim.Catalog());
    TestSupport::TempDir elsewhere;
    // The fetch folder still lies below Root(), which is not below this location, so there is no
    // relative path under which a copy could be placed.
    const auto outside = trim.Run(true, elsewhere.path() + "/stick");
    EXPECT_EQ(outside->GetError(), EErrorUnexpected);
    EXPECT_TRUE(FilesBelow(elsewhere.path()).empty());

    fs::create_directories(elsewhere.file("victim"));
    // By its spelling the path is below the disk location; only resolving the link shows that it
    // leads out. Creating the link throws if the name exists, so the refused first run must not
    // have left a backup folder on the stick.
    fs::create_directory_symlink(elsewhere.file("victim"), trim.Root() + "/backup_catalogs");
    const auto linked = trim.Run(true);
    EXPECT_EQ(linked->GetError(), EErrorUnexpected);
    EXPECT_TRUE(FilesBelow(elsewhere.file("victim")).empty());
    // One comparison at the end covers both refused runs, since the original was read before the
    // first.
    EXPECT_EQ(TestSupport::readFile(trim.Catalog()), original);
}
