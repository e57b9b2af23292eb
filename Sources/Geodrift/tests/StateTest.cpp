// The application state: its names, its guarded changes and their announcements, the derived
// questions, the supervisor's meta-object, and the preference start-up.
#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "state/StewardManager.h"

#include "CaseName.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <mutex>
#include <utility>
#include <vector>

namespace {

using S = ApplicationState;

// A supervisor whose state and download flag the test sets.
class TestSupervisor : public StewardManager
{
    Q_OBJECT

public:
    // Writes the state directly, past the guard, the signal and the log lines of SetState, so that
    // a test can start from any state.
    void Force(ApplicationState state) { iState = state; }
    void SetNewItems(qint32 count) { iNewItemsCount = count; }

    void Start() override {}
    // SetState's result depends on this answer: during a download, setting the same state again is
    // not announced.
    bool IsDownloading() const override { return downloading; }
    bool IsFullMapDownloading() const override { return false; }
    void SetFullMapDownloading(bool) override {}

    bool downloading = false;

public slots:
    // The slots do nothing here; the tests drive the supervisor through its methods instead.
    void onUserReconnectAttempt() override {}
    void onUserDismiss() override {}
    void onUserRetry() override {}
    void onUserRetryDeviceChecking() override {}
    void onUserSetIdle() override {}
};

using Lines = std::vector<std::pair<QString, std::uint32_t>>;

// Keeps the text and level of the lines under one tag, in the order they were logged. Lines from
// other methods drop out, so a test can compare the whole list for equality. The tags start with
// "TestSupervisor" even for methods inherited from StewardManager, because they name the class of
// the running object.
Lines linesOf(const LogCapture& capture, const QString& tag)
{
    Lines lines;
    for (const LogCapture::Entry& entry : capture.entries()) {
        if (entry.tag == tag)
            lines.emplace_back(entry.text, entry.level);
    }
    return lines;
}

// The lines that frame a change in SetState's log: the first is expected for each call, the second
// only when the signal was emitted. The number is the log level.
const std::pair<QString, std::uint32_t> kEnter{QStringLiteral("Enter."), 8};
const std::pair<QString, std::uint32_t> kEmitted{QStringLiteral("emit applicationStateChanged done."), 8};

// Takes the new state first, in the order of the message.
std::pair<QString, std::uint32_t> newState(const char* to, const char* from)
{
    return {QStringLiteral("New state: %1 Previous state: %2").arg(QLatin1String(to), QLatin1String(from)),
            1};
}

// Takes the old state first, as numbers, the reverse of newState. The prefix is fixed because the
// refusals in the table all start from NoDeviceConnected.
std::pair<QString, std::uint32_t> refused(int from, int to)
{
    return {
        QStringLiteral("NoDeviceConnected: Cannot change state from %1 to %2. Skipping").arg(from).arg(to),
        1};
}

// One call of SetState: the state before it, the state asked for and the download flag, then what
// must follow.
struct SetStateCase
{
    const char* name;
    ApplicationState from;
    ApplicationState to;
    bool downloading;
    // Separate from "to", since a refused change keeps the old state.
    ApplicationState stored;
    int announced;
    Lines lines;
};

class SetStateTest : public testing::TestWithParam<SetStateCase>
{};

TEST_P(SetStateTest, StoresAnnouncesAndLogs)
{
    const SetStateCase& c = GetParam();
    TestSupervisor supervisor;
    supervisor.Force(c.from);
    supervisor.downloading = c.downloading;
    // Connected after Force, so the count covers SetState alone.
    QSignalSpy announcements(&supervisor, &StewardManager::applicationStateChanged);
    LogCapture capture;

    supervisor.SetState(c.to);

    EXPECT_EQ(supervisor.GetState(), c.stored);
    // Has to be an ASSERT: with no announcement recorded, the access to the first one below would
    // be invalid.
    ASSERT_EQ(announcements.count(), c.announced);
    if (c.announced > 0) {
        // The signal must carry the state that was stored, not merely be emitted.
        EXPECT_EQ(announcements.first().first().value<ApplicationState>(), c.stored);
    }
    EXPECT_EQ(linesOf(capture, QStringLiteral("TestSupervisor::SetState")), c.lines);
}

// From NoDeviceConnected, checking and a corrupt configuration are accepted, while removal and
// NoDeviceConnected itself are refused; a refusal still logs the "New state" line, because that
// line comes before the guard. Setting the same state again is announced, except during a
// download, when the log stops after two lines. A number outside the enumeration is stored and
// announced like any other and only its name shows that it is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetStateTest,
    testing::Values(
        SetStateCase{"idle to checking",
                     S::NoDeviceConnected,
                     S::CheckingUsb,
                     false,
                     S::CheckingUsb,
                     1,
                     {kEnter, newState("CheckingUsb", "NoDeviceConnected"), kEmitted}},
        SetStateCase{"idle to config corrupt",
                     S::NoDeviceConnected,
                     S::ErrorApplicationConfigCorrupt,
                     false,
                     S::ErrorApplicationConfigCorrupt,
                     1,
                     {kEnter, newState("ErrorApplicationConfigCorrupt", "NoDeviceConnected"), kEmitted}},
        SetStateCase{"idle to removed is refused",
                     S::NoDeviceConnected,
                     S::ErrorUsbRemoved,
                     false,
                     S::NoDeviceConnected,
                     0,
                     {kEnter, newState("ErrorUsbRemoved", "NoDeviceConnected"), refused(0, 7)}},
        SetStateCase{"idle to idle is refused",
                     S::NoDeviceConnected,
                     S::NoDeviceConnected,
                     false,
                     S::NoDeviceConnected,
                     0,
                     {kEnter, newState("NoDeviceConnected", "NoDeviceConnected"), refused(0, 0)}},
        SetStateCase{"idle to checking while downloading",
                     S::NoDeviceConnected,
                     S::CheckingUsb,
                     true,
                     S::CheckingUsb,
                     1,
                     {kEnter, newState("CheckingUsb", "NoDeviceConnected"), kEmitted}},
        SetStateCase{"same state again is announced again",
                     S::DeviceIsUpToDate,
                     S::DeviceIsUpToDate,
                     false,
                     S::DeviceIsUpToDate,
                     1,
                     {kEnter, newState("DeviceIsUpToDate", "DeviceIsUpToDate"), kEmitted}},
        SetStateCase{"same state while downloading is not announced",
                     S::DeviceIsUpToDate,
                     S::DeviceIsUpToDate,
                     true,
                     S::DeviceIsUpToDate,
                     0,
                     {kEnter, newState("DeviceIsUpToDate", "DeviceIsUpToDate")}},
        SetStateCase{"new state while downloading is announced",
                     S::ChartfixesAvailable,
                     S::PendingUpdates,
                     true,
                     S::PendingUpdates,
                     1,
                     {kEnter, newState("PendingUpdates", "ChartfixesAvailable"), kEmitted}},
        SetStateCase{"any state may go idle",
                     S::CheckingForChartfixes,
                     S::NoDeviceConnected,
                     false,
                     S::NoDeviceConnected,
                     1,
                     {kEnter, newState("NoDeviceConnected", "CheckingForChartfixes"), kEmitted}},
        SetStateCase{"tool update has an empty name",
                     S::CheckingForChartfixes,
                     S::ToolUpdateAvailable,
                     false,
                     S::ToolUpdateAvailable,
                     1,
                     {kEnter, newState("", "CheckingForChartfixes"), kEmitted}},
        SetStateCase{"a value that is no state",
                     S::ErrorConnectionLost,
                     static_cast<ApplicationState>(17),
                     false,
                     static_cast<ApplicationState>(17),
                     1,
                     {kEnter, newState("17: Unknown application state", "ErrorConnectionLost"), kEmitted}}),
    TestSupport::CaseName());

// Pins the number of each state as well as its name. 15 and 16 are known values with an empty
// name, which is why ToolUpdateAvailable leaves a gap in the log line; 17 and -1 lie just outside
// the range and give the number with a note.
TEST(ApplicationStateNames, EveryValueAndTheUnknownOnes)
{
    const std::vector<std::pair<int, QString>> names = {
        {0, "NoDeviceConnected"},
        {1, "CheckingUsb"},
        {2, "NoMetaData"},
        {3, "ErrorApplicationConfigCorrupt"},
        {4, "ErrorUsbCorrupt"},
        {5, "ErrorConnectionLost"},
        {6, "ErrorUsbFull"},
        {7, "ErrorUsbRemoved"},
        {8, "CheckingForChartfixes"},
        {9, "NoMapsInstalled"},
        {10, "WholechartRequired"},
        {11, "ChartfixesAvailable"},
        {12, "PendingUpdates"},
        {13, "DeviceIsUpToDate"},
        {14, "FullMapDownloading"},
        {15, ""},
        {16, ""},
        {17, "17: Unknown application state"},
        {-1, "-1: Unknown application state"},
    };
    for (const auto& [value, name] : names)
        EXPECT_EQ(StewardManager::stateName(static_cast<ApplicationState>(value)), name) << value;
}

// Sweeps every value from 0 to 16, so a state added or moved in the enumeration shows up here.
TEST(ApplicationState, DeviceIsReadyExactlyForAManageableStick)
{
    TestSupervisor supervisor;
    // A new supervisor starts in CheckingForChartfixes (8), which does not count as ready.
    EXPECT_EQ(supervisor.GetState(), S::CheckingForChartfixes);
    EXPECT_FALSE(supervisor.IsDeviceReady());
    for (int value = 0; value <= 16; ++value) {
        supervisor.Force(static_cast<ApplicationState>(value));
        // Ready are 9 (NoMapsInstalled) to 14 (FullMapDownloading), and 16. The value 15 between
        // them is not.
        const bool ready = (value >= 9 && value <= 14) || value == 16;
        EXPECT_EQ(supervisor.IsDeviceReady(), ready) << value;
    }
}

// The rows follow the order of precedence. A lost connection stays as it is even with a tool
// update and 3 new items; next the tool update wins over the new items; then a count above 0 gives
// ChartfixesAvailable; with neither, the device is up to date.
TEST(ApplicationState, UpdateStateDerivesFromTheToolUpdateFlagAndTheNewItems)
{
    struct Case
    {
        ApplicationState from;
        bool toolUpdate;
        qint32 newItems;
        ApplicationState expected;
    };
    const Case cases[] = {
        {S::ErrorConnectionLost, true, 3, S::ErrorConnectionLost},
        {S::DeviceIsUpToDate, true, 3, S::ToolUpdateAvailable},
        {S::DeviceIsUpToDate, false, 3, S::ChartfixesAvailable},
        {S::DeviceIsUpToDate, false, 0, S::DeviceIsUpToDate},
    };
    for (const Case& c : cases) {
        TestSupervisor supervisor;
        supervisor.Force(c.from);
        supervisor.SetToolUpdateAvailable(c.toolUpdate);
        supervisor.SetNewItems(c.newItems);
        // Created after the setters, so only what UpdateState emits is counted.
        QSignalSpy announcements(&supervisor, &StewardManager::applicationStateChanged);
        supervisor.UpdateState();
        EXPECT_EQ(supervisor.GetState(), c.expected);
        // One announcement is expected even where the state stays the same, as in the first and
        // last rows, because no download is running.
        EXPECT_EQ(announcements.count(), 1);
    }
}

// Compares the meta-object with a fixed list: adding, removing or reordering a signal or slot
// fails the test, as does changing a parameter type.
TEST(ApplicationState, SignalsAndSlotsInTheirOrder)
{
    const QMetaObject& meta = StewardManager::staticMetaObject;
    std::vector<std::pair<QByteArray, QMetaMethod::MethodType>> methods;
    // Starting at methodOffset leaves out the methods inherited from QObject.
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index)
        methods.emplace_back(meta.method(index).methodSignature(), meta.method(index).methodType());
    const std::vector<std::pair<QByteArray, QMetaMethod::MethodType>> expected = {
        {"UpdateResources(QString,QString)", QMetaMethod::Signal},
        {"UpdateDeviceState()", QMetaMethod::Signal},
        {"applicationStateChanged(ApplicationState)", QMetaMethod::Signal},
        {"localeChanged(QString)", QMetaMethod::Signal},
        {"onUserReconnectAttempt()", QMetaMethod::Slot},
        {"onUserDismiss()", QMetaMethod::Slot},
        {"onUserRetry()", QMetaMethod::Slot},
        {"onUserRetryDeviceChecking()", QMetaMethod::Slot},
        {"onUserSetIdle()", QMetaMethod::Slot},
    };
    EXPECT_EQ(methods, expected);
}

// A receiver on another thread, connected as the program connects (automatic): the change is
// queued to it and its slot runs on its own thread, with the state.
TEST(ApplicationState, ChangesReachReceiversOnOtherThreadsQueued)
{
    TestSupervisor supervisor;
    supervisor.Force(S::CheckingUsb);
    QObject receiver;
    QThread receiverThread;
    // An automatic connection chooses by the thread that the receiver lives in when the signal is
    // emitted, so moving the object is what makes the delivery queued.
    receiver.moveToThread(&receiverThread);
    receiverThread.start();
    // Guards the two variables below, which the receiver's thread writes while the test thread
    // polls them.
    std::mutex mutex;
    QThread* ranOn = nullptr;
    ApplicationState received = S::NoDeviceConnected;
    // The receiver is a plain QObject that serves as the context: the lambda runs on its thread.
    // The state travels inside an event, so its type has to be known to Qt's meta-type system.
    QObject::connect(&supervisor, &StewardManager::applicationStateChanged, &receiver,
                     [&](ApplicationState state) {
                         const std::lock_guard<std::mutex> lock(mutex);
                         ranOn = QThread::currentThread();
                         received = state;
                     });
    supervisor.SetState(S::PendingUpdates);
    // Takes the lock for each poll and releases it at once, so the slot is never kept waiting for
    // long.
    const auto arrived = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return ranOn != nullptr;
    };
    // Polls for at most 20 seconds and returns as soon as the slot has run; the limit only matters
    // on failure.
    EXPECT_TRUE(QTest::qWaitFor(arrived, 20000));
    // The thread must have finished before its QThread object is destroyed. Once wait() returns
    // nothing else writes the variables, so the checks below read them without the lock.
    receiverThread.quit();
    receiverThread.wait();
    EXPECT_EQ(ranOn, &receiverThread);
    EXPECT_EQ(received, S::PendingUpdates);
}

TEST(ApplicationState, NewItemsCountIsLogged)
{
    TestSupervisor supervisor;
    supervisor.SetNewItems(4);
    // Starts after SetNewItems, so the line found must come from the getter.
    LogCapture capture;
    EXPECT_EQ(supervisor.NewItemsCount(), 4);
    EXPECT_TRUE(capture.contains(QStringLiteral("TestSupervisor::NewItemsCount"),
                                 QStringLiteral("iNewItemsCount: 4")));
}

// The test program's system language is de-DE (GeodriftTestMain), and de_DE is installed beside
// it. As at start, the preferences are read before the log file is set (the supervisor's
// constructor asks for the language): what they logged still reaches Log.txt.
TEST(ReadPreferences, FirstRunTakesTheSystemLanguageAndLogsIntoLogTxt)
{
    // Begins before the first use of the preferences, so that nothing they log is missed.
    LogCapture capture;
    Preferences& preferences = Preferences::instance();
    // The preferences are one shared object for the whole process. This test needs them without a
    // language, so no test that runs earlier may set one.
    ASSERT_TRUE(preferences.language().isEmpty());
    TestSupervisor supervisor;

    EXPECT_TRUE(supervisor.ReadPreferences());

    EXPECT_EQ(preferences.language(), QStringLiteral("de_DE"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.9.0.386"));
    const QString tag = QStringLiteral("TestSupervisor::ReadPreferences");
    // The system's own name for the language has a hyphen, "de-DE", while the stored name follows
    // the installed translation, "de_DE". Comparing the whole list also rules out further lines
    // under this tag.
    EXPECT_EQ(linesOf(capture, tag), (Lines{{QStringLiteral("Current system locale: de-DE"), 1},
                                            {QStringLiteral("Using locale: de_DE"), 1}}));

    // The log and the preferences file both lie in the configured data folder, so the test reads
    // what was really written there, not what the capture saw.
    const QString dataFolder = ApplicationConfig::instance().dataFolder();
    QFile log(dataFolder + QStringLiteral("/Logs/Log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    const QString preferencesFile = dataFolder + QStringLiteral("/preferences.json");
    // A missing preferences file is logged as a failed read, yet ReadPreferences returned true
    // above: a first run is no error. The line was logged before the log file was set, so finding
    // it shows that early lines are kept and written later.
    EXPECT_TRUE(written.contains(QStringLiteral("failed to read: ") + preferencesFile))
        << qPrintable(written);
    EXPECT_TRUE(written.contains(QStringLiteral("Using locale: de_DE")));
    // The language is kept in memory; the file is written when the user saves.
    EXPECT_FALSE(QFile::exists(preferencesFile));

    // A later start finds a stored language and keeps it.
    preferences.setLanguage(QStringLiteral("he_IL"));
    // Drops the lines of the first run, so the comparison below sees only the second.
    capture.clear();
    supervisor.ReadPreferences();
    EXPECT_EQ(preferences.language(), QStringLiteral("he_IL"));
    // With a language stored, the system's is not looked up, so the "Current system locale" line
    // is absent.
    EXPECT_EQ(linesOf(capture, tag), (Lines{{QStringLiteral("Using locale: he_IL"), 1}}));
}

} // namespace

#include "StateTest.moc"
