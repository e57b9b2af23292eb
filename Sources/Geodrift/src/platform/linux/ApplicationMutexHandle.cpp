// The single-instance guard on Linux: the process that holds an exclusive flock on the lock file
// is the one instance (the kernel drops it when the process ends, however it ends), and a Unix
// socket beside it, replaced only by the holder of the lock, carries the wake-ups of later starts.
// A pipe wakes the watcher for Stop().
#include "platform/ApplicationMutexHandle.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("GEODRIFTWIN32SINGLEINSTANCEMUTEX");

// A caller that connects may send this much; it is read and ignored.
constexpr std::size_t kInputCap = 64;
// How long the watcher lets a caller that connected say its byte.
constexpr int kCallerGraceMs = 200;
// How long a later start tries to reach a running instance whose queue is full.
constexpr int kConnectAttempts = 100;
constexpr unsigned long kConnectPauseMs = 10;
// The pause after a failed wait, so that a lasting failure does not spin.
constexpr int kFailurePauseMs = 1000;
// How often a start tries again when the lock it locked was removed by a holder that just ended.
constexpr int kLockAttempts = 100;

void closeDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

// Wakes the running instance: one connection and one byte. Answers 0 or an errno value.
int wakeRunningInstance(const QString& socketPath)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return ENAMETOOLONG;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return errno;
    int error = 0;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        error = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                    ? 0
                    : errno;
        // A full queue answers EAGAIN at once; the running instance takes the calls soon.
        if (error != EAGAIN && error != EINTR)
            break;
        QThread::msleep(kConnectPauseMs);
    }
    if (error == 0) {
        const char byte = 1;
        if (::send(descriptor, &byte, 1, MSG_NOSIGNAL) != 1)
            error = errno;
    }
    ::close(descriptor);
    return error;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether descriptor is still the file at path: a holder removes the lock file when it ends, so a
// start that locked the file it had opened before may hold a lock on a name that is gone.
bool isFileAt(int descriptor, const QByteArray& path)
{
    struct stat opened;
    struct stat named;
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock file at path: its descriptor (the flock held), or -1 with error, EWOULDBLOCK when
// a live process holds it. Only the flock decides: a lock file that no process holds (empty,
// garbage, a dead process's id, however old) is simply taken.
int lockFile(const QByteArray& path, int& error)
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            error = errno;
            return -1;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            ::close(descriptor);
            return -1;
        }
        if (isFileAt(descriptor, path)) {
            // The holder's id, for people; nothing reads it.
            const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
            if (::ftruncate(descriptor, 0) == 0) {
                [[maybe_unused]] const ssize_t ignored =
                    ::write(descriptor, pid.constData(), static_cast<std::size_t>(pid.size()));
            }
            return descriptor;
        }
        ::close(descriptor);
    }
    error = EBUSY;
    return -1;
}

// Clears the socket's name for the holder of the lock: a socket there (a killed holder's) or an
// empty folder goes; anything else stays. Answers why the name cannot be used, empty when it can.
QString clearSocketName(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0)
        return errno == ENOENT ? QString() : path + QStringLiteral(": ") + systemText(errno);
    if (S_ISSOCK(status.st_mode)) {
        if (::unlink(encoded.constData()) != 0)
            return path + QStringLiteral(": ") + systemText(errno);
        return QString();
    }
    if (S_ISDIR(status.st_mode)) {
        if (::rmdir(encoded.constData()) != 0)
            return path + QStringLiteral(" is a folder that cannot be removed: ") + systemText(errno);
        return QString();
    }
    return path + QStringLiteral(" is taken by a file that is not a socket");
}

} // namespace

struct ApplicationMutexHandle::Native
{
    ~Native()
    {
        closeDescriptor(listener);
        if (!socketPath.isEmpty())
            ::unlink(QFile::encodeName(socketPath).constData());
        closeDescriptor(wakeRead);
        closeDescriptor(wakeWrite);
        // Removed while still locked, so that no later start locks the file that is going away
        // (one that opened it before sees that the name is gone and opens it again).
        if (lock >= 0)
            ::unlink(lockPath.constData());
        closeDescriptor(lock);
    }

    // Makes the listening socket at socketPath; answers why there is none, empty when it listens.
    QString listen(const QString& path)
    {
        sockaddr_un address;
        if (!socketAddress(path, address))
            return path + QStringLiteral(": ") + systemText(ENAMETOOLONG);
        const QString inTheWay = clearSocketName(path);
        if (!inTheWay.isEmpty())
            return inTheWay;
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0)
            return path + QStringLiteral(": ") + systemText(errno);
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            closeDescriptor(listener);
            return path + QStringLiteral(": ") + systemText(error);
        }
        socketPath = path;
        if (::listen(listener, SOMAXCONN) != 0)
            return path + QStringLiteral(": ") + systemText(errno);
        return QString();
    }

    // Waits up to timeoutMs for the descriptor (none: -1) or the wake-up pipe; answers whether
    // the descriptor became readable (false also when woken).
    bool waitReadable(int descriptor, int timeoutMs)
    {
        // poll() skips entries with a negative descriptor.
        pollfd watched[2] = {{descriptor, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int count = ::poll(watched, 2, timeoutMs);
        return count > 0 && (watched[0].revents & POLLIN) != 0;
    }

    QByteArray lockPath;
    int lock = -1;
    QString socketPath;
    // Why later starts cannot wake this instance; empty when they can.
    QString wakeUpProblem;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
};

ApplicationMutexHandle::ApplicationMutexHandle(std::unique_ptr<Native> native) : iNative(std::move(native)) {}

ApplicationMutexHandle::~ApplicationMutexHandle() = default;

std::unique_ptr<ApplicationMutexHandle> ApplicationMutexHandle::Acquire(const QString& folder,
                                                                        Outcome& outcome, int& error)
{
    outcome = Outcome::Failed;
    error = 0;
    const QString place =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    if (place.isEmpty()) {
        error = ENOENT;
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->lockPath = QFile::encodeName(place + QLatin1Char('/') + kName + QStringLiteral(".lock"));
    const QString socketPath = place + QLatin1Char('/') + kName + QStringLiteral(".socket");
    native->lock = lockFile(native->lockPath, error);
    if (native->lock < 0) {
        if (error == EWOULDBLOCK) {
            outcome = Outcome::AnotherInstance;
            error = wakeRunningInstance(socketPath);
        }
        return nullptr;
    }

    // The lock is ours, so is the socket's name. Without the socket this instance still runs;
    // later starts then cannot bring it forward.
    native->wakeUpProblem = native->listen(socketPath);
    if (!native->wakeUpProblem.isEmpty())
        closeDescriptor(native->listener);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = errno;
        return nullptr;
    }
    native->wakeRead = wake[0];
    native->wakeWrite = wake[1];
    outcome = Outcome::Acquired;
    return std::unique_ptr<ApplicationMutexHandle>(new ApplicationMutexHandle(std::move(native)));
}

QString ApplicationMutexHandle::WakeUpProblem() const
{
    return iNative->wakeUpProblem;
}

ApplicationMutexHandle::Event ApplicationMutexHandle::Wait()
{
    Native& native = *iNative;
    for (;;) {
        pollfd watched[2] = {{native.listener, POLLIN, 0}, {native.wakeRead, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            native.waitReadable(-1, kFailurePauseMs);
            return Event::Nothing;
        }
        if (watched[1].revents != 0)
            return Event::Woken;
        if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            native.waitReadable(-1, kFailurePauseMs);
            return Event::Nothing;
        }
        const int caller = ::accept4(native.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0) {
            // Taken back by the caller, or interrupted: wait again. Anything else (no descriptors
            // left) would come back at once: pause first.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                native.waitReadable(-1, kFailurePauseMs);
                return Event::Nothing;
            }
            continue;
        }
        // Read what the caller sends (up to the cap) before closing, so that its byte does not
        // meet a reset connection; the content means nothing.
        if (native.waitReadable(caller, kCallerGraceMs)) {
            char input[kInputCap];
            [[maybe_unused]] const ssize_t ignored = ::recv(caller, input, sizeof input, 0);
        }
        ::close(caller);
        return Event::AnotherStart;
    }
}

void ApplicationMutexHandle::Wake()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(iNative->wakeWrite, &byte, 1);
}
