// The program itself, started as a user would: one instance per user, a second start brings the
// first forward and ends, SIGTERM and SIGINT run the exit sequence, a killed instance does not
// block the next start, the start-up writes its lines into Log.txt, and with the test build's
// environment the program finds a stick on a made-up sysfs tree and checks it against the local
// services.
#include "IsolatedHome.h"

#include "support/EngineWorld.h"

#include "FakeSysfs.h"
#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "ServedMirror.h"
#include "TempDir.h"
#include "TestKeys.h"
#include "TimeScale.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Starts, ends and log lines: generous, a deadline costs nothing when the event comes.
const int kTimeoutMs = TestSupport::scaledMs(60000);
const QString kStarted = QStringLiteral("DETAIL main: starting the application");
const QString kShow = QStringLiteral("Application already running, show running application.");

class ProcessTest : public testing::Test
{
protected:
    // Starts the program in this test's home; environment entries are added.
    std::unique_ptr<QProcess> start(const QStringList& environment = {},
                                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment settings = iHome.environment();
        settings.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE"));
        settings.insert(QStringLiteral("LSAN_OPTIONS"),
                        QStringLiteral("suppressions=" GEODRIFT_LSAN_SUPPRESSIONS));
        for (const QString& entry : environment)
            settings.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        program->setProcessEnvironment(settings);
        program->setProcessChannelMode(channels);
        program->start(QStringLiteral(GEODRIFT_EXECUTABLE), QStringList());
        EXPECT_TRUE(program->waitForStarted(kTimeoutMs));
        return program;
    }

    QString log() const
    {
        QFile file(iHome.logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits until Log.txt holds text at least count times.
    bool waitForLog(const QString& text, int count = 1) const
    {
        QElapsedTimer timer;
        timer.start();
        while (log().count(text) < count) {
            if (timer.elapsed() > kTimeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // The exit code after the signal; -1 when the program did not end normally.
    static int endWith(QProcess& program, int signal)
    {
        ::kill(static_cast<pid_t>(program.processId()), signal);
        if (!program.waitForFinished(kTimeoutMs) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }

    // Whether the texts appear in Log.txt in this order (each after the one before).
    ::testing::AssertionResult inOrder(const QStringList& texts, int from = 0) const
    {
        const QString written = log();
        int position = from;
        for (const QString& text : texts) {
            const int found = written.indexOf(text, position);
            if (found < 0)
                return ::testing::AssertionFailure()
                       << "missing or out of order: " << qPrintable(text) << "\n"
                       << qPrintable(written);
            position = found + text.size();
        }
        return ::testing::AssertionSuccess();
    }

    // A later start of the program: it must end at once with 0.
    int startAgain()
    {
        std::unique_ptr<QProcess> later = start();
        if (!later->waitForFinished(kTimeoutMs) || later->exitStatus() != QProcess::NormalExit)
            return -1;
        return later->exitCode();
    }

    IsolatedHome iHome;
};

TEST_F(ProcessTest, StartsOnceShowsItselfForASecondStartAndEndsOnSigterm)
{
    std::unique_ptr<QProcess> first = start({QStringLiteral("WHOLECHART_QB60_API_KEY=GD-SECRET-KEY-60")});
    ASSERT_TRUE(waitForLog(kStarted));
    EXPECT_TRUE(inOrder({
        // Read before the log file was set, written all the same.
        QStringLiteral("INFO Preferences::Preferences(): failed to read: ") + iHome.preferencesFile(),
        QStringLiteral("ReadPreferences: Current system locale: de-DE"),
        QStringLiteral("ReadPreferences: Using locale: de_DE"),
        QStringLiteral("main: Loading qt translations"),
        QStringLiteral("main: installing app translations"),
        QStringLiteral("main: creating main window"),
        QStringLiteral("main: resizing the main window"),
        QStringLiteral("main: starting applicaiton events"),
        kStarted,
    }));

    EXPECT_EQ(startAgain(), 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("onShowExistingApp: Enter.")));
    EXPECT_TRUE(inOrder({kShow, QStringLiteral("onShowExistingApp: Enter.")}));

    EXPECT_EQ(endWith(*first, SIGTERM), 0);
    EXPECT_TRUE(inOrder({
        QStringLiteral("Signal 15: ending the application."),
        QStringLiteral("ApplicationMutex::Stop: Before SetEvent(iApplicationMutex)."),
        QStringLiteral("ApplicationMutex::run: iApplicationMutex is signaled and Stop() was called."),
        QStringLiteral("ApplicationMutex::Stop: Before CloseHandle(iApplicationMutex)."),
        QStringLiteral("ApplicationMutex::Stop: After CloseHandle(iApplicationMutex)."),
    }));
    EXPECT_FALSE(log().contains(QStringLiteral("GD-SECRET")));
    // The guard is gone with the instance.
    EXPECT_TRUE(
        QDir(iHome.runtimeDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
    // No preferences are written unless the user saves them; the autostart entry is.
    EXPECT_FALSE(QFile::exists(iHome.preferencesFile()));
    EXPECT_TRUE(QFile::exists(iHome.autostartEntry()));
}

TEST_F(ProcessTest, SigintEndsTheEventLoopToo)
{
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitForLog(kStarted));
    EXPECT_EQ(endWith(*program, SIGINT), 0);
    EXPECT_TRUE(inOrder({QStringLiteral("Signal 2: ending the application."),
                         QStringLiteral("After CloseHandle(iApplicationMutex).")}));
}

TEST_F(ProcessTest, AfterKillNineTheNextStartWins)
{
    std::unique_ptr<QProcess> killed = start();
    ASSERT_TRUE(waitForLog(kStarted));
    EXPECT_EQ(endWith(*killed, SIGKILL), -1);

    std::unique_ptr<QProcess> next = start();
    ASSERT_TRUE(waitForLog(kStarted, 2));
    EXPECT_EQ(startAgain(), 0);
    EXPECT_TRUE(waitForLog(kShow));
    EXPECT_EQ(endWith(*next, SIGTERM), 0);
}

TEST_F(ProcessTest, GarbageOnTheSocketGivesOneShow)
{
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitForLog(kStarted));

    QLocalSocket caller;
    caller.connectToServer(iHome.runtimeDir() + QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.socket"));
    ASSERT_TRUE(caller.waitForConnected(kTimeoutMs));
    QByteArray garbage(100 * 1024, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) & 0xff);
    caller.write(garbage);
    caller.waitForBytesWritten(kTimeoutMs);
    caller.abort();
    ASSERT_TRUE(waitForLog(kShow));

    // A real second start is the next show: the garbage made exactly one.
    EXPECT_EQ(startAgain(), 0);
    ASSERT_TRUE(waitForLog(kShow, 2));
    EXPECT_EQ(endWith(*program, SIGTERM), 0);
    EXPECT_EQ(log().count(kShow), 2);
}

// Starts at the same moment, over the empty lock file of a start that was killed before it wrote
// into it, then over what a killed instance left: each time exactly one runs, every other ends.
TEST_F(ProcessTest, OfStartsAtTheSameMomentExactlyOneRuns)
{
    QFile leftover(iHome.runtimeDir() + QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.lock"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    constexpr int kRounds = 3;
    constexpr int kStarts = 6;
    for (int round = 1; round <= kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.push_back(start());
        // The one that runs logs; the others end before they have a log.
        ASSERT_TRUE(waitForLog(kStarted, round));
        auto running = [&] {
            return std::count_if(starts.begin(), starts.end(), [](const auto& program) {
                return program->state() != QProcess::NotRunning;
            });
        };
        QElapsedTimer timer;
        timer.start();
        while (running() > 1 && timer.elapsed() < kTimeoutMs) {
            for (const auto& program : starts)
                program->waitForFinished(20);
        }
        ASSERT_EQ(running(), 1) << "round " << round;
        EXPECT_EQ(log().count(kStarted), round);
        // The last round's instance ends cleanly; the others are killed and leave their lock
        // file and socket to the next round.
        for (const auto& program : starts) {
            if (program->state() != QProcess::NotRunning) {
                EXPECT_EQ(endWith(*program, round == kRounds ? SIGTERM : SIGKILL), round == kRounds ? 0 : -1);
            }
        }
    }
    EXPECT_TRUE(
        QDir(iHome.runtimeDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

// A killed start's empty lock file and, at the socket's name, a folder that is not empty: the
// program runs, says on stderr and in its log that later starts cannot bring it forward, and
// leaves the folder alone.
TEST_F(ProcessTest, LeftoversOfAKilledStartNeverKeepTheProgramFromRunning)
{
    const QString socketPath =
        iHome.runtimeDir() + QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.socket");
    QFile leftover(iHome.runtimeDir() + QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.lock"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ASSERT_TRUE(QDir().mkpath(socketPath + QStringLiteral("/kept")));
    const QString why = QStringLiteral("Later starts cannot bring this instance forward: ") + socketPath +
                        QStringLiteral(" is a folder that cannot be removed: ");

    std::unique_ptr<QProcess> program = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(waitForLog(kStarted)) << qPrintable(program->readAllStandardError());
    EXPECT_TRUE(inOrder({QStringLiteral("WARNING ApplicationMutex::Create: ") + why, kStarted}));
    // A later start ends without bringing it forward.
    std::unique_ptr<QProcess> later = start();
    ASSERT_TRUE(later->waitForFinished(kTimeoutMs));
    EXPECT_NE(later->exitCode(), 0);

    EXPECT_EQ(endWith(*program, SIGTERM), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(program->readAllStandardError()).contains(why));
    EXPECT_FALSE(log().contains(kShow));
    EXPECT_TRUE(QFileInfo(socketPath + QStringLiteral("/kept")).isDir());
}

TEST_F(ProcessTest, MissingTranslationLeavesTheLanguageUntranslated)
{
    QDir().mkpath(iHome.dataFolder());
    QFile preferences(iHome.preferencesFile());
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(R"({"language": "fr_FR", "run at startup": "false"})");
    preferences.close();

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitForLog(kStarted));
    EXPECT_TRUE(inOrder(
        {QStringLiteral("current language fr_FR, run at startup: 0"), QStringLiteral("Using locale: fr_FR"),
         QStringLiteral("main: Loading qt translations"), QStringLiteral("main: creating main window")}));
    EXPECT_FALSE(log().contains(QStringLiteral("installing app translations")));
    EXPECT_FALSE(QFile::exists(iHome.autostartEntry()));
    EXPECT_EQ(endWith(*program, SIGTERM), 0);
}

// The environment of the end-to-end run: the services on this machine, their keys, the signing
// key of the update files, and a made-up sysfs tree with the stick mounted.
TEST_F(ProcessTest, ChecksAStickOfAMadeUpSysfsTreeAgainstTheLocalServices)
{
    if (!GEODRIFT_PROGRAM_HAS_TEST_HOOKS)
        GTEST_SKIP() << "the program is built without the test hooks (GEODRIFT_TEST_HOOKS=OFF): it "
                        "reads neither the made-up sysfs tree nor the local services' ports";
    TestSupport::TempDir machine;
    const std::string stick = machine.file("media/MY STICK");
    LodestarTest::WriteHeadUnitFiles(stick);
    std::filesystem::remove(stick + "/VeltorNDSUpdate/meta_data/ZEPH_0001.xml");
    TestSupport::FullMapService::writeStick(stick, TestSupport::FullMapDocuments::Group{});
    ASSERT_EQ(TestSupport::run(
                  "cd " + TestSupport::shellQuote(stick + "/VeltorNDSUpdate") +
                  " && find . -type f ! -name CHECKSUMS.MD5 -print0 | xargs -0 md5sum > CHECKSUMS.MD5"),
              0);
    TestSupport::FakeSysfs sysfs(machine.path());
    const std::string device = sysfs.addUsbDevice("1-1", "0781", "5567", "4C530001230615117025");
    sysfs.addPartition(sysfs.addUsbDisk(device, 0, "sdb", "8:16", true), "sdb1", "8:17");
    sysfs.writeMounts({sysfs.mountOf("sdb1", stick)});

    TestSupport::ServedMirror mirror(LodestarTest::SharedNdsSet().mirrorDir());
    TestSupport::FullMapService fullMap;
    fullMap.related("CP-VL-ZEPH.NAM.NDS-1.0.0", {});
    const QString fullMapPort = QString::number(fullMap.server().port());
    std::unique_ptr<QProcess> program = start({
        "GEODRIFT_TEST_UPDATE_PORT=" + QString::number(mirror.server().port()),
        "GEODRIFT_TEST_QB60_PORT=" + fullMapPort,
        "GEODRIFT_TEST_QB61_PORT=" + fullMapPort,
        QStringLiteral("LODESTAR_UPDATE_SERVICE_KEY=") + TestSupport::ServedMirror::kAccessKey,
        QStringLiteral("WHOLECHART_QB60_API_KEY=") + TestSupport::FullMapService::kKey,
        QStringLiteral("WHOLECHART_QB61_API_KEY=") + TestSupport::FullMapService::kKey,
        "CHARTFIX_PUBLIC_KEY=" + QString::fromStdString(TestSupport::TestKeys::shared().publicKeyBase64()),
        "GEODRIFT_TEST_SYSFS_ROOT=" + QString::fromStdString(sysfs.sysRoot()),
        "GEODRIFT_TEST_MOUNTINFO=" + QString::fromStdString(sysfs.mountInfo()),
    });
    ASSERT_TRUE(waitForLog(QStringLiteral("New state: ChartfixesAvailable"))) << qPrintable(log());
    EXPECT_TRUE(inOrder({QStringLiteral("New state: CheckingUsb"), QStringLiteral("Device "),
                         QStringLiteral("New state: CheckingForChartfixes"),
                         QStringLiteral("New state: ChartfixesAvailable")}));
    EXPECT_EQ(endWith(*program, SIGTERM), 0);
    EXPECT_FALSE(log().contains(TestSupport::ServedMirror::kAccessKey));
    EXPECT_FALSE(log().contains(TestSupport::FullMapService::kKey));
    // The stick was finished: its checksum file lists what the program wrote.
    EXPECT_EQ(TestSupport::run("cd " + TestSupport::shellQuote(stick + "/VeltorNDSUpdate") +
                               " && md5sum -c --strict --quiet CHECKSUMS.MD5"),
              0);
}

} // namespace
