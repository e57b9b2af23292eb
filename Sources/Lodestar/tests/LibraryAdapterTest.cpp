// The library adapter: the stick's folders, the engine's queries with and without an engine, the
// runner, ACTIONS.JSON, the filtering strategy chosen from the content metadata, no access key in
// the log, and stick changes while the library thread pumps the engine.
#include "support/EngineWorld.h"
#include "support/PackageRecords.h"

#include "engine/ModuleRetirement.h"
#include "engine/VersionsToInclude.h"

#include <Logger/LogCapture.h>

#include "Files.h"
#include "TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace LodestarTest;

// Drives the library adapter in three settings: on bare temporary folders, with no engine at all,
// and in an EngineWorld that supplies a stick, a mirror service and a signal log. Most tests call
// the adapter directly and read its answers, the captured log lines or the files left on the
// stick. The later ones replace the stick while engine passes, queries or a hanging catalog
// refresh are under way. The last part checks how file names in the metadata folder select the
// version filter.
TEST(LibraryAdapter, StickFoldersAreLaidOutAndMetadataIsLeftToTheHeadUnit)
{
    TestSupport::TempDir stick;
    LodestarLibraryAdapter adapter;
    adapter.CreateChartfixModule(QString::fromStdString(stick.path()), "file:///nowhere", QString(), adapter);
    EXPECT_TRUE(
        std::filesystem::is_directory(stick.file("VeltorNDSUpdate/packages/downloaded_packages_info")));
    EXPECT_FALSE(std::filesystem::exists(stick.file("VeltorNDSUpdate/meta_data")));
    // No GENERAL.JSON: the engine exists but reports a damaged stick.
    EXPECT_FALSE(adapter.ParseGeneralJson());
}

TEST(LibraryAdapter, FolderThatCannotBeCreatedIsLogged)
{
    TestSupport::TempDir folder;
    // A regular file at the stick's path makes creating folders below it fail, whatever rights the
    // test runs with.
    TestSupport::writeFile(folder.file("stick"), "a file where the stick's folder should be");
    LogCapture log;
    LodestarLibraryAdapter adapter;
    adapter.CreateChartfixModule(QString::fromStdString(folder.file("stick")), "file:///nowhere", QString(),
                                 adapter);
    EXPECT_TRUE(log.contains("LodestarLibraryAdapter::CreateChartfixModule",
                             "Could not create folder: " + QString::fromStdString(folder.file("stick")) +
                                 "/VeltorNDSUpdate/packages/downloaded_packages_info/"));
}

// One operation called on an adapter without an engine. Operations that return nothing answer with
// a null QString, which compares equal to the empty answer.
struct NoEngineCase
{
    const char* operation;
    std::function<QString(LodestarLibraryAdapter&)> call; // the answer as text
    QString answer;
    QString line; // logged under LodestarLibraryAdapter::<operation>, or empty for none
};

TEST(LibraryAdapter, WithoutAnEngineQueriesAnswerTheirDefaults)
{
    const auto package = RegionRecord(1, {UpdateCandidate(11, 1, 2)});
    const auto observer = boost::shared_ptr<NChartfix::IJobObserver>();
    const NoEngineCase cases[] = {
        {"GetInstalledProductsRegions",
         [](auto& a) {
             a.GetInstalledProductsRegions();
             return QString();
         },
         "", "Chartfix Engine is not available."},
        {"GetUpdateCatalog",
         [](auto& a) {
             a.GetUpdateCatalog();
             return QString();
         },
         "", "Chartfix Engine is not available."},
        {"AddFetchJob", [](auto& a) { return QString::number(a.AddFetchJob(11)); }, "-1",
         "Chartfix engine is not available."},
        {"AddDeleteFetchedJob", [](auto& a) { return QString::number(a.AddDeleteFetchedJob(11)); }, "-1",
         "Chartfix engine is not available."},
        {"CancelJob", [](auto& a) { return QString::number(a.CancelJob(3)); }, "0",
         "Chartfix engine is not available."},
        {"GetFreeMapSpace", [](auto& a) { return QString::number(a.GetFreeMapSpace()); }, "-1",
         "Chartfix engine is not available."},
        {"GetUsedMapSpace", [](auto& a) { return QString::number(a.GetUsedMapSpace()); }, "-1",
         "Chartfix engine is not available."},
        {"ParseGeneralJson", [](auto& a) { return QString::number(a.ParseGeneralJson()); }, "0", ""},
        {"ActiveJobsPresent", [](auto& a) { return QString::number(a.ActiveJobsPresent()); }, "0", ""},
        {"CancelUpdate", [&](auto& a) { return QString::number(a.CancelUpdate(package)); }, "0", ""},
        {"UpdateMap",
         [&](auto& a) {
             // Three silent operations share one row, because a line logged by any of them would
             // fail it.
             a.UpdateMap(package);
             a.DeleteMap(package, true);
             a.RestoreMap(package);
             return QString();
         },
         "", ""},
        {"TrimCatalogs", [&](auto& a) { return QString::number(a.TrimCatalogs(observer)); }, "0", ""},
        {"GenerateActionsJson", [&](auto& a) { return QString::number(a.GenerateActionsJson({package})); },
         "0", "No stick is set up."},
        {"RunModule",
         [](auto& a) {
             a.RunModule();
             return QString();
         },
         "", ""},
    };
    // Engines of earlier tests in this process may still be on their way out, logging.
    LodestarEngine::ModuleRetirement::Instance().Retire([] {}).wait();
    LodestarLibraryAdapter adapter;
    for (const auto& c : cases) {
        // A fresh capture for each case means the count below covers the lines of this one call.
        LogCapture log;
        EXPECT_EQ(c.call(adapter), c.answer) << c.operation;
        const auto entries = log.entries();
        if (c.line.isEmpty()) {
            EXPECT_TRUE(entries.empty()) << c.operation;
            continue;
        }
        // Exactly one line is allowed, so an operation that logs its complaint twice fails as
        // well. The assertion also guards the access to the first entry.
        ASSERT_EQ(entries.size(), 1u) << c.operation;
        EXPECT_EQ(entries[0].tag, QString("LodestarLibraryAdapter::") + c.operation);
        EXPECT_EQ(entries[0].text, c.line);
        EXPECT_EQ(entries[0].level, 1u);
    }
}

TEST(LibraryAdapter, QueriesReachTheEngineOfTheStick)
{
    EngineWorld world;
    world.Start();
    EXPECT_TRUE(world.adapter->ParseGeneralJson());
    // 8,000,000,000 does not fit into 32 bits (the limit is 4,294,967,295), so a size narrowed on
    // its way through the adapter would show here.
    EXPECT_EQ(world.adapter->GetFreeMapSpace(), 8000000000LL);
    EXPECT_EQ(world.adapter->GetUsedMapSpace(), 2000000000LL);
    EXPECT_FALSE(world.adapter->ActiveJobsPresent());
    EXPECT_TRUE(world.adapter->CancelUpdate(RegionRecord(1)));
}

// An empty list of packages means that there is nothing to do and removes the file, while a list
// with an action writes it. Both outcomes answer true.
TEST(LibraryAdapter, ActionsFileIsWrittenAndRemovedInThePackagesFolder)
{
    EngineWorld world;
    world.Start();
    const std::string actions = world.stick.file("packages/ACTIONS.JSON");
    LogCapture log;
    EXPECT_TRUE(world.adapter->GenerateActionsJson({}));
    EXPECT_TRUE(log.contains("LodestarLibraryAdapter::GenerateActionsJson",
                             "Trying to remove: " + QString::fromStdString(actions)));

    // The candidate goes from version 1 to 2. The action set next is what puts the UPDATE entry
    // into the file.
    auto package = RegionRecord(1, {UpdateCandidate(11, 1, 2)});
    package.updateAction = Action(NChartfix::EOperationUpdate, NChartfix::ETypeIncremental);
    EXPECT_TRUE(world.adapter->GenerateActionsJson({package}));
    EXPECT_NE(TestSupport::readFile(actions).find("\"UPDATE\""), std::string::npos);
    EXPECT_TRUE(
        log.contains("LodestarLibraryAdapter::GenerateActionsJson", "ACTIONS.JSON generation started"));
    EXPECT_TRUE(world.adapter->GenerateActionsJson({}));
    EXPECT_FALSE(TestSupport::exists(actions));
}

// Counts the runner's ticks instead of running the engine.
class CountingAdapter : public LodestarLibraryAdapter
{
public:
    // The post-increment yields the old count, so only the first tick, which sees 0, starts the
    // clock.
    void RunModule() override
    {
        if (runs++ == 0)
            firstRun.start();
    }

    std::atomic<int> runs{0};
    QElapsedTimer firstRun;
};

// Start, start, stop, start must leave a single timer running. Had the repeated start added
// another one, two ticks would arrive close together and the count after half an interval would be
// 2.
TEST(LibraryAdapter, RunnerPumpsOncePerTickHoweverOftenItIsStarted)
{
    CountingAdapter adapter;
    adapter.StartChartfixRunner();
    adapter.StartChartfixRunner();
    adapter.StopChartfixRunner();
    adapter.StartChartfixRunner();
    ASSERT_TRUE(SignalLog::WaitUntil([&] { return adapter.runs > 0; }, 5000));
    // Half an interval after the first tick there has been no second one.
    SignalLog::WaitUntil(
        [&] { return adapter.firstRun.elapsed() >= LodestarLibraryAdapter::kJobTimerInterval / 2; });
    // On a slow machine a whole interval may have passed by now. A second tick would then be
    // legitimate, so the count is checked only before that point.
    if (adapter.firstRun.elapsed() < LodestarLibraryAdapter::kJobTimerInterval) {
        EXPECT_EQ(adapter.runs.load(), 1);
    }
    adapter.StopChartfixRunner();
}

TEST(LibraryAdapter, AccessKeyAndServiceAddressStayOutOfTheLog)
{
    LogCapture log;
    {
        // The world ends with this block, so lines logged while it is taken down are searched too.
        EngineWorld world;
        world.Start();
        ASSERT_TRUE(world.LoadCatalog()); // fetches the catalog from the service
    }
    // Without any entries the loop below would pass without having checked anything.
    ASSERT_FALSE(log.entries().empty());
    for (const auto& entry : log.entries()) {
        EXPECT_FALSE(entry.text.contains(TestSupport::ServedMirror::kAccessKey)) << entry.text.toStdString();
        EXPECT_FALSE(entry.text.contains("***")) << entry.text.toStdString();
        EXPECT_FALSE(entry.text.contains("127.0.0.1")) << entry.text.toStdString();
    }
}

// Three threads use one adapter: this one swaps the stick, one posts engine passes and one asks
// questions. Each swap must take effect at once, and the adapter must still load a catalog at the
// end.
TEST(LibraryAdapter, StickChangesWhileTheLibraryThreadPumpsTheEngine)
{
    EngineWorld world;
    world.Start();
    TestSupport::TempDir otherRoot;
    // The 123 marks this stick, so the free space reported later tells which of the two engines
    // answered.
    WriteHeadUnitFiles(otherRoot.path(), TestSupport::GeneralJsonBuilder().set("available_map_space", "123"));

    // Engine passes as fast as the library thread takes them, and queries from a third thread.
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            // The pass is queued to the thread the adapter lives on, so the pump itself never runs
            // the engine.
            QMetaObject::invokeMethod(world.adapter.data(), "RunModule", Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // These answers are not checked, since either stick may be the current one at that moment. The
    // calls are there to overlap with the swaps.
    std::thread questions([&] {
        while (!stop) {
            world.adapter->ActiveJobsPresent();
            world.adapter->GetFreeMapSpace();
            world.adapter->CancelUpdate(RegionRecord(1));
        }
    });
    // Changes 0, 2 and 4 go to the other stick, while 1, 3 and 5 return to the world's own. The
    // loop therefore ends on the stick that the final LoadCatalog uses.
    for (int change = 0; change < 6; ++change) {
        const bool other = change % 2 == 0;
        world.adapter->CreateChartfixModule(other ? QString::fromStdString(otherRoot.path())
                                                  : world.stick.rootQ(),
                                            world.SourceUri(), QString(), *world.adapter);
        world.adapter->GetInstalledProductsRegions();
        // Asked straight after the change, with no waiting, so the new engine must already be the
        // one that answers.
        EXPECT_EQ(world.adapter->GetFreeMapSpace(), other ? 123 : 8000000000LL);
        QCoreApplication::processEvents();
    }
    // Both loops watch this flag. They must be joined before the locals they refer to go out of
    // scope.
    stop = true;
    pump.join();
    questions.join();
    EXPECT_TRUE(world.LoadCatalog());
}

// A stick change and the adapter's end never wait for the old engine, whose catalog refresh here
// hangs on a service that stopped answering for half a minute; the old engine's reports are cut off
// and the new stick is served as usual.
TEST(LibraryAdapter, NeitherAStickChangeNorTheEndWaitsForTheOldEngine)
{
    // In milliseconds. Ten seconds is well below the 30 second stall, so a call that waited for
    // the old engine would exceed it, while a slow machine still has room.
    constexpr qint64 kLongBeforeTheStallEnds = 10000;
    EngineWorld world;
    world.Start();
    TestSupport::TempDir otherRoot;
    WriteHeadUnitFiles(otherRoot.path());
    const auto requests = [&] { return world.mirror.server().requestLines().size(); };

    world.mirror.server().control(R"({"stall": 30, "stall_after": 1})");
    world.adapter->GetUpdateCatalog();
    // The swap proves something only once a request has reached the service and hangs there.
    ASSERT_TRUE(SignalLog::WaitUntil([&] { return requests() > 0; })) << "the refresh hangs";
    QElapsedTimer swap;
    swap.start();
    world.adapter->CreateChartfixModule(QString::fromStdString(otherRoot.path()), world.SourceUri(),
                                        QString(), *world.adapter);
    EXPECT_LT(swap.elapsed(), kLongBeforeTheStallEnds);

    world.mirror.server().control(R"({"reset": true})");
    // Clears what the first engine reported before the swap, so that the check below sees later
    // signals only.
    world.log.Clear();
    EXPECT_TRUE(world.LoadCatalog()) << "the new stick's engine works";
    // Signals that carry an error are noted with its number first, and 21 is the number of a
    // cancelled job, as in ActionsCheckSums(21,0).
    EXPECT_FALSE(world.log.Names().join(' ').contains("(21,"))
        << "nothing of the old engine's cancelled jobs";

    world.mirror.server().control(R"({"stall": 30, "stall_after": 1})");
    // The load above has already left requests in the list, so the next wait looks for growth and
    // not for a first request.
    const std::size_t before = requests();
    // A separate adapter that this test owns, so it can be destroyed in the middle of a refresh
    // while the world stays intact.
    auto adapter = std::make_unique<LodestarLibraryAdapter>();
    adapter->CreateChartfixModule(world.stick.rootQ(), world.SourceUri(), QString(), *adapter);
    adapter->GetUpdateCatalog();
    ASSERT_TRUE(SignalLog::WaitUntil([&] {
        // Each poll also runs one engine pass, which drives this adapter's refresh up to its
        // request.
        adapter->RunModule();
        return requests() > before;
    }));
    QElapsedTimer end;
    end.start();
    adapter.reset();
    EXPECT_LT(end.elapsed(), kLongBeforeTheStallEnds);
    // Ends the stall, so that the world is taken down against a service that answers again.
    world.mirror.server().control(R"({"reset": true})");
}

struct VersionsCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::vector<std::string> files;
    NChartfix::TVersionsToInclude expected;
};

// ctest lists the case by its name.
void PrintTo(const VersionsCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

class VersionsToInclude : public testing::TestWithParam<VersionsCase>
{};

// Every file gets the same content, so only the names can make a difference to the result.
TEST_P(VersionsToInclude, FromTheFirstContentMetadataFile)
{
    TestSupport::TempDir metaData;
    for (const auto& name : GetParam().files)
        TestSupport::writeFile(metaData.file(name), "<content/>");
    EXPECT_EQ(LodestarEngine::VersionsToIncludeFor(QString::fromStdString(metaData.path())),
              GetParam().expected);
}

// The filter used when there is no content file or the first one lacks the ZEPH21_ prefix. That
// prefix, in capitals and with its underscore, selects the second filter.
constexpr auto kFirst = NChartfix::EIncludeZeroAndHighestVersion;
constexpr auto kSecond = NChartfix::EIncludeZeroAndHighestVersion2;

INSTANTIATE_TEST_SUITE_P(
    Files, VersionsToInclude,
    testing::Values(VersionsCase{"NoContentFile", {"GENERAL.JSON"}, kFirst},
                    VersionsCase{"Zeph21", {"ZEPH21_0815.xml", "GENERAL.JSON"}, kSecond},
                    VersionsCase{"Zeph", {"ZEPH_0815.xml"}, kFirst},
                    VersionsCase{"NoUnderscore", {"ZEPH21.xml"}, kFirst},
                    VersionsCase{"PrefixIsCaseSensitive", {"zeph21_0815.xml"}, kFirst},
                    VersionsCase{"FirstByNameIgnoringCase", {"b_1.xml", "ZEPH21_1.xml", "a_1.xml"}, kFirst},
                    VersionsCase{"Zeph21SortsFirst", {"zz_1.xml", "ZEPH21_1.xml"}, kSecond}),
    [](const testing::TestParamInfo<VersionsCase>& aInfo) { return aInfo.param.name; });

} // namespace
