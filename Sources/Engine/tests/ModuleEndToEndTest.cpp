// The whole engine as its client uses it: a stick laid out as the application lays it out, the
// update service on 127.0.0.1 serving a signed mirror, one module. The stick's files are checked on
// disk, ACTIONS.JSON by python's json module and the catalog by the sqlite3 tool.
#include "ClientPackages.h"
#include "DescribePackages.h"
#include "EnginePump.h"
#include "FolderListing.h"
#include "ModuleStick.h"
#include "RecordingChartfixObserver.h"

#include "Files.h"
#include "ServedMirror.h"

#include <Chartfix/CChartfixModule.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

using namespace NChartfix;
using ChartfixTest::ClientPackage;
using ChartfixTest::FilesBelow;
using ChartfixTest::ModuleStick;
using ChartfixTest::RecordingChartfixObserver;
using Calls = std::vector<std::string>;

namespace {

const std::string kProductFolder = "00000001/00000002/00000001/";

// Every file below the folder with its size.
std::map<std::string, std::uintmax_t> Sizes(const std::string& aFolder)
{
    std::map<std::string, std::uintmax_t> sizes;
    for (const auto& file : FilesBelow(aFolder))
        sizes[file] = std::filesystem::file_size(aFolder + "/" + file);
    return sizes;
}

bool Contains(const Calls& aCalls, const std::string& aCall)
{
    return std::find(aCalls.begin(), aCalls.end(), aCall) != aCalls.end();
}

std::string Query(const std::string& aDatabase, const std::string& aSql)
{
    std::string output;
    EXPECT_EQ(TestSupport::run("sqlite3 " + TestSupport::shellQuote(aDatabase) + " " +
                                   TestSupport::shellQuote(aSql),
                               &output),
              0);
    return output;
}

struct TEndToEnd
{
    TEndToEnd() : stick(1, 4, 2), served(stick.MirrorDir())
    {
        module = std::make_unique<CChartfixModule>(client);
        stick.CreateEngine(*module, client, served.sourceUri());
        module->GetChartfixScheduler()->SetChartfixEngine(module->GetChartfix());
    }

    // Pumps, as the adapter's timer does, until the client has been told the call.
    bool RunUntilReported(const std::string& aCall)
    {
        return ChartfixTest::RunUntil(*module, [&] { return Contains(client.Calls(), aCall); });
    }
    std::string UpdateId(int aRegion)
    {
        return std::to_string(ClientPackage(client, 1, aRegion).GetUpdatePackage().updateId);
    }
    std::string RemovalId(int aRegion)
    {
        return std::to_string(ClientPackage(client, 1, aRegion).GetRemovalPackage().updateId);
    }
    std::size_t Requests() const { return served.server().requestLines().size(); }
    // Stalls the service's next answer after its first byte, and waits until the engine is in it.
    void StallTheNextTransfer()
    {
        const std::size_t before = Requests();
        served.server().control(R"({"stall": 30, "stall_after": 1, "times": 1})");
        ASSERT_TRUE(ChartfixTest::RunUntil(*module, [&] { return Requests() > before; }));
    }

    ModuleStick stick;
    TestSupport::ServedMirror served;
    RecordingChartfixObserver client;
    std::unique_ptr<CChartfixModule> module;
};

} // namespace

TEST(ModuleEndToEnd, UpdateDeleteRestoreCancelAndDestroyInFlight)
{
    TEndToEnd e;
    const auto scheduler = e.module->GetChartfixScheduler();
    // Held only while the module lives: a reference kept longer would keep the engine too.
    auto engine = e.module->GetChartfix();
    const auto idle = [&] { return e.module->GetChartfixRunner()->IsIdle(); };

    // The installed products and regions, then the update catalog, as the adapter asks for them.
    engine->GetInstalledProductsRegions(boost::make_shared<CGetInstalledProductsRegionsObserver>(e.client));
    engine->GetUpdateCatalog(ECatalogRefresh3, EIncludeZeroAndHighestVersion,
                             boost::make_shared<CGetUpdateCatalogObserver>(e.client, ECatalogRefresh3),
                             EPreferredUpdateTypeIncremental);
    ASSERT_TRUE(ChartfixTest::RunUntil(*e.module, idle));
    const Calls listed = e.client.TakeCalls();
    EXPECT_NE(std::find_if(listed.begin(), listed.end(),
                           [](const std::string& aCall) {
                               return aCall.find("FetchInstalledProductsRegions") == 0 &&
                                      aCall.find(" 5 EErrorNone") != std::string::npos;
                           }),
              listed.end())
        << "the product and its four regions";
    EXPECT_EQ(ChartfixTest::Describe(e.client.UpdatePackages()),
              "P1 1->2, P1 1->0, P1 2->0, P1R1 1->2, P1R1 1->0, P1R1 2->0, P1R2 1->2, P1R2 1->0, P1R2 2->0, "
              "P1R3 1->2, P1R3 1->0, P1R3 2->0, P1R4 1->2, P1R4 1->0, P1R4 2->0");
    EXPECT_EQ(ClientPackage(e.client, 1, 1).name, "Region 1");

    // Region 1 updated: fetched and the catalog trimmed.
    scheduler->UpdateMap(ClientPackage(e.client, 1, 1));
    ASSERT_TRUE(e.RunUntilReported("OnScheduledTaskFinished 1 0 " + e.UpdateId(1)));
    EXPECT_TRUE(Contains(e.client.Calls(), "OnTaskProgress 1 100"));
    EXPECT_EQ(TestSupport::readFile(e.stick.CacheFile()), "R:1:2:1:2:1:1:\n");
    EXPECT_EQ(FilesBelow(e.stick.FetchDir()),
              (std::set<std::string>{kProductFolder + "PRODUCT.NUC", kProductFolder + "00000001/00000002.NUS",
                                     kProductFolder + "00000001/BB1.SQL",
                                     kProductFolder + "00000001/PL_META.SQL"}));
    const std::string catalog = e.stick.FetchDir() + "/" + kProductFolder + "PRODUCT.NUC";
    EXPECT_NE(Query(catalog, "SELECT COUNT(*) FROM statistics WHERE isAvailable = 0"), "0\n") << "trimmed";
    EXPECT_TRUE(scheduler->IsEmpty());

    // Region 2 deleted: its removal package fetched.
    scheduler->DeleteMap(ClientPackage(e.client, 1, 2), true);
    ASSERT_TRUE(e.RunUntilReported("OnScheduledTaskFinished 2 2 " + e.RemovalId(2)));
    EXPECT_EQ(TestSupport::readFile(e.stick.CacheFile()), "R:1:2:1:2:1:1:\nR:1:0:1:2:1:2:\n");
    EXPECT_EQ(FilesBelow(e.stick.FetchDir()).count(kProductFolder + "00000001/00000000.NUS"), 1u);

    // Region 1 restored: its fetched update deleted again.
    scheduler->RestoreMap(ClientPackage(e.client, 1, 1));
    ASSERT_TRUE(e.RunUntilReported("OnScheduledTaskFinished 1 3"));
    EXPECT_EQ(TestSupport::readFile(e.stick.CacheFile()), "R:1:0:1:2:1:2:\n");
    EXPECT_EQ(FilesBelow(e.stick.FetchDir()).count(kProductFolder + "00000001/BB1.SQL"), 0u);

    // Region 3's update cancelled while the service stalls in the middle of it.
    e.client.TakeCalls();
    scheduler->UpdateMap(ClientPackage(e.client, 1, 3));
    e.StallTheNextTransfer();
    EXPECT_TRUE(scheduler->CancelUpdate(ClientPackage(e.client, 1, 3)));
    ASSERT_TRUE(e.RunUntilReported("OnScheduledTaskFailed 3 EErrorJobCancelled 0"));
    EXPECT_FALSE(Contains(e.client.Calls(), "OnScheduledTaskFinished 3 0 " + e.UpdateId(3)));
    EXPECT_EQ(TestSupport::readFile(e.stick.CacheFile()), "R:1:0:1:2:1:2:\n")
        << "the cancelled fetch's line went";
    EXPECT_TRUE(scheduler->IsEmpty());

    // The engine never writes ACTIONS.JSON on its own; the client's finalisation does, through the
    // engine's writer, and the next listing reads it back.
    EXPECT_FALSE(TestSupport::exists(e.stick.ActionsFile()));
    TInstalledPackage deleted = ClientPackage(e.client, 1, 2);
    deleted.updateAction.operation = EOperationDelete;
    NdsFileTreeJsonFilesParser writer;
    ASSERT_TRUE(writer.SaveActionsJson(e.stick.PackagesRoot(), writer.CreateActionsJson({deleted})));
    // The actions nest by group, supplier, baseline, product and region id.
    const std::string script = "import json, sys\n"
                               "def leaves(node, ids):\n"
                               "    if 'operation' in node:\n"
                               "        yield '/'.join(ids) + ' ' + node['operation']\n"
                               "    else:\n"
                               "        for key, value in node.items():\n"
                               "            yield from leaves(value, ids + [key])\n"
                               "document = json.load(open(sys.argv[1]))\n"
                               "print(document['version'], *leaves(document['actions'], []))\n";
    std::string checked;
    EXPECT_EQ(TestSupport::run("python3 -c " + TestSupport::shellQuote(script) + " " +
                                   TestSupport::shellQuote(e.stick.ActionsFile()),
                               &checked),
              0);
    EXPECT_EQ(checked, "3.3 7/1/2/1/2 DELETE\n");
    engine->GetInstalledProductsRegions(boost::make_shared<CGetInstalledProductsRegionsObserver>(e.client));
    ASSERT_TRUE(ChartfixTest::RunUntil(*e.module, idle));
    EXPECT_EQ(ClientPackage(e.client, 1, 2).updateAction.operation, EOperationDelete);
    EXPECT_EQ(TestSupport::readFile(e.stick.CacheFile()), "R:1:0:1:2:1:2:\n");

    // Region 4's update in flight when the module goes: the destructor returns promptly, and
    // nothing more is written or asked of the service.
    scheduler->UpdateMap(ClientPackage(e.client, 1, 4));
    e.StallTheNextTransfer();
    const boost::weak_ptr<IChartfix> gone = engine;
    engine.reset();
    const auto start = std::chrono::steady_clock::now();
    e.module.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(gone.expired());
    const auto files = Sizes(e.stick.Stick());
    const std::size_t requests = e.Requests();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Sizes(e.stick.Stick()), files);
    EXPECT_EQ(e.Requests(), requests);
}
