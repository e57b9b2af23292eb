/*
 * Turns SIGTERM and SIGINT into an orderly end of the Qt event loop. The handler only writes the
 * signal number to one end of a socket pair; a notifier on the other end wakes the event loop,
 * where onSignalled may safely log and call exit.
 */
#include "platform/TerminationSignals.h"

#include <Logger/Logger.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] written by the handler, [1] read on the GUI thread.
int gSignalPair[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // The socket does not block, so a full buffer drops the byte instead of hanging the
    // interrupted thread.
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalPair[0], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPair) != 0) {
        Logger::LogAllowed(QStringLiteral("TerminationSignals::TerminationSignals"),
                           QStringLiteral("No socket pair for the termination signals: errno %1").arg(errno),
                           true, Logger::ELogWarning, 0);
        return;
    }
    iNotifier = new QSocketNotifier(gSignalPair[1], QSocketNotifier::Read, this);
    connect(iNotifier, &QSocketNotifier::activated, this, &TerminationSignals::onSignalled);
    // Installed last, once the sockets the handler writes to exist.
    setHandler(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!iNotifier)
        return;
    // The handler goes first, so a late signal cannot write to a closed or reused descriptor.
    setHandler(SIG_DFL);
    delete iNotifier;
    for (int& descriptor : gSignalPair) {
        ::close(descriptor);
        descriptor = -1;
    }
}

void TerminationSignals::onSignalled()
{
    char number = 0;
    // Empties the socket until a read would block; several signals end in one exit.
    while (::read(gSignalPair[1], &number, 1) == 1) {
        Logger::LogAllowed(QStringLiteral("TerminationSignals::onSignalled"),
                           QStringLiteral("Signal %1: ending the application.").arg(static_cast<int>(number)),
                           true, Logger::ELogImportant, 0);
    }
    QCoreApplication::exit(0);
}
