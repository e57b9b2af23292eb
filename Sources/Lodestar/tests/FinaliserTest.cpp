// The stick from arrival to its final file tree, through the real engine on a library thread and
// the local update service: installed products and catalog with the maps manager's signals in
// order, an update fetched, ACTIONS.JSON and CHECKSUMS.MD5 written (checked by python's json and
// md5sum), and the finaliser's answers: in request order, without an engine, after a stick change
// and at shutdown.
#include "support/EngineWorld.h"

#include <Logger/LogCapture.h>

#include "FaultInjection.h"
#include "Files.h"

#include <QSemaphore>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace LodestarTest;
using Installed = InstalledPackageWithState;

// ACTIONS.JSON as python's json module reads it: "<region>:<operation>:<type>" per action, sorted
// (the file's own order is the engine's).
std::string ActionsAsPythonSeesThem(const std::string& aPath)
{
    const std::string script =
        "import json,sys\n"
        "out=[]\n"
        "def walk(node, key):\n"
        "    if 'operation' in node:\n"
        "        out.append('%s:%s:%s' % (key, node['operation'], node.get('type', '-')))\n"
        "    else:\n"
        "        for k, v in node.items(): walk(v, k)\n"
        "walk(json.load(open(sys.argv[1]))['actions'], '')\n"
        "print(' '.join(sorted(out)))\n";
    std::string output;
    const int status = TestSupport::run(
        "python3 -c " + TestSupport::shellQuote(script) + " " + TestSupport::shellQuote(aPath), &output);
    return status == 0 ? output : "<not json>";
}

std::string TypeText(const Installed& aPackage)
{
    return aPackage.getUpdatePackage()->getIsPartial() ? "PARTIAL" : "INCREMENTAL";
}

// Asks the engine to fetch a package's update, as the application does.
void RequestUpdate(EngineWorld& aWorld, const NdsMapsManager::PackagePtr& aPackage)
{
    aPackage->setUpdatePackageStateFetching(Installed::PackageUpdate);
    aPackage->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    aPackage->setUpdatePackageStateFetching(Installed::PackageRemovalHighestVersion);
    aPackage->setUpdatePackageDownloadPercentage(0);
    aWorld.adapter->UpdateMap(aPackage->getInstalledPackage());
}

TEST(Finaliser, StickFromArrivalToItsFinalFileTree)
{
    EngineWorld world;
    world.Start();

    // Installed products, then the catalog: the signals come in order on this thread.
    ASSERT_TRUE(world.LoadCatalog()) << world.log.Names().join(", ").toStdString();
    EXPECT_EQ(world.log.Names(), (QStringList{"DownloadStatusChanged", "CatalogUpdated", "UpdateMainWindowUI",
                                              "ActionsCheckSums(0,1)"}));
    EXPECT_TRUE(world.log.AllOnThisThread());
    const auto region1 = world.PackageOfRegion(1);
    ASSERT_TRUE(region1);
    ASSERT_TRUE(region1->getUpdatePackage());
    EXPECT_EQ(region1->getState(), Installed::StateUpdateAvailable);
    EXPECT_EQ(world.manager->GetAvailableUpdatesCount(), 2);

    // Nothing chosen yet: the catalogs are trimmed, no ACTIONS.JSON, every file listed.
    LogCapture log;
    world.Finalize(NChartfix::EErrorNone, world.Selection(), true);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_TRUE(log.contains("ChartfixEngine", "Trim catalog for product: 1"));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
    EXPECT_EQ(world.stick.listedFiles(), world.stick.filesOnDisk());

    // The user updates region 1: fetched over HTTP, reported with progress.
    world.log.Clear();
    RequestUpdate(world, region1);
    ASSERT_TRUE(world.log.WaitFor("ActionsCheckSums(0,0)")) << world.log.Names().join(", ").toStdString();
    EXPECT_TRUE(world.log.Names().contains("InProgress"));
    EXPECT_TRUE(world.log.AllOnThisThread());
    EXPECT_EQ(region1->getState(), Installed::StateUpdateFetched);
    EXPECT_EQ(region1->getUpdatePackage()->getDownloadPercentage(), 100);
    EXPECT_FALSE(world.adapter->ActiveJobsPresent());

    // The finaliser writes the action and the checksums of everything on the stick.
    const auto selection = world.Selection();
    ASSERT_EQ(selection.size(), 1u);
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, selection, true);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_EQ(ActionsAsPythonSeesThem(world.stick.file("packages/ACTIONS.JSON")),
              "1:UPDATE:" + TypeText(*region1) + "\n");
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
    EXPECT_EQ(world.stick.listedFiles(), world.stick.filesOnDisk());
    EXPECT_EQ(world.stick.listedFiles().count("packages/ACTIONS.JSON"), 1u);
    EXPECT_EQ(world.stick.listedFiles().count("packages/downloaded_packages_info/fetched_cache.txt"), 1u);
    EXPECT_GT(world.stick.listedFiles().size(), 8u) << "the fetched update files are listed too";
}

// A fetch that runs writes onto the stick: the files are finalised only once it has ended, so the
// checksum file never lists a ".part" or a digest of a file still being written.
TEST(Finaliser, WaitsForAFetchThatRuns)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    const auto region1 = world.PackageOfRegion(1);
    ASSERT_TRUE(region1);
    world.mirror.server().control(R"({"stall": 4, "stall_after": 1, "only_uri": "BB1.SQL"})");
    world.log.Clear();
    RequestUpdate(world, region1);
    const std::string fetchFolder = world.stick.file("packages/nds_update_packages");
    ASSERT_TRUE(SignalLog::WaitUntil([&] {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(fetchFolder, error), end;
             !error && entry != end; entry.increment(error)) {
            if (entry->path().extension() == ".part")
                return true;
        }
        return false;
    })) << "the update file is being fetched";

    world.Finalize(NChartfix::EErrorNone, world.Selection(), false);
    EXPECT_FALSE(SignalLog::WaitUntil([&] { return world.log.Names().contains("Finalized(0,1)"); }, 1500))
        << "answered while the fetch still wrote";
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_TRUE(world.log.Names().indexOf("ActionsCheckSums(0,0)") <
                world.log.Names().indexOf("Finalized(0,1)"));
    for (const auto& listed : world.stick.listedFiles())
        EXPECT_EQ(listed.find(".part"), std::string::npos) << listed;
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
    EXPECT_EQ(world.stick.listedFiles(), world.stick.filesOnDisk());
}

// A stick that is full (or refuses writes) gets the answer 10 and keeps its previous files. Made by
// the fault shim, so that it runs as root too.
TEST(Finaliser, AFileThatCannotBeWrittenIsAnsweredWithNoStorageSpace)
{
    if (!TestSupport::FaultInjection::InChild())
        return;
    struct Case
    {
        const char* name;
        bool withSelection;
        // Below the update folder: where writes fail (empty: the folder itself, where the checksum
        // file's temporary may be opened unnamed).
        const char* failing;
    };
    const Case cases[] = {
        {"ACTIONS.JSON", true, "/packages/ACTIONS.JSON"},
        // Without a selection ACTIONS.JSON is only removed: the checksum file is the only write.
        {"CHECKSUMS.MD5", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineWorld world;
        world.Start();
        ASSERT_TRUE(world.LoadCatalog());
        world.PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
        const auto selection = c.withSelection ? world.Selection() : NChartfix::TInstalledPackageSelection();
        world.stick.write("packages/ACTIONS.JSON", "previous actions");
        world.stick.write("CHECKSUMS.MD5", "previous checksums\n");
        world.log.Clear();
        {
            TestSupport::FaultInjection full(world.stick.updateFolder() + c.failing,
                                             {TestSupport::FaultInjection::EWrite}, ENOSPC);
            world.Finalize(NChartfix::EErrorNone, selection, false);
            ASSERT_TRUE(SignalLog::WaitUntil([&] { return !world.log.Names().isEmpty(); }));
        }
        EXPECT_EQ(world.log.Names(), QStringList{"Finalized(10,1)"});
        if (c.withSelection) {
            EXPECT_EQ(TestSupport::readFile(world.stick.file("packages/ACTIONS.JSON")), "previous actions");
        }
        EXPECT_EQ(TestSupport::readFile(world.stick.checksumFile()), "previous checksums\n");
    }
}

TEST(Finaliser, RequestsAreHandledInTurnSoTheNewestSelectionStays)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    world.PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    const auto older = world.Selection();
    ASSERT_EQ(older.size(), 1u);

    // The older request waits for its trim; the newer one (nothing chosen any more) comes after it.
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, older, true);
    world.Finalize(NChartfix::EErrorNoNetworkConnection, {}, false);
    ASSERT_TRUE(world.log.WaitFor("Finalized(20,1)"));
    EXPECT_EQ(world.log.Names(), (QStringList{"Finalized(0,1)", "Finalized(20,1)"}));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
    EXPECT_EQ(world.stick.listedFiles(), world.stick.filesOnDisk());
}

TEST(Finaliser, EmptySelectionInAnyOrderAndSortedSelectionsGiveTheSameFile)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    for (int region : {1, 2})
        world.PackageOfRegion(region)->updateInstalledPackageOperation(Installed::PackageUpdate, region == 2);
    auto selection = world.Selection();
    ASSERT_EQ(selection.size(), 2u);

    world.Finalize(NChartfix::EErrorNone, selection, false);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    const std::string sorted = TestSupport::readFile(world.stick.file("packages/ACTIONS.JSON"));
    EXPECT_EQ(ActionsAsPythonSeesThem(world.stick.file("packages/ACTIONS.JSON")),
              "1:UPDATE:" + TypeText(*world.PackageOfRegion(1)) +
                  " 2:AUTO-UPDATE:" + TypeText(*world.PackageOfRegion(2)) + "\n");

    std::swap(selection[0], selection[1]);
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, selection, false);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_EQ(TestSupport::readFile(world.stick.file("packages/ACTIONS.JSON")), sorted);
}

// Nothing can be written without a stick set up: the answers say so (not carried out, ask again)
// rather than pass the requests' errors on as if the files were written.
TEST(Finaliser, WithoutAnEngineEveryRequestIsAnswered)
{
    LogCapture log;
    EngineWorld world; // never started: no module, no engine
    world.Finalize(NChartfix::EErrorCommunicationError, {}, true);
    world.Finalize(NChartfix::EErrorNone, {}, false);
    ASSERT_TRUE(SignalLog::WaitUntil([&] { return world.log.Names().size() == 2; }));
    EXPECT_EQ(world.log.Names(), (QStringList{"Finalized(21,0)", "Finalized(21,0)"}));
    EXPECT_FALSE(TestSupport::exists(world.stick.checksumFile()));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
}

TEST(Finaliser, NothingIsWrittenOntoAnotherStickAfterAStickChange)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    world.PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    const auto selection = world.Selection();

    // The request waits for its trim, which no engine pass runs while the runner stands.
    world.adapter->StopChartfixRunner();
    LogCapture log;
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, selection, true);
    ASSERT_TRUE(SignalLog::WaitUntil(
        [&] { return log.contains("NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest", "Enter."); }));

    // Another stick arrives at the same path; the old engine is destroyed with the trim job. The
    // library thread is held meanwhile, so the trim's completion is handled once the new stick's
    // engine exists.
    QSemaphore hold;
    QMetaObject::invokeMethod(
        world.worker, [&] { hold.acquire(); }, Qt::QueuedConnection);
    std::filesystem::remove_all(world.stick.updateFolder());
    WriteHeadUnitFiles(world.stick.root(),
                       TestSupport::GeneralJsonBuilder().setString("unique_id", "HU-0002"));
    world.adapter->CreateChartfixModule(world.stick.rootQ(), world.SourceUri(), QString(), *world.adapter);
    hold.release();

    // Not carried out, and told apart from a write failure: the caller asks again.
    ASSERT_TRUE(world.log.WaitFor("Finalized(21,0)"));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
    EXPECT_FALSE(TestSupport::exists(world.stick.checksumFile()));
    EXPECT_TRUE(log.contains("NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest", "The stick changed"));

    // The new stick is finalised as usual.
    world.adapter->StartChartfixRunner();
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, {}, true);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
}

// A pulled stick is let go: a request that waits for it is answered without writing, also when
// the engine pump goes on and another stick is mounted at the same path.
TEST(Finaliser, NothingIsWrittenOntoAStickThatWasLetGo)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    world.PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    world.adapter->StopChartfixRunner();
    LogCapture log;
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, world.Selection(), true);
    ASSERT_TRUE(SignalLog::WaitUntil(
        [&] { return log.contains("NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest", "Enter."); }));

    std::filesystem::remove_all(world.stick.updateFolder());
    WriteHeadUnitFiles(world.stick.root(),
                       TestSupport::GeneralJsonBuilder().setString("unique_id", "HU-0002"));
    world.adapter->ReleaseChartfixModule();
    world.adapter->StartChartfixRunner();

    ASSERT_TRUE(world.log.WaitFor("Finalized(21,0)"));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
    EXPECT_FALSE(TestSupport::exists(world.stick.checksumFile()));
    EXPECT_FALSE(world.adapter->ParseGeneralJson()) << "no engine until the next stick";

    // Later requests are answered the same way.
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, {}, false);
    ASSERT_TRUE(world.log.WaitFor("Finalized(21,0)"));
    EXPECT_FALSE(TestSupport::exists(world.stick.checksumFile()));
}

// A request waits for the library thread while its stick is pulled and set up again at the same
// path (plugged in again, or another stick mounted there): it was made for the stick that went, so
// it is answered without a trim or a write, and the new stick's own requests are carried out.
TEST(Finaliser, ARequestForAStickThatWentIsDroppedWhateverIsMountedAtItsPath)
{
    EngineWorld world;
    world.Start();
    ASSERT_TRUE(world.LoadCatalog());
    world.PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    const auto selection = world.Selection();
    ASSERT_EQ(selection.size(), 1u);

    QSemaphore hold;
    QMetaObject::invokeMethod(
        world.worker, [&] { hold.acquire(); }, Qt::QueuedConnection);
    LogCapture log;
    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, selection, true);
    world.adapter->ReleaseChartfixModule();
    world.adapter->CreateChartfixModule(world.stick.rootQ(), world.SourceUri(), QString(), *world.adapter);
    hold.release();

    ASSERT_TRUE(world.log.WaitFor("Finalized(21,0)"));
    EXPECT_TRUE(log.contains("NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest",
                             "The request was made for a stick that is gone; it is dropped."));
    EXPECT_FALSE(log.contains("ChartfixEngine", "Trim catalog for product: 1"));
    EXPECT_FALSE(TestSupport::exists(world.stick.file("packages/ACTIONS.JSON")));
    EXPECT_FALSE(TestSupport::exists(world.stick.checksumFile()));

    world.log.Clear();
    world.Finalize(NChartfix::EErrorNone, selection, false);
    ASSERT_TRUE(world.log.WaitFor("Finalized(0,1)"));
    EXPECT_EQ(ActionsAsPythonSeesThem(world.stick.file("packages/ACTIONS.JSON")),
              "1:UPDATE:" + TypeText(*world.PackageOfRegion(1)) + "\n");
    EXPECT_EQ(world.stick.md5sumCheck(), 0);
}

TEST(Finaliser, NothingIsWrittenAtShutdown)
{
    auto world = std::make_unique<EngineWorld>();
    world->Start();
    ASSERT_TRUE(world->LoadCatalog());
    world->PackageOfRegion(1)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    world->adapter->StopChartfixRunner();
    LogCapture log;
    world->Finalize(NChartfix::EErrorNone, world->Selection(), true);
    ASSERT_TRUE(SignalLog::WaitUntil(
        [&] { return log.contains("NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest", "Enter."); }));
    const std::string actions = world->stick.file("packages/ACTIONS.JSON");
    const std::string checksums = world->stick.checksumFile();

    // The application ends: finaliser, threads, then the adapter with its engine and the trim job.
    const auto stick = world->stickHolder;
    world.reset();
    EXPECT_FALSE(TestSupport::exists(actions));
    EXPECT_FALSE(TestSupport::exists(checksums));
}

} // namespace
