#include "platform/ApplicationMutex.h"

#include "platform/ApplicationMutexHandle.h"

#include <Logger/Logger.h>

#include <cstdio>

namespace {

// How long Stop() waits before it says that the watcher is late (it then keeps waiting: ending
// the program under a running thread would abort it).
constexpr unsigned long kStopWarningMs = 5000;

} // namespace

ApplicationMutex::ApplicationMutex(QObject* parent, const QString& folder) : QThread(parent), iFolder(folder)
{}

ApplicationMutex::~ApplicationMutex()
{
    ApplicationMutexHandle* handle = iApplicationMutex.exchange(nullptr);
    if (handle)
        handle->Wake();
    wait();
    delete handle;
}

void ApplicationMutex::reportWakeUpProblem(const QString& problem) const
{
    if (problem.isEmpty())
        return;
    // Before the log file is set up the logger keeps the line; stderr has it at once.
    const QString text = QStringLiteral("Later starts cannot bring this instance forward: %1").arg(problem);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    Logger::LogAllowed(tag("Create"), text, true, Logger::ELogWarning, 0);
}

bool ApplicationMutex::Create()
{
    if (iApplicationMutex.load())
        return true;
    ApplicationMutexHandle::Outcome outcome = ApplicationMutexHandle::Outcome::Failed;
    int error = 0;
    std::unique_ptr<ApplicationMutexHandle> handle = ApplicationMutexHandle::Acquire(iFolder, outcome, error);
    iLastError = error;
    if (outcome == ApplicationMutexHandle::Outcome::AnotherInstance)
        return false;
    if (outcome == ApplicationMutexHandle::Outcome::Failed || !handle) {
        Logger::LogAllowed(tag("Create"), QStringLiteral("Unable to create home mutex. Error: %1").arg(error),
                           true, Logger::ELogWarning, 0);
        return false;
    }
    reportWakeUpProblem(handle->WakeUpProblem());
    iApplicationMutex.store(handle.release());
    return true;
}

void ApplicationMutex::Stop()
{
    // Stop is called from one thread. The line goes out before the guard is taken away, so that
    // it precedes whatever the watcher logs when it sees the guard gone.
    if (!iApplicationMutex.load())
        return;
    const QString stopTag = tag("Stop");
    Logger::LogAllowed(stopTag, QStringLiteral("Before SetEvent(iApplicationMutex)."), true,
                       Logger::ELogDetail, 0);
    ApplicationMutexHandle* handle = iApplicationMutex.exchange(nullptr);
    if (!handle)
        return;
    handle->Wake();
    if (!wait(kStopWarningMs)) {
        Logger::LogAllowed(stopTag, QStringLiteral("The watcher has not ended yet; waiting for it."), true,
                           Logger::ELogWarning, 0);
        wait();
    }
    Logger::LogAllowed(stopTag, QStringLiteral("Before CloseHandle(iApplicationMutex)."), true,
                       Logger::ELogDetail, 0);
    delete handle;
    Logger::LogAllowed(stopTag, QStringLiteral("After CloseHandle(iApplicationMutex)."), true,
                       Logger::ELogDetail, 0);
}

void ApplicationMutex::run()
{
    const QString runTag = tag("run");
    // Once the watcher has waited, a guard that is gone means Stop took it, whether the watcher
    // sees that after its wake-up or between two waits.
    bool waited = false;
    for (;;) {
        ApplicationMutexHandle* handle = iApplicationMutex.load();
        if (!handle && waited) {
            Logger::LogAllowed(runTag, QStringLiteral("iApplicationMutex is signaled and Stop() was called."),
                               true, Logger::ELogDetail, 0);
            return;
        }
        if (!handle)
            break;
        const ApplicationMutexHandle::Event event = handle->Wait();
        waited = true;
        if (event == ApplicationMutexHandle::Event::Nothing)
            continue;
        if (!iApplicationMutex.load()) {
            Logger::LogAllowed(runTag, QStringLiteral("iApplicationMutex is signaled and Stop() was called."),
                               true, Logger::ELogDetail, 0);
            return;
        }
        if (event == ApplicationMutexHandle::Event::AnotherStart) {
            Logger::LogAllowed(runTag,
                               QStringLiteral("Application already running, show running application."), true,
                               Logger::ELogImportant, 0);
            emit showExistingApp();
        }
    }
    Logger::LogAllowed(runTag, QStringLiteral("iApplicationMutex is closed."), true, Logger::ELogDetail, 0);
}
