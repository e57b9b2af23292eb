// The module, its engine and its scheduler as a client of the shared library reaches them.
#include "EnginePump.h"
#include "RecordingChartfixObserver.h"

#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CChartfixEngineFactory.h>
#include <Chartfix/CChartfixModule.h>
#include <Chartfix/CChartfixScheduler.h>
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/CJobObserver.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace NChartfix;

namespace {

// A stick without maps in a fresh folder.
struct TEmptyStick
{
    // Makes folders only and writes no files. nds_update_packages is left out on purpose of the
    // last check in the test, which expects it to exist by then.
    TEmptyStick()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string; the
        // resulting name is unique, which keeps parallel runs apart.
        std::string pattern = (std::filesystem::temp_directory_path() / "chartfix-module-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/VeltorNDSUpdate/meta_data");
        std::filesystem::create_directories(root + "/VeltorNDSUpdate/packages/downloaded_packages_info");
    }
    ~TEmptyStick() { std::filesystem::remove_all(root); }

    std::string root;
};

bool Contains(const std::vector<std::string>& aCalls, const std::string& aCall)
{
    return std::find(aCalls.begin(), aCalls.end(), aCall) != aCalls.end();
}

} // namespace

TEST(ExportedModule, AModuleOnAStickWithoutMaps)
{
    // The stick and the client are declared outside the inner block, so the module is destroyed
    // before either of them and before the folder is removed.
    TEmptyStick stick;
    ChartfixTest::RecordingChartfixObserver client;
    {
        CChartfixModule module(boost::make_shared<CChartfixEngineFactory>(),
                               boost::make_shared<CChartfixConfigurationProvider>(), client);
        const std::string update = stick.root + "/VeltorNDSUpdate/";
        module.CreateEngine(update + "meta_data", update + "packages", stick.root,
                            update + "packages/downloaded_packages_info/", "file://" + stick.root + "/mirror",
                            "", "eng", "USA", client, false);
        const auto scheduler = module.GetChartfixScheduler();
        // The scheduler gets its engine before the tasks below are handed to it.
        scheduler->SetChartfixEngine(module.GetChartfix());
        // There is no GENERAL.JSON on this stick to read, so the answer is false.
        EXPECT_FALSE(module.GetChartfix()->ParseGeneralJson());

        module.GetChartfix()->GetInstalledProductsRegions(
            boost::make_shared<CGetInstalledProductsRegionsObserver>(client));
        TInstalledPackage package("Region 2", 7, 3, 2, 2, 1, 1, "2016.Q1", "2016-01", 0, {}, 0,
                                  TUpdateAction());
        scheduler->UpdateMap(package);
        scheduler->DeleteMap(package, true);
        // The tasks are only queued so far; they make progress when RunUntil runs the module on
        // this thread, for ten seconds at most.
        EXPECT_FALSE(scheduler->IsEmpty());
        EXPECT_TRUE(ChartfixTest::RunUntil(module, [&] { return scheduler->IsEmpty(); }));
        const auto calls = client.Calls();
        EXPECT_TRUE(Contains(calls, "OnScheduledTaskFailed 2 EErrorUpdateNotFound 0")) << "no update package";
        EXPECT_TRUE(Contains(calls, "OnScheduledTaskFinished 2 2")) << "nothing to delete: only the trim";
        // Only the start of the record and the absence of EErrorNone are checked, which leaves the
        // exact error open. The 29 is the length of "FetchInstalledProductsRegions".
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& aCall) {
            return aCall.compare(0, 29, "FetchInstalledProductsRegions") == 0 &&
                   aCall.find("EErrorNone") == std::string::npos;
        }));
    }
    // Checked after the module is gone: the folder was made while the module was in use and has to
    // outlive it.
    EXPECT_TRUE(std::filesystem::is_directory(stick.root + "/VeltorNDSUpdate/packages/nds_update_packages"));
}
