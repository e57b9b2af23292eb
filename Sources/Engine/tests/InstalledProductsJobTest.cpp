// The installed-products-and-regions job: the package list, the clean-up of fetched updates by
// the two decision tables, empty folders, and the ACTIONS.JSON merge.
#include "EngineStick.h"
#include "FaultInjection.h"
#include "FaultyFileOps.h"
#include "FolderListing.h"
#include "RecordingLogger.h"

#include "files/FolderCleanup.h"
#include "files/Links.h"
#include "jobs/CGetInstalledProductsRegionsJob.h"
#include "jobs/FetchedUpdateRules.h"

#include "ActionsJsonBuilder.h"
#include "NdsDatabases.h"
#include "NdsFixture.h"

#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace NChartfix;
using ChartfixTest::EngineStick;
using ChartfixTest::ScopedRecordingLogger;
using TestSupport::ActionsJsonBuilder;
using TestSupport::FaultInjection;
using TestSupport::GeneralJsonBuilder;
using TestSupport::NdsFixture;

namespace {

// Each of these is the value stored for one region in ACTIONS.JSON; Action() puts it below the
// product's ids. They are read back as EOperationUpdate, EOperationAutoUpdate with ETypePartial,
// and EOperationDelete.
const char* const kUpdate = R"({"operation": "UPDATE", "type": "INCREMENTAL"})";
const char* const kPartialUpdate = R"({"operation": "AUTO-UPDATE", "type": "PARTIAL"})";
const char* const kDelete = R"({"operation": "DELETE"})";

// An NdsFixture stick (product 3 with regions 1 and 2, all at version 1) with the job for it. The
// job changes only the fetch folder of the fixture, which a stick made over the same fixture
// empties first.
struct TInstalledStick
{
    // Gives the stick a fixture of its own. Tests that run a table of cases use the other
    // constructor to share one fixture among them.
    explicit TInstalledStick(const GeneralJsonBuilder& aGeneral = GeneralJsonBuilder())
        : TInstalledStick(std::make_shared<NdsFixture>(), aGeneral)
    {}
    // The order of the members matters: owned takes the fixture, the reference is bound to it, and
    // EmptyFetchFolder clears the fetch folder before EngineStick is made over it.
    TInstalledStick(std::shared_ptr<NdsFixture> aFixture,
                    const GeneralJsonBuilder& aGeneral = GeneralJsonBuilder())
        : owned(std::move(aFixture)), fixture(*owned),
          stick(EmptyFetchFolder(fixture), fixture.fetchDir(), aGeneral)
    {}

    // Returns the device folder so that the clearing can happen inside the initialiser list.
    // Without it, files that an earlier case fetched or left behind would be found by the next
    // case on the same fixture.
    static std::string EmptyFetchFolder(const NdsFixture& aFixture)
    {
        std::filesystem::remove_all(aFixture.fetchDir());
        std::filesystem::create_directories(aFixture.fetchDir());
        return aFixture.deviceDir();
    }

    // The observer hands the result to the stick's client, which is where Packages() reads it, so
    // Packages() has something to return once Run() is through. A job that ends with an error also
    // passes the RunJob check; the test looks at the error itself.
    boost::shared_ptr<CGetInstalledProductsRegionsJob> Run()
    {
        auto job = boost::make_shared<CGetInstalledProductsRegionsJob>(
            CGetInstalledProductsRegionsJobInput{stick.Config(), stick.General()});
        job->AttachObserver(boost::make_shared<CGetInstalledProductsRegionsObserver>(stick.Client()));
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        return job;
    }

    std::vector<TInstalledPackage> Packages() { return stick.Client().InstalledPackages(); }

    // The action of the package with the region id.
    TUpdateAction ActionOf(int aRegionId)
    {
        for (const auto& package : Packages())
            if (package.regionId == aRegionId)
                return package.updateAction;
        // The failure is recorded because a default action returned in silence could satisfy a
        // check for "no action".
        ADD_FAILURE() << "no package for region " << aRegionId;
        return TUpdateAction();
    }

    // aFrom is the version the update starts from: Fetched(1, "R1_BB1.SQL") is a file of the step
    // 1 -> 2, while Fetched(2, ...) belongs to a step that starts at version 2.
    std::string Fetched(int aFrom, const std::string& aName) const
    {
        return fixture.fetchedPath(NdsFixture::resourceRelativePath(aFrom, aName));
    }

    std::shared_ptr<NdsFixture> owned;
    NdsFixture& fixture;
    EngineStick stick;
};

// Takes a builder and returns it with one more entry, so calls can be chained: Action(1,
// kPartialUpdate, actions) adds a second entry after those in actions. The ids 7, 1, 2 and 3 lead
// to the fixture's product, and the last three are also the product ids in the cache lines.
ActionsJsonBuilder Action(int aRegionId, const char* aAction,
                          ActionsJsonBuilder aBuilder = ActionsJsonBuilder())
{
    return aBuilder.action("7", "1", "2", "3", std::to_string(aRegionId), aAction);
}

} // namespace

TEST(InstalledProductsJob, ListsProductsAndRegionsWithTheirSizes)
{
    // All region sizes are dropped and one is put back for region 1, so region 2 is left without
    // an entry and shows the fallback of 0.
    TInstalledStick installed(GeneralJsonBuilder().noRegionSizes().regionSize(7, 1, 2, 3, 1, 1234567));
    const auto job = installed.Run();
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    // The recorded call holds the job's handle, the number of packages and the error.
    EXPECT_EQ(installed.stick.Client().Calls().back(),
              "FetchInstalledProductsRegions " + std::to_string(job->GetJobHandle()) + " 3 EErrorNone");
    const auto packages = installed.Packages();
    // Asserted because the lines below index into the list. Two regions give three packages: the
    // product as a whole comes first, with region id 0 and isAllRegions set, and then regions 1
    // and 2.
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[0].regionId, 0);
    EXPECT_TRUE(packages[0].isAllRegions);
    EXPECT_EQ(packages[0].name, "EUROPE");
    EXPECT_EQ(packages[0].sizeInBytes, 0);
    EXPECT_EQ(packages[1].regionId, 1);
    EXPECT_EQ(packages[1].name, "Bavaria");
    EXPECT_EQ(packages[1].versionId, 1);
    EXPECT_EQ(packages[1].sizeInBytes, 1234567);
    EXPECT_EQ(packages[2].regionId, 2);
    EXPECT_EQ(packages[2].sizeInBytes, 0) << "no entry in size_per_region";
    EXPECT_EQ(job->GetProgress(), -1) << "the job reports no progress";
}

TEST(InstalledProductsJob, NoProductInstalled)
{
    TestSupport::TempDir device;
    // The root database exists and opens but names no product, which has to be told apart from a
    // map that cannot be read (EErrorMapAccess).
    TestSupport::makeRootDatabase(device.file("ROOT.NDS"), "");
    EngineStick stick(device.path(), device.file("fetch"));
    auto job = boost::make_shared<CGetInstalledProductsRegionsJob>(
        CGetInstalledProductsRegionsJobInput{stick.Config(), stick.General()});
    job->AttachObserver(boost::make_shared<CGetInstalledProductsRegionsObserver>(stick.Client()));
    ASSERT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorNoProductsInstalled);
    // The whole list of calls is compared, so a second call to the client would fail the check
    // too. The observer is told about the error with 0 packages.
    EXPECT_EQ(stick.Client().Calls(),
              std::vector<std::string>{"FetchInstalledProductsRegions " +
                                       std::to_string(job->GetJobHandle()) + " 0 EErrorNoProductsInstalled"})
        << "GENERAL.JSON is not read";
}

TEST(InstalledProductsJob, ReadingFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(NdsFixture&)> damage;
        bool fetchFolderUsable;
        TError error;
        const char* logged;
    };
    // A row either damages the map or makes the fetch folder unusable, never both, so the error
    // can be traced to one cause. A DatabaseError becomes EErrorMapAccess and a NoWriteAccess
    // becomes EErrorNoWriteAccess.
    const Case cases[] = {
        {"map database missing", [](NdsFixture& f) { std::filesystem::remove(f.rootDatabasePath()); }, true,
         EErrorMapAccess, "threw a DatabaseError exception: Failed to open database: "},
        {"product database damaged",
         [](NdsFixture& f) { TestSupport::writeFile(f.productDatabasePath(), "garbage"); }, true,
         EErrorMapAccess, "threw a DatabaseError exception: "},
        {"fetch folder unusable", [](NdsFixture&) {}, false, EErrorNoWriteAccess,
         "threw a NoWriteAccess exception: Cannot access map update fetch directory: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        // Every case builds a new fixture, because the damage done to the databases would carry
        // over to the next one.
        NdsFixture fixture;
        c.damage(fixture);
        TestSupport::TempDir other;
        // A regular file stands where the parent folder should be, so "file/fetch" can neither
        // exist nor be created.
        TestSupport::writeFile(other.file("file"), "x");
        EngineStick stick(fixture.deviceDir(),
                          c.fetchFolderUsable ? fixture.fetchDir() : other.file("file/fetch"));
        auto job = boost::make_shared<CGetInstalledProductsRegionsJob>(
            CGetInstalledProductsRegionsJobInput{stick.Config(), stick.General()});
        ASSERT_TRUE(ChartfixTest::RunJob(job));
        EXPECT_EQ(job->GetError(), c.error);
        // The expected text is the whole message with the handle in it, so the layers that wrap
        // the original exception are checked along with its type.
        const std::string expected =
            "E Error occurred during job (handle = " + std::to_string(job->GetJobHandle()) +
            ") execution: ZELKO error: GetInstalledProducts/Regions " + c.logged;
        EXPECT_TRUE(logger->Contains(expected)) << expected << "\n" << logger->Dump();
        EXPECT_FALSE(logger->Contains("Setting error")) << "set with an empty text";
    }
}

TEST(InstalledProductsJob, CorruptGeneralFileStopsBeforeTheCleanUp)
{
    ScopedRecordingLogger logger;
    TInstalledStick installed;
    // Written after the stick is made, so that it replaces the good file the constructor's builder
    // describes.
    TestSupport::writeFile(installed.stick.GeneralFilePath(), "{ not json");
    Action(1, kUpdate).write(installed.stick.ActionsFolder());
    // Kept to compare byte for byte after the run: the job must stop before it merges or rewrites
    // the actions.
    const std::string actions = TestSupport::readFile(installed.stick.ActionsFilePath());
    const auto job = installed.Run();
    EXPECT_EQ(job->GetError(), EErrorGeneralFileCorrupt);
    EXPECT_EQ(installed.Packages().size(), 3u) << "the packages read before are handed over";
    EXPECT_EQ(installed.ActionOf(1).operation, EOperationUndefined) << "no action applied";
    EXPECT_EQ(TestSupport::readFile(installed.stick.ActionsFilePath()), actions);
    EXPECT_TRUE(logger->Contains("General.json parser error in GetInstalledProducts/Regions"));
}

// Nothing fetched is recorded: the fetch folder is emptied but kept, and no cache file is written.
TEST(InstalledProductsJob, EmptyCacheEmptiesTheFetchFolder)
{
    TInstalledStick installed;
    // Puts the update files into the fetch folder without writing a cache line, so for the job
    // they are leftovers just like the stray file below.
    installed.fixture.prefetch();
    TestSupport::writeFile(installed.fixture.fetchDir() + "/stray/file.bin", "x");
    const auto job = installed.Run();
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_TRUE(std::filesystem::is_directory(installed.fixture.fetchDir()));
    EXPECT_TRUE(std::filesystem::is_empty(installed.fixture.fetchDir()));
    EXPECT_EQ(installed.stick.ReadCache(), "<none>");
}

TEST(InstalledProductsJob, UnreadableCacheRemovesNothing)
{
    TInstalledStick installed;
    installed.fixture.prefetch();
    // This line by itself would make the job delete the files of 1 -> 2, since region 1 is at
    // version 1 and no update is wanted. The files are still there afterwards, so the line was not
    // acted on.
    installed.stick.WriteCache("R:1:2:1:2:3:1:\n");
    // Extends the file to 17 MiB behind its valid first line, which makes the cache unusable for
    // the job. An unusable cache must not be taken for an empty one, because an empty one clears
    // the fetch folder.
    std::filesystem::resize_file(installed.stick.CacheFilePath(), 17 * 1024 * 1024);
    installed.Run();
    EXPECT_TRUE(TestSupport::exists(installed.Fetched(1, "R1_BB1.SQL")));
    EXPECT_EQ(std::filesystem::file_size(installed.stick.CacheFilePath()), 17u * 1024 * 1024);
}

// Only "does not exist" means "no cache" or "no actions": a stick that fails a read (EIO, no
// permission) fails the job before anything is removed. Without that, one failed open of the cache
// emptied the fetch folder, and one of ACTIONS.JSON removed it with a fetched update.
TEST(InstalledProductsJob, AFileThatCannotBeReadFailsTheJobAndRemovesNothing)
{
    // The body runs only where InChild() is true; otherwise the test returns here with nothing
    // checked in this process.
    if (!FaultInjection::InChild())
        return;
    struct Case
    {
        const char* file;
        FaultInjection::ECall call;
        int error;
    };
    // Opening and reading are made to fail separately, because a file can open well and still fail
    // at the first read. All rows must end alike, whichever of the two files is hit.
    const Case cases[] = {
        {"fetched_cache.txt", FaultInjection::EOpenForReading, EIO},
        {"fetched_cache.txt", FaultInjection::EOpenForReading, EACCES},
        {"fetched_cache.txt", FaultInjection::ERead, EIO},
        {"ACTIONS.JSON", FaultInjection::EOpenForReading, EIO},
        {"ACTIONS.JSON", FaultInjection::ERead, EIO},
    };
    const auto fixture = std::make_shared<NdsFixture>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.call) + " " + std::strerror(c.error));
        ScopedRecordingLogger logger;
        TInstalledStick installed(fixture);
        installed.fixture.prefetch();
        // Listed after the prefetch and before the run, so the comparison below notices a single
        // missing or added file.
        const auto fetched = ChartfixTest::FilesBelow(installed.fixture.fetchDir());
        installed.stick.WriteCache("R:1:2:1:2:3:1:\n");
        Action(1, kUpdate).write(installed.stick.ActionsFolder());
        const std::string actions = TestSupport::readFile(installed.stick.ActionsFilePath());
        const std::string path = std::string(c.file) == "ACTIONS.JSON" ? installed.stick.ActionsFilePath()
                                                                       : installed.stick.CacheFilePath();
        boost::shared_ptr<CGetInstalledProductsRegionsJob> job;
        {
            // The block limits the fault to the run of the job. The checks further down read the
            // same two files and would fail themselves if the fault were still active.
            FaultInjection damaged(path, {c.call}, c.error);
            job = installed.Run();
        }
        // The failure is reported as a problem with access to the map, the same error as for a
        // database that cannot be opened.
        EXPECT_EQ(job->GetError(), EErrorMapAccess);
        EXPECT_TRUE(logger->Contains("Could not read " + path)) << logger->Dump();
        EXPECT_EQ(installed.Packages().size(), 3u) << "the packages read before are handed over";
        EXPECT_EQ(ChartfixTest::FilesBelow(installed.fixture.fetchDir()), fetched);
        EXPECT_EQ(installed.stick.ReadCache(), "R:1:2:1:2:3:1:\n");
        EXPECT_EQ(TestSupport::readFile(installed.stick.ActionsFilePath()), actions);
    }
}

// An ACTIONS.JSON that cannot be used may name any fetched update: it stays byte for byte, and no
// fetched update goes. Only a file that parsed (with or without actions) counts. The cache records
// a fetched update 1 -> 2 of region 1 (installed at 1), which goes unless an update is wanted.
TEST(InstalledProductsJob, WhatBecomesOfActionsFileAndFetchedUpdate)
{
    if (!FaultInjection::InChild())
        return;
    // One UPDATE action for region 1 of the product 7/1/2/3, as the job would find it on a stick.
    // The truncated and the oversized contents are derived from it.
    const std::string valid =
        R"({"version":"3.3","actions":{"7":{"1":{"2":{"3":{"1":{"operation":"UPDATE","type":"INCREMENTAL","force_partial":false}}}}}}})";
    struct Case
    {
        const char* name;
        // nullptr: no file.
        const char* content;
        bool unreadable;
        TError error;
        bool fetchedKept;
        // "same": byte for byte as before; "none": no file; "update": the action of region 1.
        const char* fileAfter;
    };
    // Half of a good file: it begins as proper JSON and breaks off in the middle, as after an
    // interrupted write.
    const std::string truncated = valid.substr(0, valid.size() / 2);
    // Blanks before a JSON value are allowed, so this content would still parse. Its size of more
    // than 16 MiB is what makes it unusable.
    const std::string tooLarge = std::string(16 * 1024 * 1024, ' ') + valid;
    const std::string unknownVersion = R"({"version":"4.0","actions":{}})";
    // The rows keep pointers into the strings above, which therefore have to be declared first and
    // stay unchanged while the table is in use. For the fetched update, region 1 at version 1 with
    // 1 -> 2 in the cache, a wanted update keeps it and no wanted update deletes it.
    const Case cases[] = {
        {"missing", nullptr, false, EErrorNone, false, "none"},
        {"empty", "", false, EErrorNone, true, "same"},
        {"unreadable", valid.c_str(), true, EErrorMapAccess, true, "same"},
        {"truncated", truncated.c_str(), false, EErrorNone, true, "same"},
        {"over the size limit", tooLarge.c_str(), false, EErrorNone, true, "same"},
        {"version 4.0", unknownVersion.c_str(), false, EErrorNone, true, "same"},
        {"valid without actions", R"({"version":"3.3","actions":{}})", false, EErrorNone, false, "none"},
        {"valid with actions", valid.c_str(), false, EErrorNone, true, "update"},
    };
    const auto fixture = std::make_shared<NdsFixture>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        TInstalledStick installed(fixture);
        installed.fixture.prefetch();
        installed.stick.WriteCache("R:1:2:1:2:3:1:\n");
        const std::string file = installed.stick.ActionsFilePath();
        // Tests the pointer and not the text: nullptr means that no file is written, while ""
        // writes a file of no bytes, which counts as unusable and not as missing.
        if (c.content)
            TestSupport::writeFile(file, c.content);
        boost::shared_ptr<CGetInstalledProductsRegionsJob> job;
        {
            // The guard is created in every case. Where nothing should fail it is aimed at a path
            // named "none" beside the real file, so the run itself is the same for all rows.
            FaultInjection damaged(c.unreadable ? file : installed.stick.ActionsFolder() + "/none",
                                   {FaultInjection::EOpenForReading}, EIO);
            job = installed.Run();
        }
        EXPECT_EQ(job->GetError(), c.error) << logger->Dump();
        EXPECT_EQ(TestSupport::exists(installed.Fetched(1, "R1_BB1.SQL")), c.fetchedKept);
        // The file and its cache line go or stay together. If the line went alone, the next run
        // would find an empty cache and clear the folder.
        EXPECT_EQ(installed.stick.ReadCache(), c.fetchedKept ? "R:1:2:1:2:3:1:\n" : "");
        const std::string after(c.fileAfter);
        if (after == "none") {
            EXPECT_FALSE(TestSupport::exists(file));
        } else if (after == "same") {
            ASSERT_TRUE(TestSupport::exists(file));
            // Compared inside EXPECT_TRUE so that a mismatch does not print both contents, one of
            // which is over 16 MiB long.
            EXPECT_TRUE(TestSupport::readFile(file) == c.content) << "changed";
        } else {
            EXPECT_EQ(installed.ActionOf(1).operation, EOperationUpdate);
            // The job writes the file anew in this case, so its content is parsed and compared by
            // meaning instead of byte for byte.
            NdsFileTreeJsonFilesParser parser;
            const auto written =
                parser.ParseActionsJson(parser.LoadActionsJson(installed.stick.ActionsFolder()));
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].updateAction.operation, EOperationUpdate);
        }
        // The unreadable file is left out because it fails the job with an error of its own,
        // before the question of usable content comes up.
        if (after == "same" && !c.unreadable) {
            EXPECT_TRUE(logger->Contains("E ACTIONS.JSON cannot be used (")) << logger->Dump();
        }
    }
}

// A fetch folder or map folder reached through a link could lie anywhere: the job refuses it and
// removes nothing there (before, an empty cache emptied the linked folder's target).
TEST(InstalledProductsJob, NothingIsRemovedThroughALink)
{
    // Holds one folder with a file and one without. Emptying the target would remove the first,
    // and the clean-up of empty folders would remove the second, so both ways of following the
    // link would show.
    TestSupport::TempDir elsewhere;
    TestSupport::writeFile(elsewhere.file("precious/file.bin"), "not the stick's");
    std::filesystem::create_directories(elsewhere.file("empty"));

    TInstalledStick fetchLinked;
    std::filesystem::remove_all(fetchLinked.fixture.fetchDir());
    std::filesystem::create_directory_symlink(elsewhere.path(), fetchLinked.fixture.fetchDir());
    // A new EngineStick is made directly over the linked folder. Another TInstalledStick on this
    // fixture would not do, because EmptyFetchFolder replaces the link with a real folder.
    EngineStick stick(fetchLinked.fixture.deviceDir(), fetchLinked.fixture.fetchDir());
    auto job = boost::make_shared<CGetInstalledProductsRegionsJob>(
        CGetInstalledProductsRegionsJobInput{stick.Config(), stick.General()});
    ASSERT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorNoWriteAccess);
    EXPECT_TRUE(TestSupport::exists(elsewhere.file("precious/file.bin")));
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere.file("empty")));

    NdsFixture mapLinked;
    // The device folder is moved and linked back under its old name, so its databases can still be
    // reached through the path. The error therefore comes from the link and not from missing
    // files. Renaming works here as long as both temp folders are on one file system.
    std::filesystem::rename(mapLinked.deviceDir(), elsewhere.file("device"));
    std::filesystem::create_directory_symlink(elsewhere.file("device"), mapLinked.deviceDir());
    EngineStick mapStick(mapLinked.deviceDir(), mapLinked.fetchDir());
    job = boost::make_shared<CGetInstalledProductsRegionsJob>(
        CGetInstalledProductsRegionsJobInput{mapStick.Config(), mapStick.General()});
    ASSERT_TRUE(ChartfixTest::RunJob(job));
    EXPECT_EQ(job->GetError(), EErrorMapAccess);
}

TEST(FolderCleanup, LinksAreNeverFollowed)
{
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("target/file.bin"), "x");
    std::filesystem::create_directories(folder.file("target/empty"));
    std::filesystem::create_directory_symlink(folder.file("target"), folder.file("link"));
    std::string error;
    // The two functions refuse a link in different ways: EmptyFolder returns false and fills in
    // the error text, while EmptyFoldersBelow throws. A caller of the second one has to be ready
    // for the exception.
    EXPECT_FALSE(NFiles::EmptyFolder(folder.file("link"), error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_THROW(NFiles::EmptyFoldersBelow(folder.file("link")), std::runtime_error);
    EXPECT_TRUE(TestSupport::exists(folder.file("target/file.bin")));
    EXPECT_TRUE(TestSupport::exists(folder.file("target/empty")));

    // A link inside the folder is removed, not what it points to.
    std::filesystem::create_directories(folder.file("fetch"));
    std::filesystem::create_directory_symlink(folder.file("target"), folder.file("fetch/inner"));
    EXPECT_TRUE(NFiles::EmptyFolder(folder.file("fetch"), error)) << error;
    // symlink_status looks at the link itself. A plain exists() on the path would follow a link
    // that was left behind and describe its target instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.file("fetch/inner"))));
    EXPECT_TRUE(TestSupport::exists(folder.file("target/file.bin")));
}

TEST(FolderCleanup, FirstLinkBelowTheStick)
{
    TestSupport::TempDir folder;
    const std::string stick = folder.file("stick");
    // Two ways lead to a folder nds_update_packages below the stick: one through real folders and
    // one through a link to the outside. Both end in an existing folder, so the link is the sole
    // difference.
    std::filesystem::create_directories(stick + "/VeltorNDSUpdate/real/nds_update_packages");
    std::filesystem::create_directories(folder.file("outside/nds_update_packages"));
    std::filesystem::create_directory_symlink(folder.file("outside"), stick + "/VeltorNDSUpdate/packages");
    std::filesystem::create_directory_symlink(folder.file("outside"), folder.file("elsewhere"));
    struct Case
    {
        std::string root;
        std::string path;
        std::string link;
    };
    // The answer is the link met on the way down from the root, not the full path, and it is empty
    // if there is none. A trailing slash must not hide a link, although the system resolves a link
    // that is followed by a slash. Parts that do not exist are no links and give an empty answer.
    const Case cases[] = {
        {stick, stick + "/VeltorNDSUpdate/real/nds_update_packages", ""},
        {stick, stick + "/VeltorNDSUpdate/packages/nds_update_packages", stick + "/VeltorNDSUpdate/packages"},
        {stick, stick + "/VeltorNDSUpdate/packages/", stick + "/VeltorNDSUpdate/packages"},
        {stick, stick + "/VeltorNDSUpdate/missing/folder", ""},
        // Not below the stick: only the path itself counts.
        {"/other", folder.file("elsewhere"), folder.file("elsewhere")},
        {"/other", folder.file("elsewhere/nds_update_packages"), ""},
        {"", folder.file("elsewhere"), folder.file("elsewhere")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NFiles::FirstLinkBelow(c.root, c.path), c.link) << c.root << " " << c.path;
}

TEST(FetchedUpdateRules, FetchedUpdates)
{
    using NFetchedUpdateRules::CheckFetchedUpdate;
    struct Case
    {
        // A 0 for installed means the region is not installed, and a 0 for from means that the
        // update installs it afresh, as in the last row with 0 -> 3.
        int installed, from, to;
        bool updateAction, partialAction;
        // Deletion (from, to, or none as 0, 0), drop the action, done.
        int removeFrom, removeTo;
        // drop tells the caller to forget the action for the region. done tells that nothing of
        // the cache entry is needed any more: in CachedRegionUpdates the line goes once the
        // regions it covers are done.
        bool remove, drop, done;
    };
    // For an installed version inside the span just the part already passed is deleted: 11 with 10
    // -> 12 removes 10 -> 11 and is not done, since 11 -> 12 is still of use. In the partial case
    // 6 the deletion runs from 10 to 0 instead of to the target 11.
    const Case cases[] = {
        // 1: installed at or above the target
        {11, 10, 11, false, false, 10, 11, true, true, true},
        {12, 10, 11, true, false, 10, 11, true, true, true},
        // 2: installed inside the span
        {11, 10, 12, false, false, 10, 11, true, false, false},
        {11, 10, 12, true, true, 10, 11, true, false, false},
        // 3: installed at the start, an update wanted
        {10, 10, 11, true, false, 0, 0, false, false, false},
        // 4: installed below the start, an update wanted
        {9, 10, 11, true, false, 0, 0, false, false, false},
        // 5: installed, no update wanted
        {10, 10, 11, false, false, 10, 11, true, false, true},
        {9, 10, 11, false, false, 10, 11, true, false, true},
        // 6: not installed, a partial update wanted
        {0, 10, 11, true, true, 10, 0, true, false, false},
        // 7: not installed otherwise
        {0, 10, 11, true, false, 10, 11, true, true, true},
        {0, 10, 11, false, false, 10, 11, true, true, true},
        {0, 0, 3, false, false, 0, 3, true, true, true},
    };
    for (const Case& c : cases) {
        const auto decision = CheckFetchedUpdate(c.installed, c.from, c.to, c.updateAction, c.partialAction);
        SCOPED_TRACE("installed " + std::to_string(c.installed) + ", " + std::to_string(c.from) + " -> " +
                     std::to_string(c.to) + ", update " + std::to_string(c.updateAction) + ", partial " +
                     std::to_string(c.partialAction));
        EXPECT_EQ(decision.remove, c.remove);
        // The span has a meaning only together with remove. The rows that delete nothing carry 0,
        // 0 there, and those values are not compared.
        if (c.remove) {
            EXPECT_EQ(decision.removeFrom, c.removeFrom);
            EXPECT_EQ(decision.removeTo, c.removeTo);
        }
        EXPECT_EQ(decision.dropAction, c.drop);
        EXPECT_EQ(decision.done, c.done);
    }
}

TEST(FetchedUpdateRules, FetchedRemovals)
{
    using NFetchedUpdateRules::CheckFetchedRemoval;
    struct Case
    {
        // Removals run downwards: 11 -> 0 takes the region off entirely, and 12 -> 10 goes back
        // two versions.
        int installed, from, to;
        bool updateAction;
        bool remove, drop, done;
    };
    // A fetched removal is of use while its start is the installed version, as for 11 with 11 ->
    // 0. At installed 12 the same entry is outdated and is deleted; the action is dropped only if
    // it is no update. Version 10 with 11 -> 0 is kept for a wanted update, but 11 with 12 -> 10
    // is deleted, although both lie one below the start.
    const Case cases[] = {
        // 1: the removal of the installed version
        {11, 11, 0, false, false, false, false},
        {11, 11, 0, true, false, false, false},
        // 2: installed below its start, an update wanted
        {10, 11, 0, true, false, false, false},
        // 3: otherwise with an update action
        {12, 11, 0, true, true, false, true},
        {11, 12, 10, true, true, false, true},
        // 4: otherwise
        {12, 11, 0, false, true, true, true},
        {10, 11, 0, false, true, true, true},
        {11, 12, 11, false, true, true, true},
    };
    for (const Case& c : cases) {
        const auto decision = CheckFetchedRemoval(c.installed, c.from, c.to, c.updateAction);
        SCOPED_TRACE("installed " + std::to_string(c.installed) + ", " + std::to_string(c.from) + " -> " +
                     std::to_string(c.to) + ", update " + std::to_string(c.updateAction));
        EXPECT_EQ(decision.remove, c.remove);
        if (c.remove) {
            // The deletion covers the entry exactly as it was cached. CheckFetchedUpdate differs
            // here, as it may return a shorter span than the cached one.
            EXPECT_EQ(decision.removeFrom, c.from);
            EXPECT_EQ(decision.removeTo, c.to);
        }
        EXPECT_EQ(decision.dropAction, c.drop);
        EXPECT_EQ(decision.done, c.done);
    }
}

// The tables at work on a stick: the fetched files, the cache lines and the actions.
TEST(InstalledProductsJob, CachedRegionUpdates)
{
    struct Case
    {
        const char* name;
        // R lines name one region as their last number. P lines name a product without a region,
        // and the rules are then applied to its regions one after the other.
        const char* cache;
        ActionsJsonBuilder actions;
        // Tells about a single file, region 1's file of the step 1 -> 2, and not about deletions
        // in general.
        bool filesDeleted;
        const char* cacheAfter;
        // The action of region 1 after the run, also in the row where the action was given to
        // region 2.
        TUpdateOperation actionAfter;
    };
    // With R:0:1 the update is obsolete, as version 1 is installed, and its line and action go.
    // The file checked belongs to 1 -> 2, so filesDeleted is false there. With P:1:2 and an action
    // for region 2, region 1 is done and its file goes, but region 2 still wants the update, so
    // the line for both stays.
    const Case cases[] = {
        {"installed, no update wanted: deleted, line gone", "R:1:2:1:2:3:1:\n", ActionsJsonBuilder(), true,
         "", EOperationUndefined},
        {"installed at the start, update wanted: kept", "R:1:2:1:2:3:1:\n", Action(1, kUpdate), false,
         "R:1:2:1:2:3:1:\n", EOperationUpdate},
        {"fetched update already installed: deleted, action dropped", "R:0:1:1:2:3:1:\n", Action(1, kUpdate),
         false, "", EOperationUndefined},
        {"removal of the installed version: kept", "R:1:0:1:2:3:1:\n", Action(1, kDelete), false,
         "R:1:0:1:2:3:1:\n", EOperationDelete},
        {"region not installed: element not found, kept", "R:1:2:1:2:3:9:\n", ActionsJsonBuilder(), false,
         "R:1:2:1:2:3:9:\n", EOperationUndefined},
        {"product entry, every region done", "P:1:2:1:2:3:\n", ActionsJsonBuilder(), true, "",
         EOperationUndefined},
        {"product entry, one region wants it", "P:1:2:1:2:3:\n", Action(2, kPartialUpdate), true,
         "P:1:2:1:2:3:\n", EOperationUndefined},
    };
    const auto fixture = std::make_shared<NdsFixture>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingLogger logger;
        TInstalledStick installed(fixture);
        installed.fixture.prefetch();
        installed.stick.WriteCache(c.cache);
        // A builder without entries writes nothing, so those cases run with no ACTIONS.JSON at all
        // instead of one with an empty list.
        if (!c.actions.text().empty())
            c.actions.write(installed.stick.ActionsFolder());
        const auto job = installed.Run();
        EXPECT_EQ(job->GetJobState(), EJobStateSucceeded) << logger->Dump();
        EXPECT_EQ(!TestSupport::exists(installed.Fetched(1, "R1_BB1.SQL")), c.filesDeleted);
        // This file belongs to an update that starts at version 2. No cache line in the table
        // covers that step, so a deletion has to leave it alone.
        EXPECT_TRUE(TestSupport::exists(installed.Fetched(2, "R1_BB1.NDS"))) << "other transitions stay";
        EXPECT_EQ(installed.stick.ReadCache(), c.cacheAfter);
        EXPECT_EQ(installed.ActionOf(1).operation, c.actionAfter);
    }
}

TEST(InstalledProductsJob, LogsWhatItChecks)
{
    ScopedRecordingLogger logger;
    TInstalledStick installed;
    installed.fixture.prefetch();
    // The first line leads to a deletion, since region 1 is at version 1 and no update is wanted.
    // The second names region 9, which the fixture does not have, and gives "element not found".
    installed.stick.WriteCache("R:1:2:1:2:3:1:\nR:1:2:1:2:3:9:\n");
    installed.Run();
    // Looks for each line by itself, so their order in the log is not checked.
    for (const char* line :
         {"I CGetInstalledProductsRegionsJob::removeOldPackages: one of the selections nonempty",
          "I CGetInstalledProductsRegionsJob::removeOldPackages: id 1, installed version 1 (downloaded 1 -> "
          "2)",
          "I CGetInstalledProductsRegionsJob::removeOldPackages: id 1, removing 1 -> 2",
          "I CGetInstalledProductsRegionsJob::removeOldPackages: element not found",
          "I CGetInstalledProductsRegionsJob::removeOldPackages: exit"})
        EXPECT_TRUE(logger->Contains(line)) << line << "\n" << logger->Dump();
}

TEST(InstalledProductsJob, FailedDeletionIsLoggedAndTheJobGoesOn)
{
    ScopedRecordingLogger logger;
    TInstalledStick installed;
    // Version 7 is in no catalog: the deletion cannot be planned.
    installed.stick.WriteCache("R:1:7:1:2:3:1:\n");
    installed.fixture.prefetch();
    const auto job = installed.Run();
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    // Logged as information and not as an error, in keeping with a job that goes on and succeeds.
    EXPECT_TRUE(logger->Contains("I Exception happened during package or region removal: "))
        << logger->Dump();
    EXPECT_EQ(installed.stick.ReadCache(), "") << "the answer does not depend on the deletion";
}

TEST(InstalledProductsJob, OnlyTheInnermostEmptyFoldersGoInOneRun)
{
    TInstalledStick installed;
    // Region 9 is not installed, so this line is kept and the cache is not empty. With an empty
    // cache the job would clear the whole fetch folder, and the test would not see the clean-up of
    // empty folders at all.
    installed.stick.WriteCache("R:1:2:1:2:3:9:\n");
    const std::string fetch = installed.fixture.fetchDir();
    std::filesystem::create_directories(fetch + "/outer/inner");
    std::filesystem::create_directories(fetch + "/lonely");
    TestSupport::writeFile(fetch + "/kept/file.bin", "x");
    installed.Run();
    // The folder outer held inner when the run began, so it was not empty then and stays, although
    // it is empty now. The folder lonely was empty from the start and goes.
    EXPECT_FALSE(std::filesystem::exists(fetch + "/outer/inner"));
    EXPECT_TRUE(std::filesystem::exists(fetch + "/outer"));
    EXPECT_FALSE(std::filesystem::exists(fetch + "/lonely"));
    EXPECT_TRUE(std::filesystem::exists(fetch + "/kept/file.bin"));
}

TEST(InstalledProductsJob, ActionsAreMergedAndWrittenBack)
{
    TInstalledStick installed;
    // An entry for a region that is not installed: it keeps the cache in use without a decision
    // that could drop one of the actions below.
    installed.stick.WriteCache("R:1:2:1:2:3:9:\n");
    ActionsJsonBuilder actions = Action(1, kDelete);
    // A second entry for region 1, after the DELETE. The order of the two calls is what the check
    // for the later entry rests on.
    actions = Action(1, kPartialUpdate, actions);
    // The fixture has no region 42, so this action finds no package to be merged into and must
    // still not get lost.
    actions.action("7", "1", "2", "3", "42", kUpdate);
    actions.write(installed.stick.ActionsFolder());
    installed.Run();
    EXPECT_EQ(installed.ActionOf(1).operation, EOperationAutoUpdate) << "a later entry overrides";
    EXPECT_EQ(installed.ActionOf(1).type, ETypePartial);
    EXPECT_EQ(installed.ActionOf(2).operation, EOperationUndefined);
    NdsFileTreeJsonFilesParser parser;
    const auto written = parser.ParseActionsJson(parser.LoadActionsJson(installed.stick.ActionsFolder()));
    // Three actions went in, two for region 1 and one for region 42, and three are expected back.
    // Region 2 has no action and adds none.
    ASSERT_EQ(written.size(), 3u) << "entries for packages not installed are written back";
    // Found by its region id, so the test does not depend on the order in which the actions are
    // written.
    const auto unknown = std::find_if(written.begin(), written.end(), [](const TInstalledPackage& aAction) {
        return aAction.regionId == 42;
    });
    // Asserted, because the next line dereferences the iterator.
    ASSERT_NE(unknown, written.end());
    EXPECT_EQ(unknown->updateAction.operation, EOperationUpdate);
}

TEST(InstalledProductsJob, NoActionsLeftRemovesTheFile)
{
    TInstalledStick installed;
    // The cached step 0 -> 1 ends at the installed version 1, so the update counts as installed
    // and its action is dropped. It was the only one, and a file without actions is removed
    // instead of being written empty.
    installed.stick.WriteCache("R:0:1:1:2:3:1:\n");
    Action(1, kUpdate).write(installed.stick.ActionsFolder());
    installed.Run();
    EXPECT_FALSE(TestSupport::exists(installed.stick.ActionsFilePath()));
}

TEST(InstalledProductsJob, FailedSaveOfTheActionsStillSucceeds)
{
    ScopedRecordingLogger logger;
    TInstalledStick installed;
    // Keeps the cache in use and lets the action of region 1 survive, so that there is something
    // to save when the job reaches ACTIONS.JSON.
    installed.stick.WriteCache("R:1:2:1:2:3:9:\n");
    Action(1, kUpdate).write(installed.stick.ActionsFolder());
    const std::string before = TestSupport::readFile(installed.stick.ActionsFilePath());
    boost::shared_ptr<CGetInstalledProductsRegionsJob> job;
    {
        // Renaming fails while the job runs, and the block ends the fault before the checks. The
        // old content is intact afterwards, so new content takes the place of the file by a rename
        // and not by writing over it.
        ChartfixTest::FaultyFileOps pulled(ChartfixTest::FaultyFileOps::ERename, EIO);
        job = installed.Run();
    }
    // The list of packages does not depend on the save, so a failed save is logged and the result
    // still counts.
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    EXPECT_TRUE(logger->Contains("I Could not save ACTIONS.JSON")) << logger->Dump();
    EXPECT_EQ(TestSupport::readFile(installed.stick.ActionsFilePath()), before);
}
