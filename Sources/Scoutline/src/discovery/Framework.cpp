#include "discovery/Framework.h"

#include "discovery/PlatformVisitorFactory.h"
#include "discovery/PollingEndpoint.h"
#include "discovery/PollingWorker.h"
#include "discovery/ThreadEndAnnotation.h"

#include <QCoreApplication>

#include <mutex>

namespace ScoutlineImpl {

namespace {

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

Framework*& currentInstance()
{
    static Framework* framework = nullptr;
    return framework;
}

} // namespace

Framework* Framework::instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    Framework*& framework = currentInstance();
    if (!framework && QCoreApplication::instance()) {
        framework = new Framework();
        // Runs in the application object's destructor, while Qt is still whole: no worker and no
        // thread of ours outlives the application.
        qAddPostRoutine(&Framework::destroyInstance);
    }
    return framework;
}

Framework* Framework::existing()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return currentInstance();
}

void Framework::destroyInstance()
{
    Framework* framework = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        std::swap(framework, currentInstance());
    }
    delete framework;
}

Framework::Framework()
{
    iThread.setObjectName(QStringLiteral("Scoutline discovery"));
    iThreadContext.moveToThread(&iThread);
    connect(
        this, &Framework::requestedToEndThread, &iThreadContext, [this] { iThread.quit(); },
        Qt::QueuedConnection);
    connect(
        &iThread, &QThread::finished, &iThreadContext, [this] { markThreadEnd(&iThread); },
        Qt::DirectConnection);
    // Callbacks must not run once the application's event loop has ended.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Framework::stopAll,
            Qt::DirectConnection);
}

Framework::~Framework()
{
    stopAll();
}

std::unique_ptr<Scoutline::DiscoveryNotifier>
Framework::startDiscovery(std::unique_ptr<DiscoveryConfig> config, std::uint16_t intervalMs)
{
    ++iActiveWorkers;
    if (!iThread.isRunning())
        iThread.start(QThread::InheritPriority);

    auto* worker = new PollingWorker(PlatformVisitorFactory::create(std::move(config)), intervalMs);
    auto endpoint = std::make_unique<PollingEndpoint>();
    connect(endpoint.get(), &QObject::destroyed, worker, &PollingWorker::onStop);
    // Straight to the worker's thread, so that stopAll's end of the thread queues behind it.
    connect(this, &Framework::requestedToStop, worker, &PollingWorker::onStopInternal, Qt::QueuedConnection);
    connect(worker, &PollingWorker::stopped, this, &Framework::onServiceStopped);
    worker->moveToThread(&iThread);
    worker->onStart();
    return endpoint;
}

void Framework::onServiceStopped()
{
    auto* worker = qobject_cast<PollingWorker*>(sender());
    if (--iActiveWorkers == 0 && iThread.isRunning()) {
        // Every worker has stopped: the loop is idle and ends at once.
        iThread.quit();
        joinThread();
    }
    if (!worker)
        return;
    if (iThread.isRunning())
        worker->deleteLater();
    else
        delete worker; // its thread has ended; nothing else can touch it
}

void Framework::joinThread()
{
    iThread.wait();
    observeThreadEnd(&iThread);
}

void Framework::stopAll()
{
    if (iThread.isRunning()) {
        emit requestedToStop();
        emit requestedToEndThread();
        joinThread();
    }
    // The workers' stop notices are queued to this thread; take them now so the stopped
    // workers are counted and deleted before this returns.
    if (thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

} // namespace ScoutlineImpl
