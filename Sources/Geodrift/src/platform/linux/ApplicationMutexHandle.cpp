// The single-instance guard on Linux: a QLockFile decides who is the one instance (a lock left by
// a killed process is stale and taken over), and a Unix socket beside it, replaced only by the
// holder of the lock, carries the wake-ups of later starts. A pipe wakes the watcher for Stop().
#include "platform/ApplicationMutexHandle.h"

#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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

} // namespace

struct ApplicationMutexHandle::Native
{
    explicit Native(const QString& lockPath) : lock(lockPath) {}

    ~Native()
    {
        closeDescriptor(listener);
        if (!socketPath.isEmpty())
            ::unlink(QFile::encodeName(socketPath).constData());
        closeDescriptor(wakeRead);
        closeDescriptor(wakeWrite);
        lock.unlock();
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

    QLockFile lock;
    QString socketPath;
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
    auto native = std::make_unique<Native>(place + QLatin1Char('/') + kName + QStringLiteral(".lock"));
    const QString socketPath = place + QLatin1Char('/') + kName + QStringLiteral(".socket");
    // Only a dead holder makes a lock stale, never its age: a long-running instance keeps it.
    native->lock.setStaleLockTime(0);
    if (!native->lock.tryLock(0)) {
        if (native->lock.error() == QLockFile::LockFailedError) {
            outcome = Outcome::AnotherInstance;
            error = wakeRunningInstance(socketPath);
        } else {
            error = native->lock.error() == QLockFile::PermissionError ? EACCES : EIO;
        }
        return nullptr;
    }

    // The lock is ours, so is the socket's name: a file left there by a killed holder goes.
    sockaddr_un address;
    if (!socketAddress(socketPath, address)) {
        error = ENAMETOOLONG;
        return nullptr;
    }
    ::unlink(QFile::encodeName(socketPath).constData());
    native->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (native->listener < 0) {
        error = errno;
        return nullptr;
    }
    if (::bind(native->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        return nullptr;
    }
    native->socketPath = socketPath;
    int wake[2];
    if (::listen(native->listener, SOMAXCONN) != 0 || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = errno;
        return nullptr;
    }
    native->wakeRead = wake[0];
    native->wakeWrite = wake[1];
    outcome = Outcome::Acquired;
    return std::unique_ptr<ApplicationMutexHandle>(new ApplicationMutexHandle(std::move(native)));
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
