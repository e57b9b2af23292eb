// The single instance: who holds the guard, the wake-ups of later starts (one per start, whatever
// they send), what a killed start leaves in the guard's folder, and stopping the watcher.
#include "platform/ApplicationMutex.h"
#include "platform/ApplicationMutexHandle.h"

#include "CaseName.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

const QString kLock = QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.lock");
const QString kSocket = QStringLiteral("/GEODRIFTWIN32SINGLEINSTANCEMUTEX.socket");

QStringList textsOf(const LogCapture& capture)
{
    QStringList texts;
    for (const LogCapture::Entry& entry : capture.entries()) {
        if (entry.tag.startsWith(QLatin1String("ApplicationMutex::")))
            texts.append(entry.text);
    }
    return texts;
}

const QStringList kStopLines = {
    "Before SetEvent(iApplicationMutex).",
    "iApplicationMutex is signaled and Stop() was called.",
    "Before CloseHandle(iApplicationMutex).",
    "After CloseHandle(iApplicationMutex).",
};

// Counts the wake-ups as the program receives them: queued to this (the GUI) thread.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(ApplicationMutex& guard)
    {
        connect(
            &guard, &ApplicationMutex::showExistingApp, this, [this] { ++iCount; }, Qt::QueuedConnection);
    }

    int count() const { return iCount; }

    // Runs the event loop until count shows arrived (or the deadline passed); answers whether they did.
    bool waitFor(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (iCount < count && timer.elapsed() < TestSupport::scaledMs(30000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return iCount >= count;
    }

private:
    int iCount = 0;
};

bool isSocket(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    return address;
}

// A caller that connects and then says nothing, keeping the connection open.
int connectSilently(const QString& path)
{
    const sockaddr_un address = addressOf(path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// A socket file as a killed holder leaves it: bound, and closed without being removed.
bool leaveSocket(const QString& path)
{
    const sockaddr_un address = addressOf(path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The id of a process that has ended.
QByteArray deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return QByteArray::number(static_cast<qint64>(child));
}

TEST(ApplicationMutex, FirstCreateHoldsTheGuardAndASecondCreateAnswersTrue)
{
    QTemporaryDir folder;
    ApplicationMutex first(nullptr, folder.path());
    ASSERT_TRUE(first.Create());
    EXPECT_TRUE(first.Create());
    EXPECT_TRUE(QFile::exists(folder.path() + kLock));
    EXPECT_TRUE(isSocket(folder.path() + kSocket));
}

TEST(ApplicationMutex, EveryLaterStartWakesTheRunningInstanceOnce)
{
    QTemporaryDir folder;
    ApplicationMutex first(nullptr, folder.path());
    ASSERT_TRUE(first.Create());
    ShowCounter shows(first);
    LogCapture capture;
    first.start();

    for (int start = 1; start <= 3; ++start) {
        ApplicationMutex later(nullptr, folder.path());
        EXPECT_FALSE(later.Create());
        EXPECT_EQ(later.LastError(), 0);
    }
    // One wake-up per start, none lost while the watcher was busy with the one before.
    EXPECT_TRUE(shows.waitFor(3));
    EXPECT_EQ(
        textsOf(capture).count(QStringLiteral("Application already running, show running application.")), 3);
    EXPECT_TRUE(capture.contains(QStringLiteral("ApplicationMutex::run"),
                                 QStringLiteral("Application already running, show running application.")));
    first.Stop();
}

TEST(ApplicationMutex, WhatACallerSendsMeansOneShowPerConnection)
{
    QTemporaryDir folder;
    ApplicationMutex first(nullptr, folder.path());
    ASSERT_TRUE(first.Create());
    ShowCounter shows(first);
    first.start();

    QLocalSocket garbage;
    garbage.connectToServer(folder.path() + kSocket);
    ASSERT_TRUE(garbage.waitForConnected(TestSupport::scaledMs(30000)));
    garbage.write(QByteArray(256 * 1024, '\xa5'));
    garbage.waitForBytesWritten(TestSupport::scaledMs(30000));
    garbage.abort();
    QLocalSocket empty;
    empty.connectToServer(folder.path() + kSocket);
    ASSERT_TRUE(empty.waitForConnected(TestSupport::scaledMs(30000)));
    empty.abort();

    EXPECT_TRUE(shows.waitFor(2));
    first.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(shows.count(), 2);
}

TEST(ApplicationMutex, StopEndsTheWatcherThenReleasesTheGuard)
{
    QTemporaryDir folder;
    auto first = std::make_unique<ApplicationMutex>(nullptr, folder.path());
    ASSERT_TRUE(first->Create());
    first->start();
    // Callers that connect and say nothing keep the watcher busy; Stop still ends it first.
    std::vector<int> callers;
    for (int caller = 0; caller < 40; ++caller)
        callers.push_back(connectSilently(folder.path() + kSocket));
    ShowCounter shows(*first);
    ASSERT_TRUE(shows.waitFor(1)); // the watcher runs and has taken the first caller
    LogCapture capture;

    first->Stop();

    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(textsOf(capture), kStopLines);
    EXPECT_FALSE(QFile::exists(folder.path() + kLock));
    EXPECT_FALSE(QFile::exists(folder.path() + kSocket));
    first.reset();
    for (const int caller : callers)
        ::close(caller);

    // The guard is free for the next instance.
    ApplicationMutex next(nullptr, folder.path());
    EXPECT_TRUE(next.Create());
}

TEST(ApplicationMutex, StopWithoutGuardDoesNothingAndALateWatcherEnds)
{
    QTemporaryDir folder;
    LogCapture capture;
    {
        ApplicationMutex never(nullptr, folder.path());
        never.Stop();
    }
    EXPECT_TRUE(textsOf(capture).isEmpty());

    ApplicationMutex stopped(nullptr, folder.path());
    ASSERT_TRUE(stopped.Create());
    stopped.Stop();
    capture.clear();
    stopped.start();
    ASSERT_TRUE(stopped.wait(TestSupport::scaledMs(30000)));
    EXPECT_EQ(textsOf(capture), QStringList{QStringLiteral("iApplicationMutex is closed.")});
}

// What may lie in the guard's folder when a start begins, and what the start makes of it. Only a
// live process's lock keeps a start out; at the socket's name a socket or an empty folder is
// replaced, anything else is left and the instance runs without wake-ups.
struct LeftoverCase
{
    const char* name;
    std::optional<QByteArray> lock; // the lock file's content; none: no lock file
    enum Socket
    {
        NoSocket,
        DeadSocket,     // a socket file nobody listens on
        EmptyFolder,    // an empty folder
        FolderWithFile, // a folder holding a file
        File,           // a regular file
    } socket;
    bool liveHolder; // a running instance holds the lock, which is years old
    ApplicationMutexHandle::Outcome outcome;
    bool wakeUps; // later starts can wake the instance
};

class LeftoverTest : public testing::TestWithParam<LeftoverCase>
{};

TEST_P(LeftoverTest, OnlyALiveHolderKeepsAStartOut)
{
    const LeftoverCase& c = GetParam();
    QTemporaryDir folder;
    const QString lockPath = folder.path() + kLock;
    const QString socketPath = folder.path() + kSocket;
    using Outcome = ApplicationMutexHandle::Outcome;
    Outcome outcome = Outcome::Failed;
    int error = 0;
    std::unique_ptr<ApplicationMutexHandle> holder;
    if (c.liveHolder) {
        holder = ApplicationMutexHandle::Acquire(folder.path(), outcome, error);
        ASSERT_EQ(outcome, Outcome::Acquired);
        const utimbuf longAgo{1000000000, 1000000000}; // 2001
        ASSERT_EQ(::utime(QFile::encodeName(lockPath).constData(), &longAgo), 0);
    }
    if (c.lock) {
        ASSERT_TRUE(writeFile(lockPath, *c.lock));
    }
    switch (c.socket) {
    case LeftoverCase::NoSocket:
        break;
    case LeftoverCase::DeadSocket:
        ASSERT_TRUE(leaveSocket(socketPath));
        break;
    case LeftoverCase::EmptyFolder:
        ASSERT_TRUE(QDir().mkdir(socketPath));
        break;
    case LeftoverCase::FolderWithFile:
        ASSERT_TRUE(QDir().mkdir(socketPath));
        ASSERT_TRUE(writeFile(socketPath + QStringLiteral("/kept"), "kept"));
        break;
    case LeftoverCase::File:
        ASSERT_TRUE(writeFile(socketPath, "kept"));
        break;
    }

    const std::unique_ptr<ApplicationMutexHandle> handle =
        ApplicationMutexHandle::Acquire(folder.path(), outcome, error);

    ASSERT_EQ(outcome, c.outcome) << "error " << error;
    if (outcome == Outcome::AnotherInstance) {
        EXPECT_EQ(error, 0); // the holder was woken
        EXPECT_FALSE(handle);
        return;
    }
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->WakeUpProblem().isEmpty(), c.wakeUps) << qPrintable(handle->WakeUpProblem());
    EXPECT_EQ(isSocket(socketPath), c.wakeUps);
    if (c.socket == LeftoverCase::FolderWithFile) {
        EXPECT_TRUE(QFile::exists(socketPath + QStringLiteral("/kept")));
    }
    if (c.socket == LeftoverCase::File) {
        EXPECT_EQ(QFileInfo(socketPath).size(), 4);
    }

    // A later start finds the lock held: it wakes this instance when there is a socket, and ends
    // either way.
    Outcome later = Outcome::Failed;
    EXPECT_FALSE(ApplicationMutexHandle::Acquire(folder.path(), later, error));
    EXPECT_EQ(later, Outcome::AnotherInstance);
    EXPECT_EQ(error == 0, c.wakeUps) << "error " << error;
}

using Outcome = ApplicationMutexHandle::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverTest,
    testing::Values(
        LeftoverCase{"nothing", std::nullopt, LeftoverCase::NoSocket, false, Outcome::Acquired, true},
        // A start killed between making the lock file and writing into it.
        LeftoverCase{"empty lock", QByteArray(), LeftoverCase::NoSocket, false, Outcome::Acquired, true},
        LeftoverCase{"garbage lock", QByteArray("\xff\x00garbage\n\n\n", 12), LeftoverCase::DeadSocket, false,
                     Outcome::Acquired, true},
        LeftoverCase{"dead holder's id and socket",
                     deadPid() + "\nGeodrift\n" + QSysInfo::machineHostName().toUtf8() + "\n",
                     LeftoverCase::DeadSocket, false, Outcome::Acquired, true},
        LeftoverCase{"live holder with an old lock", std::nullopt, LeftoverCase::NoSocket, true,
                     Outcome::AnotherInstance, true},
        LeftoverCase{"empty folder at the socket's name", QByteArray(), LeftoverCase::EmptyFolder, false,
                     Outcome::Acquired, true},
        LeftoverCase{"folder with a file at the socket's name", QByteArray(), LeftoverCase::FolderWithFile,
                     false, Outcome::Acquired, false},
        LeftoverCase{"file at the socket's name", std::nullopt, LeftoverCase::File, false, Outcome::Acquired,
                     false}),
    TestSupport::CaseName());

// Without its socket the instance runs, says why on stderr and in the log, and stops as usual;
// what lay at the socket's name is still there.
TEST(ApplicationMutex, RunsWithoutWakeUpsWhenTheSocketsNameIsTaken)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.path() + kSocket, "kept"));
    LogCapture capture;
    ApplicationMutex first(nullptr, folder.path());
    ASSERT_TRUE(first.Create());
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries().front().tag, QStringLiteral("ApplicationMutex::Create"));
    EXPECT_EQ(capture.entries().front().level, 4u);
    EXPECT_EQ(capture.entries().front().text,
              QStringLiteral("Later starts cannot bring this instance forward: ") + folder.path() + kSocket +
                  QStringLiteral(" is taken by a file that is not a socket"));
    first.start();

    ApplicationMutex later(nullptr, folder.path());
    EXPECT_FALSE(later.Create());
    EXPECT_EQ(later.LastError(), ECONNREFUSED);

    capture.clear();
    first.Stop();
    EXPECT_TRUE(first.isFinished());
    // The watcher may not have begun to wait yet; either way it has ended before the guard goes.
    const QStringList texts = textsOf(capture);
    ASSERT_EQ(texts.size(), kStopLines.size()) << qPrintable(texts.join('\n'));
    EXPECT_EQ(texts.front(), kStopLines.front());
    EXPECT_EQ(texts.mid(2), kStopLines.mid(2));
    EXPECT_EQ(QFileInfo(folder.path() + kSocket).size(), 4);
    EXPECT_FALSE(QFile::exists(folder.path() + kLock));
}

TEST(ApplicationMutex, FailuresAnswerFalseWithTheReason)
{
    // The guard's folder is taken by a file.
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("runtime")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture capture;
    ApplicationMutex blocked(nullptr, blocker.fileName());
    EXPECT_FALSE(blocked.Create());
    EXPECT_NE(blocked.LastError(), 0);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries().front().tag, QStringLiteral("ApplicationMutex::Create"));
    EXPECT_EQ(capture.entries().front().text,
              QStringLiteral("Unable to create home mutex. Error: %1").arg(blocked.LastError()));
    EXPECT_EQ(capture.entries().front().level, 4u);

    // Another instance holds the guard but cannot be reached: the later start says why.
    ApplicationMutex first(nullptr, folder.path());
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(QFile::remove(folder.path() + kSocket));
    ApplicationMutex later(nullptr, folder.path());
    EXPECT_FALSE(later.Create());
    EXPECT_EQ(later.LastError(), ENOENT);
}

} // namespace
