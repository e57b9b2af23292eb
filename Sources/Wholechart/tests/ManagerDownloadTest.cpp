// Whole-map downloads through the manager against the local full-map service: the unpacked tree is
// compared with what GNU tar makes of the same archive.
#include "FileSizeLimit.h"
#include "FullMapFixture.h"

#include "CaseName.h"

#include <Wholechart/Wholechart.h>

#include <QRegularExpression>

#include <filesystem>

using NWholechart::IManager;
using NWholechart::MapInfo;
using TestSupport::FullMapDocuments;
using WholechartTests::FileSizeLimit;
using WholechartTests::FullMapFixture;
using WholechartTests::ManagerRun;

namespace {

bool contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

class ManagerDownloadTest : public FullMapFixture
{
protected:
    // The first request was cut after 300 000 bytes; the second asked for the rest from what had
    // arrived by then (bytes the network layer held when the connection broke are asked again).
    static void expectResumed(const std::vector<std::string>& requests, int status)
    {
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0], "GET /maps/map.tar - 200");
        const QRegularExpressionMatch match =
            QRegularExpression(QString("^GET /maps/map.tar bytes=(\\d+)- %1$").arg(status))
                .match(QString::fromStdString(requests[1]));
        ASSERT_TRUE(match.hasMatch()) << requests[1];
        const long from = match.captured(1).toLong();
        EXPECT_GT(from, 0);
        EXPECT_LE(from, 300000);
    }

    // A manager that has checked the stick and offers the package.
    std::unique_ptr<ManagerRun> checkedManager(NWholechart::ManagerOptions runOptions = options())
    {
        auto run = std::make_unique<ManagerRun>(settings(), runOptions);
        EXPECT_TRUE(run->check(stickRoot()));
        EXPECT_EQ(run->checks, std::vector<IManager::Result>{IManager::ResultSuccess});
        EXPECT_TRUE(run->map(kPackage).Valid());
        return run;
    }
};

TEST_F(ManagerDownloadTest, AMapIsUnpackedAsTarWouldAndItsMetadataSaved)
{
    auto runOptions = options();
    runOptions.download.syncWhenDone = true;
    auto run = checkedManager(runOptions);
    const MapInfo offered = run->map(kPackage);
    EXPECT_EQ(offered.state, MapInfo::MapAvailable);
    EXPECT_EQ(offered.name, "North America");
    EXPECT_TRUE(offered.mandatory);
    EXPECT_EQ(NWholechart::MandatoryMaps(run->manager).keys(), QStringList{kPackage});

    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_EQ(TestSupport::readFile(fullMapFolder() + "/" + kDatabase + ".meta.xml"),
              TestSupport::readFile(iService.root() + "/metadata/" + kPackage + ".xml"));
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapDownloaded);
    EXPECT_EQ(NWholechart::MapsByState(MapInfo::MapDownloaded, run->manager).keys(), QStringList{kPackage});
    EXPECT_TRUE(NWholechart::MandatoryMaps(run->manager).isEmpty());
    const auto size = static_cast<qint64>(std::filesystem::file_size(iWork.file("map.tar")));
    EXPECT_EQ(run->lastReceived, size);
    EXPECT_EQ(run->lastTotal, size);
    EXPECT_EQ(run->map(kPackage).progress, size);
    // The pending map updates are dropped once, when the archive has begun to arrive.
    EXPECT_EQ(std::count(run->events.begin(), run->events.end(), "clean pending updates"), 1);
    EXPECT_EQ(mapRequests(), std::vector<std::string>{"GET /maps/map.tar - 200"});
}

TEST_F(ManagerDownloadTest, AnInterruptedDownloadResumesWhereItStopped)
{
    auto run = checkedManager();
    iService.server().control(R"({"only_path": "/maps/", "drop_after": 300000, "times": 1})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_EQ(run->pauses, 1);
    EXPECT_TRUE(contains(run->events, std::string("paused ") + kPackage));
    EXPECT_TRUE(unpackedLikeTar());
    expectResumed(mapRequests(), 206);
}

TEST_F(ManagerDownloadTest, AWholeAnswerToAResumedRequestIsReadFromThePosition)
{
    auto run = checkedManager();
    iService.server().control(R"({"only_path": "/maps/", "drop_after": 300000, "times": 1})");
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->pauses == 1; }));
    iService.server().control(R"({"only_path": "/maps/", "ignore_range": true, "times": 1})");
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    expectResumed(mapRequests(), 200);
}

TEST_F(ManagerDownloadTest, ARedirectsBodyIsNotPartOfTheMap)
{
    auto run = checkedManager();
    const std::string target = iService.map("moved.tar", iWork.file("map.tar"));
    iService.server().control(R"({"only_path": "/maps/map.tar", "redirect": ")" + target +
                              R"(", "redirect_body": "this is no tar archive", "times": 1})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_EQ(mapRequests(),
              (std::vector<std::string>{"GET /maps/map.tar - 302", "GET /maps/moved.tar - 200"}));
}

struct ChecksumCase
{
    const char* name;
    std::function<std::string(const std::string& md5)> checksum;
};

class ChecksumMismatch : public ManagerDownloadTest, public testing::WithParamInterface<ChecksumCase>
{};

TEST_P(ChecksumMismatch, LeavesNoMapBehind)
{
    const std::string md5 = TestSupport::FullMapService::md5sum(iWork.file("map.tar"));
    iService.downloadInfo(kPackage, FullMapDocuments::DownloadInfo(iArchiveUrl, GetParam().checksum(md5)));
    auto run = checkedManager();
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultChecksumMismatch});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapInterrupted);
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumMismatch,
    testing::Values(ChecksumCase{"another digest", [](const std::string&) { return std::string(32, '0'); }},
                    ChecksumCase{"upper case hexadecimal",
                                 [](std::string md5) {
                                     std::transform(md5.begin(), md5.end(), md5.begin(), ::toupper);
                                     return md5;
                                 }},
                    ChecksumCase{"truncated digest",
                                 [](const std::string& md5) { return md5.substr(0, 31); }}),
    TestSupport::CaseName());

TEST_F(ManagerDownloadTest, AnArchiveWithoutItsEndIsNoSuccessEvenWithTheRightChecksum)
{
    const std::string cut = iWork.file("cut.tar");
    TestSupport::TarArchives::PythonTar(cut, R"(out.write(header("a.bin", 600) + data(b"x" * 600)))");
    iService.offer(package(), iService.map("cut.tar", cut), "North America");
    auto run = checkedManager();
    ASSERT_TRUE(run->download(kPackage));
    ASSERT_EQ(run->downloads.size(), 1u);
    EXPECT_NE(run->downloads[0], IManager::ResultSuccess);
    EXPECT_NE(run->map(kPackage).state, MapInfo::MapDownloaded);
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
}

TEST_F(ManagerDownloadTest, AFullStickEndsTheDownloadWithInsufficientFreeSpace)
{
    auto run = checkedManager();
    {
        const FileSizeLimit limit(200000); // big.nds (2 MiB) cannot be written
        ASSERT_TRUE(run->download(kPackage));
    }
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultInsufficientFreeSpace});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
}

TEST_F(ManagerDownloadTest, APausedDownloadWaitsAndThenContinuesFromItsPosition)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    run->manager->OnPauseDownload(kPackage);
    run->sync();
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapPaused);
    QTest::qWait(400);
    const qint64 paused = run->lastReceived;
    QTest::qWait(400);
    EXPECT_EQ(run->lastReceived, paused); // nothing arrives while paused
    EXPECT_EQ(mapRequests().size(), 1u);
    EXPECT_TRUE(run->downloads.empty());

    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    const auto requests = mapRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(QRegularExpression("^GET /maps/map.tar bytes=\\d+- 206$")
                    .match(QString::fromStdString(requests[1]))
                    .hasMatch())
        << requests[1];
    EXPECT_EQ(run->lastTotal, static_cast<qint64>(std::filesystem::file_size(iWork.file("map.tar"))));
}

TEST_F(ManagerDownloadTest, AnAbortEndsTheDownloadAndRemovesTheFolder)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    run->manager->OnAbortDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));

    // Without a download an abort is answered with DownloadCanceled.
    TestSupport::writeFile(fullMapFolder() + "/left.bin", "x");
    run->manager->OnAbortDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return contains(run->events, "canceled"); }));
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
    EXPECT_EQ(run->downloads.size(), 1u);
}

TEST_F(ManagerDownloadTest, AnAbortWithoutADownloadRemovesOnlyTheCurrentSticksFolder)
{
    auto run = checkedManager();
    // Nothing was downloaded on this stick: its folder is not ours to remove.
    TestSupport::writeFile(fullMapFolder() + "/kept.bin", "x");
    run->manager->OnAbortDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return contains(run->events, "canceled"); }));
    EXPECT_TRUE(TestSupport::exists(fullMapFolder() + "/kept.bin"));

    // A download failed on this stick; then another stick comes: an abort leaves the first alone.
    iService.downloadInfo(kPackage, FullMapDocuments::DownloadInfo(iArchiveUrl, std::string(32, '0')));
    ASSERT_TRUE(run->check(stickRoot()));
    ASSERT_TRUE(run->download(kPackage));
    TestSupport::writeFile(fullMapFolder() + "/kept.bin", "x");
    const std::string other = iWork.file("other stick");
    TestSupport::FullMapService::writeStick(other, FullMapDocuments::Group{});
    run->events.clear();
    run->manager->OnUpdateInstallationPackagePrefix(QString::fromStdString(other));
    run->manager->OnAbortDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return contains(run->events, "canceled"); }));
    EXPECT_TRUE(TestSupport::exists(fullMapFolder() + "/kept.bin"));
}

TEST_F(ManagerDownloadTest, AStopDuringADownloadDropsItWithoutASignal)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    run->manager->OnStop();
    run->sync();
    EXPECT_TRUE(run->manager->GetMaps().isEmpty());

    // The stick comes back and the map is downloaded anew; the dropped download's end changes nothing.
    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->check(stickRoot()));
    ASSERT_TRUE(run->download(kPackage));
    QTest::qWait(300);
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapDownloaded);
}

TEST_F(ManagerDownloadTest, ACheckDuringADownloadLeavesItsMetadataAlone)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 131072, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    // The service now describes the package differently; the download keeps what it started with.
    const std::string started = TestSupport::readFile(iService.root() + "/metadata/" + kPackage + ".xml");
    auto changed = package();
    changed.version = "2.0.1";
    iService.metadata(kPackage, FullMapDocuments::ContentMetadata(changed));
    ASSERT_TRUE(run->check(stickRoot()));
    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_EQ(TestSupport::readFile(fullMapFolder() + "/" + kDatabase + ".meta.xml"), started);
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapDownloaded);
}

TEST_F(ManagerDownloadTest, AStartWhileWaitingToRetryReconnectsAtOnce)
{
    auto runOptions = options();
    runOptions.download.retrySeconds = 60;
    auto run = checkedManager(runOptions);
    iService.server().control(R"({"only_path": "/maps/", "drop_after": 300000, "times": 1})");
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->pauses == 1; }));
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapInterrupted);
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }, 10000)); // not a minute
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
}

TEST_F(ManagerDownloadTest, RequestsForOtherMapsLeaveTheRunningDownloadAlone)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 131072, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    run->manager->OnStartDownload(kPackage); // already running: nothing changes
    run->manager->OnPauseDownload("CP-OTHER");
    run->manager->OnAbortDownload("CP-OTHER");
    run->manager->OnStartDownload("CP-OTHER"); // not offered: only noted as interrupted
    run->sync();
    EXPECT_EQ(run->map("CP-OTHER").state, MapInfo::MapInterrupted);
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapDownloading);
    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_EQ(mapRequests().size(), 1u);
    EXPECT_FALSE(contains(run->events, "canceled"));
}

TEST_F(ManagerDownloadTest, AMapThatTheServiceNoLongerNamesIsAbortedWhileDownloading)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 131072, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    std::filesystem::remove_all(iService.root() + "/localedata"); // names are answered with 404 now
    run->manager->OnLocaleChanged("de_DE");
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
}

TEST_F(ManagerDownloadTest, StartsThatFailKeepThePendingMapUpdates)
{
    // The archive is not there: the download ends before any of it arrived.
    iService.downloadInfo(kPackage, FullMapDocuments::DownloadInfo(iService.baseUrl() + "/maps/missing.tar",
                                                                   std::string(32, '0')));
    auto run = checkedManager();
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
    // A map that is not in the table.
    ASSERT_TRUE(run->download("CP-NOT-OFFERED"));
    EXPECT_EQ(run->downloads.back(), IManager::ResultFailed);
    EXPECT_FALSE(contains(run->events, "clean pending updates"));
}

struct DatabaseNameCase
{
    const char* name;
    const char* databaseName;
};

class UnsafeDatabaseName : public ManagerDownloadTest, public testing::WithParamInterface<DatabaseNameCase>
{};

TEST_P(UnsafeDatabaseName, RefusesTheStart)
{
    auto offered = package();
    offered.group.items[0].sourceDatabaseIdentifier = GetParam().databaseName;
    iService.offer(offered, iArchiveUrl, "North America");
    auto run = checkedManager();
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
    EXPECT_TRUE(mapRequests().empty());
    EXPECT_FALSE(contains(run->events, "clean pending updates"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stick()), {}), 1); // VeltorNDSUpdate only
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeDatabaseName,
    testing::Values(DatabaseNameCase{"parent", ".."}, DatabaseNameCase{"escape", "../escape"},
                    DatabaseNameCase{"nested", "a/b"}, DatabaseNameCase{"backslash", "a\\b"},
                    DatabaseNameCase{"absolute", "/tmp/x"}, DatabaseNameCase{"drive", "C:map"},
                    DatabaseNameCase{"dot", "."}, DatabaseNameCase{"empty", ""}),
    TestSupport::CaseName());

// Sizes scaled down from gigabytes to bytes; the volume is made up, the folders are real.
struct SpaceCase
{
    const char* name;
    qint64 total;
    qint64 free;
    qint64 pendingMapSpace;
    const char* mapSize;
    IManager::Result expected;
};

class SpaceTest : public ManagerDownloadTest, public testing::WithParamInterface<SpaceCase>
{};

TEST_P(SpaceTest, DecidesBeforeTheDownload)
{
    const SpaceCase& c = GetParam();
    // The metadata folder holds 1000 bytes, the old full map 3000 (hidden files do not count).
    const std::string metadata = stick() + "/VeltorNDSUpdate/meta_data";
    const auto xmlSize = static_cast<std::size_t>(std::filesystem::file_size(metadata + "/ZEPH_CONTENT.xml"));
    TestSupport::writeFile(metadata + "/padding.bin", std::string(1000 - xmlSize, 'p'));
    TestSupport::writeFile(metadata + "/.hidden", std::string(9000, 'h'));
    TestSupport::writeFile(fullMapFolder() + "/old/map.bin", std::string(3000, 'o'));
    TestSupport::writeFile(fullMapFolder() + "/.hidden", std::string(9000, 'h'));
    iService.offer(package(c.mapSize), iArchiveUrl, "North America");

    auto runOptions = options();
    runOptions.volumeSpace = [c](const QString&) { return NWholechart::VolumeSpace{c.total, c.free}; };
    auto run = checkedManager(runOptions);
    run->mapSpace = c.pendingMapSpace;
    ASSERT_TRUE(run->check(stickRoot())); // the pending map space is taken with the check
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{c.expected});
    if (c.expected != IManager::ResultSuccess) {
        EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
        EXPECT_TRUE(TestSupport::exists(fullMapFolder() + "/old/map.bin"));
        EXPECT_FALSE(contains(run->events, "clean pending updates"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceTest,
    testing::Values(
        SpaceCase{"stick too small beside the metadata", 8000, 8000, 0, "7500",
                  IManager::ResultInsufficientTotalSpace},
        SpaceCase{"exactly the total", 8500, 8500, 0, "7500", IManager::ResultSuccess},
        SpaceCase{"old map and pending updates make room", 8000, 2000, 1000, "5500", IManager::ResultSuccess},
        SpaceCase{"one byte too few free", 8000, 2000, 1000, "6001", IManager::ResultInsufficientFreeSpace},
        SpaceCase{"volume unreadable", -1, -1, 0, "10", IManager::ResultFailed}),
    TestSupport::CaseName());

} // namespace
