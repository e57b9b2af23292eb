// The manager's check of a stick against the local full-map service, its map table and getters.
#include "FullMapFixture.h"

#include "CaseName.h"
#include "TimeScale.h"

#include <Logger/LogCapture.h>
#include <Wholechart/GatewayKeys.h>
#include <Wholechart/Wholechart.h>

#include <atomic>
#include <filesystem>
#include <thread>

using NWholechart::IManager;
using NWholechart::MapInfo;
using TestSupport::FullMapDocuments;
using TestSupport::FullMapService;
using WholechartTests::FullMapFixture;
using WholechartTests::ManagerRun;

namespace {

// Each test arranges the stick and the service first and builds its ManagerRun afterwards, so the
// manager meets the final state from its first call.
class ManagerCheckTest : public FullMapFixture
{
protected:
    // Replaces the stick's content as a whole. Clearing it first matters because the file name
    // decides the generation: a metadata file left under another name would make the case
    // ambiguous.
    void writeStick(const FullMapDocuments::Group& installed, const std::string& fileName) const
    {
        std::filesystem::remove_all(stick());
        FullMapService::writeStick(stick(), installed, fileName);
    }
};

TEST_F(ManagerCheckTest, ACheckOffersTheNewestPackageOnceTheMapSpaceIsKnown)
{
    ManagerRun run(settings(), options());
    // With the automatic answer switched off the check stops at its question to the application,
    // and the state between question and answer can be looked at.
    run.answerMapSpace = false;
    run.manager->OnUpdateInstallationPackagePrefix(stickRoot());
    ASSERT_TRUE(run.waitFor([&] { return run.prefixes == 1; }));
    run.manager->OnStartCheck();
    ASSERT_TRUE(run.waitFor([&] { return !run.events.empty(); }));
    EXPECT_EQ(run.events, std::vector<std::string>{"report map space"});
    // Gives a result that did not wait for the answer time to arrive; without the pause the next
    // line would pass too easily.
    QTest::qWait(TestSupport::scaledMs(100));
    EXPECT_TRUE(run.checks.empty()); // open until the application answers
    run.manager->OnSendReportMapSpace(1234);
    ASSERT_TRUE(run.waitFor([&] { return !run.checks.empty(); }));
    EXPECT_EQ(run.checks, std::vector<IManager::Result>{IManager::ResultSuccess});

    const MapInfo map = run.map(kPackage);
    EXPECT_TRUE(map.Valid());
    EXPECT_EQ(map.packageId, kPackage);
    EXPECT_EQ(map.region, "NAM");
    EXPECT_EQ(map.baselineId, "LINE-2021");
    EXPECT_EQ(map.version, "2021.03");
    EXPECT_EQ(map.releaseCycle, "2021.03");
    EXPECT_EQ(map.sizeInBytes, 5000000);
    EXPECT_EQ(map.name, "North America");
    EXPECT_EQ(map.url.toStdString(), iArchiveUrl);
    // The expected sum is computed from the archive itself, so the archive can change without a
    // constant to update here.
    EXPECT_EQ(map.checksum.toStdString(), FullMapService::md5sum(iWork.file("map.tar")));
    EXPECT_EQ(map.state, MapInfo::MapAvailable);
    EXPECT_TRUE(map.mandatory);
    EXPECT_EQ(run.manager->GetRegion(), "NAM");
    // The manager's own cycle stays at 2020.03 although the offered map carries 2021.03; the two
    // must not be mixed up.
    EXPECT_EQ(run.manager->GetReleaseCycle(), "2020.03");
    EXPECT_EQ(run.manager->GetProductIndex(), 0);
    EXPECT_FALSE(run.manager->IsFullMapOnly());

    // A late answer to the map-space question completes nothing more.
    run.manager->OnSendReportMapSpace(1);
    // The count below only means something once the manager has handled the late answer.
    run.sync();
    EXPECT_EQ(run.checks.size(), 1u);
}

TEST_F(ManagerCheckTest, TheFreeFunctionsReadTheTable)
{
    ManagerRun run(settings(), options());
    ASSERT_TRUE(run.check(stickRoot()));
    // An id that is not in the table and a missing manager both give a MapInfo that is not valid;
    // with a missing manager the table functions give an empty table.
    EXPECT_FALSE(NWholechart::MapInfoById("CP-UNKNOWN", run.manager).Valid());
    EXPECT_EQ(NWholechart::MapInfoById("CP-UNKNOWN", run.manager).state, MapInfo::MapInvalid);
    EXPECT_FALSE(NWholechart::MapInfoById(kPackage, nullptr).Valid());
    EXPECT_EQ(NWholechart::MapInfoById(kPackage, run.manager).packageId, kPackage);
    EXPECT_EQ(NWholechart::MandatoryMaps(run.manager).keys(), QStringList{kPackage});
    EXPECT_EQ(NWholechart::MapsByState(MapInfo::MapAvailable, run.manager).keys(), QStringList{kPackage});
    EXPECT_TRUE(NWholechart::MapsByState(MapInfo::MapPaused, run.manager).isEmpty());
    EXPECT_TRUE(NWholechart::MandatoryMaps(nullptr).isEmpty());

    // A mandatory map that is paused, interrupted or downloaded is no longer offered.
    iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    // The service is slowed for the map archives so that the download is still running when the
    // pause comes, and the wait for the first received bytes makes sure it has started.
    run.manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run.waitFor([&] { return run.lastReceived > 0; }));
    run.manager->OnPauseDownload(kPackage);
    run.sync();
    // The map is still in the table, as the lookup by MapPaused shows next, so it is its state
    // that takes it out of the mandatory ones.
    EXPECT_TRUE(NWholechart::MandatoryMaps(run.manager).isEmpty());
    EXPECT_EQ(NWholechart::MapsByState(MapInfo::MapPaused, run.manager).keys(), QStringList{kPackage});
}

// The cases fill this by position, and the two flags at the end have the same type: swapping them
// compiles and silently changes what is expected.
struct GenerationCase
{
    const char* name;
    const char* fileName;
    const char* region;
    int productIndex;
    // True if the requests must go to the second service and none to the fixture's, false for the
    // reverse.
    bool secondGateway;
    bool fullMapOnly;
};

class Generations : public ManagerCheckTest, public testing::WithParamInterface<GenerationCase>
{};

// Two services run side by side, and their request logs tell which gateway was chosen. The result
// of the check itself is left open, since the second service has no packages for this map.
TEST_P(Generations, TheMetadataFileNameChoosesProductAndGateway)
{
    const GenerationCase& c = GetParam();
    FullMapDocuments::Group installed;
    installed.items[0].region = c.region;
    writeStick(installed, c.fileName);
    // The second generation's gateway is another service (without packages for this map).
    FullMapService second;
    auto secondSettings = settings();
    secondSettings.qb61GatewayUrl = QString::fromStdString(second.baseUrl());
    ManagerRun run(secondSettings, options());
    ASSERT_TRUE(run.check(stickRoot()));
    EXPECT_EQ(run.manager->GetProductIndex(), c.productIndex);
    EXPECT_EQ(run.manager->IsFullMapOnly(), c.fullMapOnly);
    // Each log must be empty exactly when the other gateway is expected. For the second generation
    // in THA secondGateway is false, so the second log has to be empty and the fixture's service
    // must have been asked.
    EXPECT_EQ(second.server().requestLines().empty(), !c.secondGateway);
    EXPECT_EQ(iService.server().requestLines().empty(), c.secondGateway);
}

// File name and region decide together. THA changes nothing for ZEPH_CONTENT.xml, but with
// ZEPH21_CONTENT.xml it gives full maps only through the first gateway, while TWN gives full maps
// only through the second. ZEPH.xml, without an underscore, counts as second generation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Generations,
    testing::Values(GenerationCase{"first generation", "ZEPH_CONTENT.xml", "NAM", 0, false, false},
                    GenerationCase{"first generation in THA", "ZEPH_CONTENT.xml", "THA", 0, false, false},
                    GenerationCase{"second generation", "ZEPH21_CONTENT.xml", "NAM", 1, true, false},
                    GenerationCase{"second generation in THA", "ZEPH21_CONTENT.xml", "THA", 1, false, true},
                    GenerationCase{"second generation in TWN", "ZEPH21_CONTENT.xml", "TWN", 1, true, true},
                    GenerationCase{"a name without underscore", "ZEPH.xml", "NAM", 1, true, false}),
    TestSupport::CaseName());

TEST_F(ManagerCheckTest, AStickWithoutMetadataKeepsTheProductIndexAndFailsTheCheck)
{
    // The second generation is used on purpose: its index is 1, so a reset to 0 in the second
    // check would show.
    writeStick(FullMapDocuments::Group{}, "ZEPH21_CONTENT.xml");
    ManagerRun run(settings(), options());
    ASSERT_TRUE(run.check(stickRoot()));
    EXPECT_EQ(run.manager->GetProductIndex(), 1);
    std::filesystem::remove_all(stick() + "/VeltorNDSUpdate/meta_data");
    ASSERT_TRUE(run.check(stickRoot()));
    EXPECT_EQ(run.prefixes, 2);
    EXPECT_EQ(run.manager->GetProductIndex(), 1);
    // Only the last entry counts, because the list already holds the result of the first check.
    EXPECT_EQ(run.checks.back(), IManager::ResultMetadataError);
}

// One way for a check to end without a map. The arrange step gets both the stick and the service
// and changes just what its case needs.
struct FailureCase
{
    const char* name;
    std::function<void(const std::string& stick, FullMapService&)> arrange;
    IManager::Result expected;
};

class CheckFailures : public ManagerCheckTest, public testing::WithParamInterface<FailureCase>
{};

// Writes a raw document, so that content can be tested which a Group cannot express. The name is
// that of the first generation, which keeps the check on the gateway of the fixture's service.
void writeStickMetadata(const std::string& stick, const std::string& document)
{
    std::filesystem::remove_all(stick);
    TestSupport::writeFile(stick + "/VeltorNDSUpdate/meta_data/ZEPH_CONTENT.xml", document);
}

TEST_P(CheckFailures, EndTheCheckWithTheirResult)
{
    GetParam().arrange(stick(), iService);
    ManagerRun run(settings(), options());
    // The return value says that the check ended, not that it succeeded; the result is compared
    // below.
    ASSERT_TRUE(run.check(stickRoot()));
    // Leaves time for a second report. The comparison is with the whole list, so a result that is
    // signalled twice fails the case.
    QTest::qWait(TestSupport::scaledMs(200));
    EXPECT_EQ(run.checks, std::vector<IManager::Result>{GetParam().expected});
    EXPECT_TRUE(run.manager->GetMaps().isEmpty());
}

// A refusal such as status 500 is a metadata error, whereas silence beyond the time-out is a
// connection error. An empty related list, or packages that all drop out, is a success with an
// empty table.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFailures,
    testing::Values(
        FailureCase{"metadata not xml", [](auto& stick, auto&) { writeStickMetadata(stick, "not xml"); },
                    IManager::ResultMetadataError},
        FailureCase{
            "metadata without a map",
            [](auto& stick, auto&) { writeStickMetadata(stick, FullMapDocuments::EmptyContentMetadata()); },
            IManager::ResultMetadataError},
        FailureCase{"service refuses", [](auto&, auto& s) { s.server().control(R"({"status": 500})"); },
                    IManager::ResultMetadataError},
        FailureCase{"service unknown map",
                    [](auto&, auto& s) { std::filesystem::remove_all(s.root() + "/allrelated"); },
                    IManager::ResultMetadataError},
        FailureCase{"related list not xml",
                    [](auto&, auto& s) {
                        // The element is never closed, so the list is found and delivered but
                        // cannot be parsed.
                        TestSupport::writeFile(s.root() + "/allrelated/CP-VL-ZEPH.NAM.NDS-1.0.0.xml",
                                               "<list>");
                    },
                    IManager::ResultMetadataError},
        // Nesting deep enough to overflow the stack of a reader that recurses (900 KB), from the
        // stick and from the service.
        FailureCase{"metadata nesting behind a declaration",
                    [](auto& stick, auto&) {
                        // The 900 KB spread over 300000 levels are three bytes a level. The reader
                        // has to end with an ordinary error, and a much smaller count might no
                        // longer reach the depth this case is about.
                        writeStickMetadata(stick, FullMapDocuments::NestedBehindDeclaration(300000));
                    },
                    IManager::ResultMetadataError},
        FailureCase{"related list nesting behind a declaration",
                    [](auto&, auto& s) {
                        // The stick stays intact here, so the check gets past it and meets the
                        // nesting in the service's answer.
                        TestSupport::writeFile(s.root() + "/allrelated/CP-VL-ZEPH.NAM.NDS-1.0.0.xml",
                                               FullMapDocuments::NestedBehindDeclaration(300000));
                    },
                    IManager::ResultMetadataError},
        FailureCase{"every related id empty or skipped",
                    [](auto&, auto& s) {
                        // The list has entries but none that can be used, which is an error,
                        // unlike the list without entries further down.
                        s.related("CP-VL-ZEPH.NAM.NDS-1.0.0", {"", "CP-VL-VLC2.VLP2.V-MAP.NAM.NDS-7.0.0"});
                    },
                    IManager::ResultMetadataError},
        FailureCase{"service silent beyond the time-out",
                    [](auto&, auto& s) { s.server().control(R"({"stall": 5})"); },
                    IManager::ResultConnectionError},
        // Reported once, although both the name refresh and the check see the empty table.
        FailureCase{"no related package", [](auto&, auto& s) { s.related("CP-VL-ZEPH.NAM.NDS-1.0.0", {}); },
                    IManager::ResultSuccess},
        FailureCase{"every package dropped",
                    [](auto&, auto& s) { std::filesystem::remove_all(s.root() + "/downloadinfo"); },
                    IManager::ResultSuccess}),
    TestSupport::CaseName());

TEST_F(ManagerCheckTest, AServiceThatIsNotThereIsAConnectionError)
{
    auto unreachable = settings();
    // Nothing is expected to listen on port 1. Changing the first gateway is enough, because the
    // fixture's stick is of the first generation.
    unreachable.qb60GatewayUrl = "http://127.0.0.1:1";
    ManagerRun run(unreachable, options());
    ASSERT_TRUE(run.check(stickRoot()));
    EXPECT_EQ(run.checks, std::vector<IManager::Result>{IManager::ResultConnectionError});
}

TEST_F(ManagerCheckTest, AStopDuringACheckEndsItWithoutASignal)
{
    iService.server().control(R"({"stall": 1, "times": 1})");
    ManagerRun run(settings(), options());
    run.manager->OnUpdateInstallationPackagePrefix(stickRoot());
    run.manager->OnStartCheck();
    // There is no wait before the stop: it has to come while the service still holds its answer
    // back, as a finished check would leave nothing to end.
    run.manager->OnStop();
    // Gives the delayed answer time to come in, which must then neither signal a result nor fill
    // the table.
    QTest::qWait(TestSupport::scaledMs(1500));
    EXPECT_TRUE(run.checks.empty());
    EXPECT_TRUE(run.events.empty());
    EXPECT_TRUE(run.manager->GetMaps().isEmpty());
}

TEST_F(ManagerCheckTest, ALanguageChangeRenamesTheMaps)
{
    // The names are filed under de-DE while the application reports de_DE below, so the German
    // name only appears if the separator is converted on the way.
    iService.localeData(kPackage, "de-DE",
                        FullMapDocuments::LocaleData("Nordamerika", std::nullopt, std::nullopt));
    ManagerRun run(settings(), options());
    ASSERT_TRUE(run.check(stickRoot()));
    run.manager->OnLocaleChanged("de_DE");
    ASSERT_TRUE(run.waitFor([&] { return run.map(kPackage).name == "Nordamerika"; }));
    EXPECT_EQ(run.map(kPackage).state, MapInfo::MapAvailable);
    // Renaming must not report another check result.
    EXPECT_EQ(run.checks.size(), 1u);
}

TEST_F(ManagerCheckTest, ALanguageChangeAfterTheStickWentBringsNoMapBack)
{
    iService.localeData(kPackage, "de-DE",
                        FullMapDocuments::LocaleData("Nordamerika", std::nullopt, std::nullopt));
    ManagerRun run(settings(), options());
    ASSERT_TRUE(run.check(stickRoot()));
    // The check has already asked for the names once, so only a higher count proves a request
    // caused by the language change.
    const std::size_t before = requestsTo("/package/localedata").size();
    run.manager->OnStop();
    run.manager->OnLocaleChanged("de_DE"); // the service client still asks for the names
    ASSERT_TRUE(run.waitFor([&] { return requestsTo("/package/localedata").size() > before; }));
    // A request seen at the service does not mean that its answer was handled. The pause lets the
    // answer arrive and the sync lets the manager work it off, before the table is read.
    QTest::qWait(TestSupport::scaledMs(200));
    run.sync();
    EXPECT_TRUE(run.manager->GetMaps().isEmpty());
}

TEST_F(ManagerCheckTest, AnEmptyLanguageAsksInEnGB)
{
    ManagerRun run(settings(), options(), QString());
    ASSERT_TRUE(run.check(stickRoot()));
    EXPECT_EQ(run.map(kPackage).name, "North America");
    // Exactly one request: the empty language is replaced before asking, not after a failed
    // attempt.
    EXPECT_EQ(requestsTo("/package/localedata").size(), 1u);
}

TEST_F(ManagerCheckTest, ANewerApplicationVersionIsFound)
{
    const std::string identifier = "CP-VL-ZEPH.2.U-CUA.WIN-2.9.0";
    // Versions have to be compared number by number. As text 2.9.0 would rank above 2.10.0, since
    // 9 sorts after 1; as numbers 10 beats 9.
    iService.related(identifier, {"CP-VL-ZEPH.2.U-CUA.WIN-2.9.0", "CP-VL-ZEPH.2.U-CUA.WIN-2.10.0"});
    iService.metadata("CP-VL-ZEPH.2.U-CUA.WIN-2.10.0",
                      FullMapDocuments::ApplicationMetadata("CG-APP-2.10.0", "2.10.0", "WIN", "Mandatory"));
    ManagerRun run(settings(), options());
    run.manager->OnUpdateCheck(QString::fromStdString(identifier), "2.9.0");
    ASSERT_TRUE(run.waitFor([&] { return run.updateChecks == 1; }));
    EXPECT_EQ(run.manager->GetLatestApplicationVersion(), "2.10.0");
    EXPECT_TRUE(run.manager->IsApplicationUpdateMandatory());
}

// Reading the table and the getters from another thread while the manager checks and downloads.
TEST_F(ManagerCheckTest, GettersMayBeCalledFromAnyThreadWhileTheManagerWorks)
{
    ManagerRun run(settings(), options());
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const auto maps = NWholechart::MapsByState(MapInfo::MapDownloading, run.manager);
            const QString text = run.manager->GetRegion() + run.manager->GetReleaseCycle() +
                                 run.manager->GetLatestApplicationVersion();
            // The comparison binds tighter than the assignment, so each pass adds one while using
            // every value read. With one map, the text NAM2020.03 of 10 characters, index 0 and
            // both flags false, 11 >= 0 adds 1.
            reads += static_cast<int>(maps.size() + text.size() + run.manager->GetProductIndex() +
                                      run.manager->IsFullMapOnly() +
                                      run.manager->IsApplicationUpdateMandatory()) >= 0;
        }
    });
    // EXPECT instead of ASSERT up to the join: an ASSERT would return from the test at once, and
    // destroying a thread that is still joinable terminates the program.
    EXPECT_TRUE(run.check(stickRoot()));
    EXPECT_TRUE(run.download(kPackage));
    stop = true;
    // The reader uses the manager of run, so it must have ended before run is destroyed.
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(run.downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
}

TEST_F(ManagerCheckTest, TheKeysComeFromTheDeploymentAndAreNeverLogged)
{
    const struct
    {
        const char* variable;
        QString (*getter)();
    } keys[] = {{"WHOLECHART_QB60_API_KEY", &GetQB60APIGeeKey},
                {"WHOLECHART_QB60_PREPROD_API_KEY", &GetQB60PreProdAPIGeeKey},
                {"WHOLECHART_QB61_API_KEY", &GetQB61APIGeeKey},
                {"WHOLECHART_QB61_PREPROD_API_KEY", &GetQB61PreProdAPIGeeKey}};
    for (const auto& key : keys) {
        // The value contains the variable's own name, so a getter that reads one of the other
        // variables is noticed.
        qputenv(key.variable, QByteArray("K-") + key.variable);
        EXPECT_EQ(key.getter(), QString("K-") + key.variable);
        // The getter must follow the environment on each call; a remembered value would fail the
        // next line.
        qunsetenv(key.variable);
        EXPECT_TRUE(key.getter().isEmpty()) << "nothing is built in";
    }

    // Capturing starts before the manager exists, and the inner block destroys the manager before
    // the entries are read, so messages from its start and its end are included.
    LogCapture capture;
    {
        ManagerRun run(settings(), options());
        ASSERT_TRUE(run.check(stickRoot()));
        ASSERT_TRUE(run.download(kPackage));
        run.manager->OnUpdateCheck("CP-APP-1.0.0", "1.0.0");
        QTest::qWait(TestSupport::scaledMs(300));
    }
    // Without any entries the loop below would pass without having looked at anything.
    ASSERT_FALSE(capture.entries().empty());
    for (const auto& entry : capture.entries()) {
        EXPECT_FALSE(entry.text.contains(FullMapService::kKey)) << entry.text.toStdString();
        EXPECT_FALSE(entry.tag.contains(FullMapService::kKey));
    }
}

} // namespace
