// Whole-map downloads through the manager against the local full-map service: the unpacked tree is
// compared with what GNU tar makes of the same archive.
#include "FileSizeLimit.h"
#include "FullMapFixture.h"

#include "CaseName.h"
#include "TimeScale.h"

#include <Logger/LogCapture.h>
#include <Wholechart/Wholechart.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <filesystem>
#include <optional>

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

    static void expectTwoRequestsTheSecondResuming(const std::vector<std::string>& requests)
    {
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_TRUE(QRegularExpression("^GET /maps/map.tar bytes=\\d+- 206$")
                        .match(QString::fromStdString(requests[1]))
                        .hasMatch())
            << requests[1];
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

// A byte every 100 ms never lets the time-out of silence (30 s here) run out; below the minimum
// rate the connection counts as lost, and the retry brings the rest.
TEST_F(ManagerDownloadTest, ADrippingArchiveCountsAsALostConnectionAndIsResumed)
{
    auto runOptions = options();
    runOptions.download.minimumBytesPerSecond = 1000;
    runOptions.download.rateWindowSeconds = 1;
    auto run = checkedManager(runOptions);
    iService.server().control(R"({"only_path": "/maps/", "pace": 1, "pace_delay": 0.1, "times": 1})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_EQ(run->pauses, 1);
    EXPECT_TRUE(unpackedLikeTar());
    expectTwoRequestsTheSecondResuming(mapRequests());
}

// What a failed download shows: the query's and the downloader's warnings and the archive's
// requests.
std::string Story(const LogCapture& log, const std::vector<std::string>& requests)
{
    std::string text = "warnings:";
    for (const LogCapture::Entry& entry : log.entries()) {
        if (entry.kind == QLatin1String("WARNING"))
            text += "\n  " + entry.tag.toStdString() + ": " + entry.text.toStdString();
    }
    text += "\nrequests:";
    for (const std::string& request : requests)
        text += "\n  " + request;
    return text;
}

// A network that answers nothing for longer than three head deadlines, after the archive's head and
// its first 1000 bytes: each request's head deadline ends with that request's silence, the retries
// wait it out, and the range asked for at the end brings the rest.
TEST_F(ManagerDownloadTest, ASilenceLongerThanSeveralHeadDeadlinesIsWaitedOut)
{
    auto runOptions = options();
    runOptions.download.timeoutSeconds = 1;
    runOptions.download.retrySeconds = 1;
    runOptions.download.headTimeoutSeconds = 2;
    auto run = checkedManager(runOptions);
    LogCapture log;
    iService.server().control(R"({"only_path": "/maps/", "hold": true, "stall_after": 1000, "times": 1})");
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return !mapRequests().empty(); }));
    // From now on every request is held before its head, until the reset.
    iService.server().control(R"({"only_path": "/maps/", "hold": true})");
    QElapsedTimer outage;
    outage.start();
    const qint64 outageMs = 3 * runOptions.download.headTimeoutSeconds * 1000 + 1000;
    ASSERT_TRUE(run->waitFor([&] { return outage.elapsed() > outageMs || !run->downloads.empty(); }));
    ASSERT_TRUE(run->downloads.empty()) << Story(log, mapRequests());
    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); })) << Story(log, mapRequests());
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess})
        << Story(log, mapRequests());
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_GE(run->pauses, 3);
}

// A connection closed after 1000 bytes, five times in a row: every close is a lost connection that
// is retried from the position written, whatever the network layer does of it unseen.
TEST_F(ManagerDownloadTest, ConnectionsClosedAgainAndAgainAreRetriedUntilTheMapIsWhole)
{
    auto runOptions = options();
    runOptions.download.retrySeconds = 1;
    auto run = checkedManager(runOptions);
    LogCapture log;
    iService.server().control(R"({"only_path": "/maps/", "drop_after": 1000, "times": 5})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess})
        << Story(log, mapRequests());
    EXPECT_TRUE(unpackedLikeTar());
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

struct UnpackingCase
{
    const char* name;
    const char* python;   // writes the archive (see TarArchives::PythonTar); null: the map's archive
    const char* text;     // the answer instead of an archive, when not null
    rlim_t fileSizeLimit; // 0: none
    IManager::Result expected;
};

class UnpackingFailures : public ManagerDownloadTest, public testing::WithParamInterface<UnpackingCase>
{};

// An answer that cannot be unpacked is a failure, even with the right checksum; only a stick
// without room is reported as such. Nothing is left behind either way.
TEST_P(UnpackingFailures, AreToldForWhatTheyAre)
{
    const UnpackingCase& c = GetParam();
    if (c.python || c.text) {
        const std::string answer = iWork.file("answer.tar");
        if (c.python)
            TestSupport::TarArchives::PythonTar(answer, c.python);
        else
            TestSupport::writeFile(answer, c.text);
        iService.offer(package(), iService.map("answer.tar", answer), "North America");
    }
    auto run = checkedManager();
    {
        std::optional<FileSizeLimit> limit;
        if (c.fileSizeLimit > 0)
            limit.emplace(c.fileSizeLimit);
        ASSERT_TRUE(run->download(kPackage));
    }
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{c.expected});
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
    EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackingFailures,
    testing::Values(
        UnpackingCase{"an entry that leaves the folder",
                      "out.write(header('../escape.txt', 4) + data(b'evil') + end())", nullptr, 0,
                      IManager::ResultFailed},
        UnpackingCase{"an archive without its end", R"(out.write(header("a.bin", 600) + data(b"x" * 600)))",
                      nullptr, 0, IManager::ResultFailed},
        UnpackingCase{"an error page", nullptr,
                      "<!DOCTYPE html><html><body><h1>503 Service Unavailable</h1></body></html>\n", 0,
                      IManager::ResultFailed},
        // big.nds (2 MiB) cannot be written: the stick is full.
        UnpackingCase{"a full stick", nullptr, nullptr, 200000, IManager::ResultInsufficientFreeSpace}),
    TestSupport::CaseName());

TEST_F(ManagerDownloadTest, APausedDownloadWaitsAndThenContinuesFromItsPosition)
{
    iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    auto run = checkedManager();
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
    run->manager->OnPauseDownload(kPackage);
    run->sync();
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapPaused);
    QTest::qWait(TestSupport::scaledMs(1000)); // reports under way before the pause arrive
    const qint64 paused = run->lastReceived;
    QTest::qWait(TestSupport::scaledMs(1000));
    EXPECT_EQ(run->lastReceived, paused); // nothing arrives while paused
    EXPECT_EQ(mapRequests().size(), 1u);
    EXPECT_TRUE(run->downloads.empty());

    iService.server().control(R"({"reset": true})");
    ASSERT_TRUE(run->download(kPackage));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultSuccess});
    EXPECT_TRUE(unpackedLikeTar());
    expectTwoRequestsTheSecondResuming(mapRequests());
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
    QTest::qWait(TestSupport::scaledMs(300));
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
    runOptions.download.retrySeconds = 3600;
    auto run = checkedManager(runOptions);
    iService.server().control(R"({"only_path": "/maps/", "drop_after": 300000, "times": 1})");
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return run->pauses == 1; }));
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapInterrupted);
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); })); // not an hour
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

enum class Stage
{
    Start,       // the download was just asked for
    MidTransfer, // the archive is arriving, unpacked and hashed on the way
    RetryWait,   // the connection was lost; the query waits to retry
    Paused,
    Completed,
};

struct EndingCase
{
    const char* name;
    Stage stage;
    ManagerRun::Ending ending;
};

class Endings : public ManagerDownloadTest, public testing::WithParamInterface<EndingCase>
{};

// The application may stop the manager and end at any point of a download: every thread (the
// manager's, the download's, the query's and the hashing one) ends, nothing is reported after the
// stop, and nothing is used after it is gone (a sanitizer build checks the last).
TEST_P(Endings, EndEveryThreadCleanlyAtEveryStage)
{
    const EndingCase& c = GetParam();
    auto runOptions = options();
    runOptions.download.retrySeconds = 60;
    // The connection is lost through a silence the download notices itself: a connection closed
    // before the answer was read may be sent again by the network layer unseen, on a loaded machine.
    if (c.stage == Stage::RetryWait)
        runOptions.download.timeoutSeconds = 1;
    auto run = checkedManager(runOptions);
    if (c.stage == Stage::RetryWait)
        iService.server().control(
            R"({"only_path": "/maps/", "hold": true, "stall_after": 300000, "times": 1})");
    else if (c.stage != Stage::Completed)
        iService.server().control(R"({"only_path": "/maps/", "pace": 65536, "pace_delay": 0.05})");
    if (c.stage == Stage::Completed) {
        ASSERT_TRUE(run->download(kPackage));
    } else {
        run->manager->OnStartDownload(kPackage);
        if (c.stage == Stage::RetryWait) {
            ASSERT_TRUE(run->waitFor([&] { return run->pauses == 1; }));
        }
        if (c.stage == Stage::MidTransfer || c.stage == Stage::Paused) {
            ASSERT_TRUE(run->waitFor([&] { return run->lastReceived > 0; }));
        }
        if (c.stage == Stage::Paused)
            run->manager->OnPauseDownload(kPackage);
    }
    const std::size_t reported = run->downloads.size();
    run->end(c.ending);
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(run->downloads.size(), reported);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    testing::Values(
        EndingCase{"StopThenQuitAtTheStart", Stage::Start, ManagerRun::Ending::StopThenQuit},
        EndingCase{"StopThenQuitMidTransfer", Stage::MidTransfer, ManagerRun::Ending::StopThenQuit},
        EndingCase{"StopThenQuitWaitingToRetry", Stage::RetryWait, ManagerRun::Ending::StopThenQuit},
        EndingCase{"StopThenQuitPaused", Stage::Paused, ManagerRun::Ending::StopThenQuit},
        EndingCase{"StopThenQuitCompleted", Stage::Completed, ManagerRun::Ending::StopThenQuit},
        EndingCase{"StopAndQuitAtOnceAtTheStart", Stage::Start, ManagerRun::Ending::StopAndQuitAtOnce},
        EndingCase{"StopAndQuitAtOnceMidTransfer", Stage::MidTransfer, ManagerRun::Ending::StopAndQuitAtOnce},
        EndingCase{"StopAndQuitAtOnceWaitingToRetry", Stage::RetryWait,
                   ManagerRun::Ending::StopAndQuitAtOnce},
        EndingCase{"StopAndQuitAtOncePaused", Stage::Paused, ManagerRun::Ending::StopAndQuitAtOnce},
        EndingCase{"StopAndQuitAtOnceCompleted", Stage::Completed, ManagerRun::Ending::StopAndQuitAtOnce},
        EndingCase{"QuitWithoutStopAtTheStart", Stage::Start, ManagerRun::Ending::QuitWithoutStop},
        EndingCase{"QuitWithoutStopMidTransfer", Stage::MidTransfer, ManagerRun::Ending::QuitWithoutStop},
        EndingCase{"QuitWithoutStopWaitingToRetry", Stage::RetryWait, ManagerRun::Ending::QuitWithoutStop},
        EndingCase{"QuitWithoutStopPaused", Stage::Paused, ManagerRun::Ending::QuitWithoutStop},
        EndingCase{"QuitWithoutStopCompleted", Stage::Completed, ManagerRun::Ending::QuitWithoutStop}),
    TestSupport::CaseName());

// An archive without end (its answer announces no size) stops where its map's unpacked size and
// tar's own bytes end, also an endless run of empty files, whose headers are all tar's own; one that
// goes on beyond the size it announced stops there: either fails the download with its own error,
// and the folder goes.
TEST_F(ManagerDownloadTest, AnArchiveBeyondItsSizeFailsTheDownload)
{
    for (const char* faults : {R"({"only_path": "/maps/", "endless": true})",
                               R"({"only_path": "/maps/", "endless_entries": true})",
                               R"({"only_path": "/maps/", "overlong": 104857600})"}) {
        SCOPED_TRACE(faults);
        iService.server().control(R"({"reset": true})");
        auto run = checkedManager();
        iService.server().control(faults);
        ASSERT_TRUE(run->download(kPackage));
        EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
        EXPECT_EQ(run->map(kPackage).state, MapInfo::MapAvailable);
        EXPECT_FALSE(TestSupport::exists(fullMapFolder()));
        EXPECT_TRUE(TestSupport::exists(stick() + "/VeltorNDSUpdate/meta_data"))
            << "the rest of the stick stays";
    }
}

struct HostileHeadCase
{
    const char* name;
    const char* faults; // of the archive's requests
};

class HostileHead : public ManagerDownloadTest, public testing::WithParamInterface<HostileHeadCase>
{};

// The network module reads an answer's head to its end before it handles an abort, so a head that
// goes on holds its thread far beyond any wait for it. An abort and at once the manager's end (a
// Quit right after "Stop download") must still never destroy a thread that runs (Qt aborts the
// process then): what cannot be joined is left to end by itself.
TEST_P(HostileHead, AnAbortAndAnImmediateEndDestroyNoRunningThread)
{
    auto runOptions = options();
    runOptions.download.timeoutSeconds = 120; // no retry: the first request's head is the trouble
    auto run = checkedManager(runOptions);
    iService.server().control(GetParam().faults);
    run->manager->OnStartDownload(kPackage);
    ASSERT_TRUE(run->waitFor([&] { return !mapRequests().empty(); }));
    run->quitWhenTheDownloadEnds();
    run->manager->OnAbortDownload(kPackage);
    run->end(ManagerRun::Ending::QuitWhenTheDownloadEnds);
    ASSERT_TRUE(run->waitFor([&] { return !run->downloads.empty(); }));
    EXPECT_EQ(run->downloads, std::vector<IManager::Result>{IManager::ResultFailed});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileHead,
    testing::Values(HostileHeadCase{"Flood", R"({"only_path": "/maps/", "head_flood": 120})"},
                    HostileHeadCase{"DripOfAByteASecond",
                                    R"({"only_path": "/maps/", "head_drip": 1, "header_line_bytes": 200})"}),
    TestSupport::CaseName());

enum class MapState
{
    Available,
    Downloading,
    Paused,
    Downloaded,
};

struct NameFailure
{
    const char* name;
    const char* faults; // of the name requests
};

const NameFailure kNameFailures[] = {
    {"Status500", R"({"only_path": "/package/localedata", "status": 500})"},
    {"NotFound", R"({"only_path": "/package/localedata", "status": 404})"},
    {"SilentBeyondTheTimeout", R"({"only_path": "/package/localedata", "hold": true})"},
    {"Down", R"({"only_path": "/package/localedata", "hang_up": true})"},
};

const std::pair<MapState, const char*> kMapStates[] = {{MapState::Available, "Available"},
                                                       {MapState::Downloading, "Downloading"},
                                                       {MapState::Paused, "Paused"},
                                                       {MapState::Downloaded, "Downloaded"}};

class FailedNameRequests
    : public ManagerDownloadTest,
      public testing::WithParamInterface<std::tuple<NameFailure, std::pair<MapState, const char*>>>
{};

// A language change whose name requests fail tells nothing about the maps: the table, a running or
// paused download and a map on the stick stay as they were, nothing is reported, and the map can
// still be downloaded.
TEST_P(FailedNameRequests, LeaveTheMapsAndTheStickAlone)
{
    const NameFailure& failure = std::get<0>(GetParam());
    const MapState state = std::get<1>(GetParam()).first;
    // The archive comes from a server of its own that holds it back while the names fail, until
    // the end.
    TestSupport::FullMapService archives;
    iService.offer(package(), archives.map("map.tar", iWork.file("map.tar")), "North America");
    auto runOptions = options();
    runOptions.download.timeoutSeconds = 30;
    auto run = checkedManager(runOptions);
    if (state == MapState::Downloading || state == MapState::Paused) {
        archives.server().control(R"({"hold": true, "stall_after": 100000, "times": 1})");
        run->manager->OnStartDownload(kPackage);
        ASSERT_TRUE(run->waitFor([&] { return !archives.server().requestLines().empty(); }));
        if (state == MapState::Paused)
            run->manager->OnPauseDownload(kPackage);
    } else if (state == MapState::Downloaded) {
        ASSERT_TRUE(run->download(kPackage));
    }
    // What was reported before the pause has arrived too (it may show the map downloading).
    run->sync();
    QTest::qWait(TestSupport::scaledMs(200));
    run->sync();
    const MapInfo::State expected = run->map(kPackage).state;
    EXPECT_EQ(expected == MapInfo::MapAvailable, state == MapState::Available);
    EXPECT_EQ(expected == MapInfo::MapDownloaded, state == MapState::Downloaded);
    const std::size_t downloadsBefore = run->downloads.size();

    iService.server().control(failure.faults);
    LogCapture log;
    run->manager->OnLocaleChanged("de_DE");
    ASSERT_TRUE(run->waitFor([&] {
        return log.contains("MetadataDownloader::UpdateState()", "metadata downloaded successfully");
    }));
    run->sync();
    QTest::qWait(TestSupport::scaledMs(100));
    run->sync();

    const auto maps = run->manager->GetMaps();
    EXPECT_EQ(maps.keys(), QStringList{kPackage});
    for (auto it = maps.cbegin(); it != maps.cend(); ++it)
        EXPECT_EQ(it.value().packageId, it.key());
    EXPECT_EQ(run->map(kPackage).state, expected);
    EXPECT_EQ(run->map(kPackage).name, "North America");
    EXPECT_FALSE(contains(run->events, "canceled"));
    EXPECT_EQ(run->downloads.size(), downloadsBefore);
    EXPECT_EQ(run->checks.size(), 1u); // no CheckComplete

    iService.server().control(R"({"reset": true})");
    archives.server().control(R"({"reset": true})");
    if (state == MapState::Available || state == MapState::Paused)
        run->manager->OnStartDownload(kPackage);
    if (state != MapState::Downloaded) {
        ASSERT_TRUE(run->waitFor([&] { return run->downloads.size() > downloadsBefore; }));
    }
    EXPECT_EQ(run->downloads.back(), IManager::ResultSuccess);
    EXPECT_TRUE(unpackedLikeTar());
    EXPECT_TRUE(TestSupport::exists(fullMapFolder() + "/" + kDatabase + ".meta.xml"));
    EXPECT_EQ(run->map(kPackage).state, MapInfo::MapDownloaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedNameRequests,
                         testing::Combine(testing::ValuesIn(kNameFailures), testing::ValuesIn(kMapStates)),
                         [](const testing::TestParamInfo<FailedNameRequests::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "While" +
                                    std::get<1>(info.param).second;
                         });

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
