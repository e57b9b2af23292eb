/*
 * Stands in for the full-map manager in tests: what a test stores through the setters comes back
 * through the getters, and no request changes it. The request slots start nothing; they append to
 * one log through record(), which requests(), requested() and calls() read in different shapes.
 * Outcomes therefore come only from the emit helpers, which go through inOwnThread() so that a
 * signal leaves on the thread the manager belongs to. ManagerThread must be destroyed before its
 * manager, because its destructor still uses it.
 */
#include "FakeFullMapManager.h"

#include <QMetaObject>
#include <QThread>

#include <mutex>

FakeFullMapManager::FakeFullMapManager() = default;

FakeFullMapManager::~FakeFullMapManager() = default;

// The name is built from the id, so "M1" gives "Full map M1". Region, version and release cycle
// are the same for every map; a test that depends on them must overwrite the fields.
NWholechart::MapInfo FakeFullMapManager::map(const QString& id, NWholechart::MapInfo::State state,
                                             qint64 sizeInBytes, bool mandatory)
{
    NWholechart::MapInfo info(state, 0);
    info.packageId = id;
    info.name = QStringLiteral("Full map %1").arg(id);
    info.region = QStringLiteral("EUR");
    info.version = QStringLiteral("2024.03");
    info.releaseCycle = QStringLiteral("2024.03");
    info.sizeInBytes = sizeInBytes;
    info.mandatory = mandatory;
    return info;
}

void FakeFullMapManager::setMaps(const NWholechart::MapInfoMap& maps)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iMaps = maps;
}

void FakeFullMapManager::addMap(const NWholechart::MapInfo& map)
{
    std::lock_guard<std::mutex> lock(iMutex);
    // The table is keyed by packageId, so the id given to map() is the key under which GetMaps()
    // lists the map.
    iMaps.insert(map.packageId, map);
}

void FakeFullMapManager::setRegion(const QString& region)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iRegion = region;
}

void FakeFullMapManager::setReleaseCycle(const QString& releaseCycle)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iReleaseCycle = releaseCycle;
}

void FakeFullMapManager::setFullMapOnly(bool fullMapOnly)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iFullMapOnly = fullMapOnly;
}

void FakeFullMapManager::setApplicationUpdateMandatory(bool mandatory)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iApplicationUpdateMandatory = mandatory;
}

void FakeFullMapManager::setLatestApplicationVersion(const QString& version)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iLatestApplicationVersion = version;
}

QVector<FakeFullMapManager::Request> FakeFullMapManager::requests() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iRequests;
}

QStringList FakeFullMapManager::requested(const QString& operation) const
{
    std::lock_guard<std::mutex> lock(iMutex);
    QStringList arguments;
    for (const Request& request : iRequests) {
        if (request.operation == operation)
            arguments << request.argument;
    }
    return arguments;
}

QStringList FakeFullMapManager::calls() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    QStringList texts;
    // The test is for a null argument, not an empty one: OnStop passes none and gives "OnStop",
    // while an empty but non-null argument still adds the blank.
    for (const Request& request : iRequests)
        texts << (request.argument.isNull() ? request.operation
                                            : request.operation + QLatin1Char(' ') + request.argument);
    return texts;
}

void FakeFullMapManager::clearRequests()
{
    std::lock_guard<std::mutex> lock(iMutex);
    iRequests.clear();
}

void FakeFullMapManager::record(const char* operation, const QString& argument)
{
    std::lock_guard<std::mutex> lock(iMutex);
    iRequests.append({QLatin1String(operation), argument});
}

// On the manager's own thread the signal goes out before this returns. From another thread it is
// only queued and goes out once that thread's event loop runs, so the functor must hold its values
// by copy; references to the caller's arguments would dangle by then.
template <typename Emit> void FakeFullMapManager::inOwnThread(Emit emitSignal)
{
    if (thread() == QThread::currentThread())
        emitSignal();
    else
        QMetaObject::invokeMethod(this, emitSignal, Qt::QueuedConnection);
}

void FakeFullMapManager::emitDownloadProgress(const QString& mapId, qint64 bytesReceived, qint64 bytesTotal)
{
    inOwnThread([this, mapId, bytesReceived, bytesTotal] {
        emit DownloadProgress(mapId, bytesReceived, bytesTotal);
    });
}

void FakeFullMapManager::emitDownloadComplete(const QString& mapId, NWholechart::IManager::Result result)
{
    inOwnThread([this, mapId, result] { emit DownloadComplete(mapId, result); });
}

void FakeFullMapManager::emitDownloadPaused(const QString& mapId)
{
    inOwnThread([this, mapId] { emit DownloadPaused(mapId); });
}

void FakeFullMapManager::emitCheckComplete(NWholechart::IManager::Result result)
{
    inOwnThread([this, result] { emit CheckComplete(result); });
}

NWholechart::MapInfoMap FakeFullMapManager::GetMaps() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iMaps;
}

QString FakeFullMapManager::GetRegion() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iRegion;
}

QString FakeFullMapManager::GetReleaseCycle() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iReleaseCycle;
}

bool FakeFullMapManager::IsFullMapOnly() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iFullMapOnly;
}

QString FakeFullMapManager::GetLatestApplicationVersion() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iLatestApplicationVersion;
}

bool FakeFullMapManager::IsApplicationUpdateMandatory() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iApplicationUpdateMandatory;
}

void FakeFullMapManager::OnStartCheck()
{
    record("OnStartCheck");
}

void FakeFullMapManager::OnUpdateCheck(const QString& identifier, const QString& currentVersion)
{
    // Both values share the one argument field: "X" and "1.0" are recorded as "X 1.0", which is
    // also what requested() returns.
    record("OnUpdateCheck", identifier + QLatin1Char(' ') + currentVersion);
}

void FakeFullMapManager::OnStartDownload(const QString& mapId)
{
    record("OnStartDownload", mapId);
}

void FakeFullMapManager::OnAbortDownload(const QString& mapId)
{
    record("OnAbortDownload", mapId);
}

void FakeFullMapManager::OnPauseDownload(const QString& mapId)
{
    record("OnPauseDownload", mapId);
}

void FakeFullMapManager::OnSendReportMapSpace(qint64 mapSpace)
{
    record("OnSendReportMapSpace", QString::number(mapSpace));
}

void FakeFullMapManager::OnLocaleChanged(const QString& locale)
{
    // Stored before the request is recorded, so a test that sees the request in the log also finds
    // localeThread() set.
    iLocaleThread = QThread::currentThread();
    record("OnLocaleChanged", locale);
}

void FakeFullMapManager::OnStop()
{
    record("OnStop");
}

void FakeFullMapManager::OnUpdateInstallationPackagePrefix(const QString& stickRoot)
{
    record("OnUpdateInstallationPackagePrefix", stickRoot);
}

// Must be created on the thread the manager belongs to, since an object can be moved only from its
// own thread; that thread is also remembered as the one to return it to.
ManagerThread::ManagerThread(NWholechart::IManager* manager)
    : iManager(manager), iHome(QThread::currentThread())
{
    iThread.setObjectName(QStringLiteral("full-map thread (test)"));
    iManager->moveToThread(&iThread);
    iThread.start();
}

ManagerThread::~ManagerThread()
{
    // Only the manager's own thread may hand it on.
    QThread* home = iHome;
    NWholechart::IManager* manager = iManager;
    // Blocks until the worker's event loop has run the move, so the manager is back home before
    // the thread ends. Destroying this object on the worker thread itself would deadlock here.
    QMetaObject::invokeMethod(
        iManager, [manager, home] { manager->moveToThread(home); }, Qt::BlockingQueuedConnection);
    // Only after the move: with the loop already ended, the blocking call above would never
    // return. The wait is needed because a QThread must not be destroyed while it runs.
    iThread.quit();
    iThread.wait();
}
