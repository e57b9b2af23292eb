/*
 * Runs an event loop on its own thread and lets the owner end it, waiting as long as that takes;
 * run() and End() both lock iHandOver last.
 */
#include "platform/EventThread.h"

#include <Logger/Logger.h>

#include <QCoreApplication>
#include <QEvent>

EventThread::EventThread(QObject* parent) : QThread(parent) {}

EventThread::~EventThread() = default;

void EventThread::run()
{
    exec();
    // Objects this thread was told to delete go now, before the owner is told that it ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::lock_guard<std::mutex> handOver(iHandOver);
}

bool EventThread::End(int aWarningMs, const char* aTag, QObject* aLastContext)
{
    // The queued quit runs on the thread itself, behind events already posted to that object; a
    // direct quit() could end the loop before they are handled.
    if (aLastContext)
        QMetaObject::invokeMethod(
            aLastContext, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    else
        quit();
    if (!wait(static_cast<unsigned long>(aWarningMs))) {
        Logger::LogAllowed(QLatin1String(aTag),
                           QStringLiteral("A thread has not ended after %1 ms; waiting.").arg(aWarningMs),
                           true, Logger::ELogWarning, 0);
        wait();
    }
    const std::lock_guard<std::mutex> handOver(iHandOver);
    return true;
}
