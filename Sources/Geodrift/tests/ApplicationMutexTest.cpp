// The single instance: who holds the guard, the wake-ups of later starts (one per start, whatever
// they send), a guard left by a killed holder, and stopping the watcher.
#include "platform/ApplicationMutex.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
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

// A caller that connects and then says nothing, keeping the connection open.
int connectSilently(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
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

TEST(ApplicationMutex, GuardOfAKilledHolderIsTakenOver)
{
    QTemporaryDir folder;
    // A holder that is gone: its process id, and a socket file it left behind.
    QProcess gone;
    gone.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(gone.waitForFinished(TestSupport::scaledMs(30000)));
    const QByteArray pid = gone.readAllStandardOutput().trimmed();
    ASSERT_FALSE(pid.isEmpty());
    QFile lock(folder.path() + kLock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(pid + "\nGeodrift\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile leftover(folder.path() + kSocket);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    ApplicationMutex next(nullptr, folder.path());
    ASSERT_TRUE(next.Create());
    EXPECT_TRUE(isSocket(folder.path() + kSocket));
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
