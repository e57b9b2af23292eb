/*
 * Turns signals into short text entries that a test can wait for and compare. The constructor
 * connects to the maps manager, and Listen adds the finaliser once it exists. Manager signals are
 * handled directly in the emitting thread, which lets Add check that thread, while the finaliser's
 * answer is queued to the log's own thread. A test usually calls Clear, triggers an operation and
 * then calls WaitFor, which runs the event loop so that queued work can arrive.
 */
#pragma once

#include <Lodestar/NdsAdditionalFilesWorker.h>
#include <Lodestar/NdsMapsManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>

namespace LodestarTest {

// Records the maps manager's and the finaliser's signals in the order they come, with the thread
// that emitted each (all must come on the thread the receivers live on).
class SignalLog : public QObject
{
public:
    explicit SignalLog(NdsMapsManager& aManager)
    {
        Record(aManager, &NdsMapsManager::SendUpdateMainWindowUI, "UpdateMainWindowUI");
        Record(aManager, &NdsMapsManager::SendDownloadStatusChanged, "DownloadStatusChanged");
        Record(aManager, &NdsMapsManager::SendCatalogUpdated, "CatalogUpdated");
        Record(aManager, &NdsMapsManager::SendUpdateInstalledPackagesInProgress, "InProgress");
        connect(
            &aManager, &NdsMapsManager::SendUpdateActionsCheckSums, this,
            [this](NChartfix::TError aError, bool aTrim) {
                // Error and flag are written as numbers: error 0 with aTrim true gives
                // "ActionsCheckSums(0,1)", the exact text to pass to WaitFor.
                Add(QString("ActionsCheckSums(%1,%2)").arg(int(aError)).arg(aTrim));
            },
            Qt::DirectConnection);
        connect(
            &aManager, &NdsMapsManager::SendUpdateProgress, this,
            [this](QSharedPointer<InstalledPackageWithState> aPackage, bool aFreeSpace) {
                // A package without an update package is logged with -1, which keeps it apart from
                // a download at 0 percent.
                Add(QString("Progress(%1,%2,%3)")
                        .arg(aPackage->getRegionId())
                        .arg(aPackage->getUpdatePackage()
                                 ? aPackage->getUpdatePackage()->getDownloadPercentage()
                                 : -1)
                        .arg(aFreeSpace));
            },
            Qt::DirectConnection);
    }

    void Listen(NdsAdditionalFilesWorker& aWorker)
    {
        // Queued, because the worker may emit on another thread; the entry appears only once the
        // log's thread processes events.
        connect(
            &aWorker, &NdsAdditionalFilesWorker::sendNdsFileTreeFinalized, this,
            [this](const NChartfix::TError& aError, bool aClear) {
                Add(QString("Finalized(%1,%2)").arg(int(aError)).arg(aClear));
            },
            Qt::QueuedConnection);
    }

    QStringList Names() const
    {
        QMutexLocker lock(&iMutex);
        return iNames;
    }
    // Every maps manager signal came on the thread the log lives on (the finaliser's answers come
    // queued from the library thread).
    bool AllOnThisThread() const
    {
        QMutexLocker lock(&iMutex);
        return iAllOnThisThread;
    }
    void Clear()
    {
        // Only the names go; a signal seen on a wrong thread stays on record for the life of the
        // log.
        QMutexLocker lock(&iMutex);
        iNames.clear();
    }

    // Processes events until the signal's entry is there (or the time is up).
    bool WaitFor(const QString& aEntry, int aMilliseconds = 20000)
    {
        // The whole entry must match, and one logged before the call counts too, so clear the log
        // before triggering the operation.
        return WaitUntil([&] { return Names().contains(aEntry); }, aMilliseconds);
    }

    // Call it on the thread whose events must be handled. aDone runs repeatedly, and once more
    // after success, so it must be free of side effects.
    static bool WaitUntil(const std::function<bool()>& aDone, int aMilliseconds = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!aDone() && clock.elapsed() < aMilliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Yields briefly, as processEvents returns at once when nothing is waiting.
            QThread::msleep(1);
        }
        // Asked again, so that a condition met just as the time ran out still counts.
        return aDone();
    }

private:
    template <typename Signal> void Record(NdsMapsManager& aManager, Signal aSignal, const QString& aName)
    {
        // A direct connection is needed here: a queued one would always run Add on the log's
        // thread and hide a wrong emitter.
        connect(
            &aManager, aSignal, this, [this, aName] { Add(aName); }, Qt::DirectConnection);
    }

    void Add(const QString& aName)
    {
        QMutexLocker lock(&iMutex);
        iNames << aName;
        if (QThread::currentThread() != thread())
            iAllOnThisThread = false;
    }

    mutable QMutex iMutex;
    QStringList iNames;
    bool iAllOnThisThread = true;
};

} // namespace LodestarTest
