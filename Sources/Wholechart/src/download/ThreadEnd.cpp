/*
 * Quits a thread's loop and waits a limited time; a thread that ended is deleted by the
 * unique_ptr, one that did not is released to a deferred deletion.
 */
#include "download/ThreadEnd.h"

#include <Logger/Logger.h>

#include <QThread>

namespace NWholechart {

void EndThread(std::unique_ptr<QThread> thread, int waitMs, const QString& tag)
{
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(static_cast<unsigned long>(waitMs)))
        return;
    Logger::LogWarning(tag, QString("a thread did not end within %1 ms; it is left to end by itself").arg(waitMs));
    QThread* left = thread.release();
    // This and the check below may both ask for the deletion; Qt still deletes the object once.
    QObject::connect(left, &QThread::finished, left, &QObject::deleteLater);
    // It may have ended before the connection was made.
    if (left->isFinished())
        left->deleteLater();
}

} // namespace NWholechart
