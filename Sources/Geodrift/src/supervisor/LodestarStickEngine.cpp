/*
 * Joins the engine adapter, its package list and the stick finaliser behind the StickEngine
 * interface and divides their work between two threads. Package list signals pass straight through
 * on the GUI thread, while finalisation requests and their answers are queued to and from the
 * library thread. The first CreateModule moves the adapter and the finaliser to that thread and
 * starts it; later sticks reuse both. Shutdown is final: once its flag is set, no new module,
 * runner or finalisation is started from here.
 */
#include "supervisor/LodestarStickEngine.h"

#include <Lodestar/LodestarLibraryAdapter.h>
#include <Lodestar/LodestarMetaTypes.h>
#include <Lodestar/NdsAdditionalFilesWorker.h>
#include <Lodestar/NdsMapsManager.h>

LodestarStickEngine::LodestarStickEngine()
    : StickEngine(nullptr), iLibraryAdapter(QSharedPointer<LodestarLibraryAdapter>::create()),
      iMapsManager(QSharedPointer<NdsMapsManager>::create(iLibraryAdapter)),
      iAdditionalFilesWorker(new NdsAdditionalFilesWorker(iLibraryAdapter))
{
    // Queued signals copy their arguments through Qt's meta-type system, so the types are
    // registered before the first connect.
    LodestarMetaTypes::Register();
    // The package list lives and emits on this thread: each report arrives once, in order, at once.
    const auto once = static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection);
    NdsMapsManager* maps = iMapsManager.data();
    connect(maps, &NdsMapsManager::SendUpdateActionsCheckSums, this, &StickEngine::UpdateActionsCheckSums,
            once);
    connect(maps, &NdsMapsManager::SendDownloadStatusChanged, this, &StickEngine::DownloadStatusChanged,
            once);
    connect(maps, &NdsMapsManager::SendUpdateProgress, this, &StickEngine::UpdateProgress, once);
    connect(maps, &NdsMapsManager::SendUpdateMainWindowUI, this, &StickEngine::UpdateMainWindowUI, once);
    connect(maps, &NdsMapsManager::SendCatalogUpdated, this, &StickEngine::CatalogUpdated, once);
    connect(maps, &NdsMapsManager::SendUpdateInstalledPackagesInProgress, this,
            &StickEngine::UpdateInstalledPackagesInProgress, once);
    // Across the threads: the request is copied into the event, the answer too.
    connect(this, &LodestarStickEngine::finalizeNdsFileTree, iAdditionalFilesWorker,
            &NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest, Qt::QueuedConnection);
    connect(iAdditionalFilesWorker, &NdsAdditionalFilesWorker::sendNdsFileTreeFinalized, this,
            &StickEngine::FileTreeFinalized, Qt::QueuedConnection);
    // The package list was built on the adapter and the adapter now gets the list in return. This
    // comes last, when every signal of the list already has its receiver.
    iLibraryAdapter->SetNdsMapsManager(iMapsManager);
}

LodestarStickEngine::~LodestarStickEngine()
{
    // Does nothing if the owner has shut the engine down already; otherwise it ends the library
    // thread before the members are destroyed.
    Shutdown();
}

// The module is made on the calling thread, before the adapter is moved. After Shutdown the call
// is ignored, because the finaliser is gone and its thread has ended.
void LodestarStickEngine::CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                                       const QString& aCaBundlePath,
                                       NChartfix::TPreferredUpdateType aUpdateType)
{
    if (iShutDown)
        return;
    iLibraryAdapter->CreateChartfixModule(aStickPath, aUpdateSourceUri, aCaBundlePath, *iLibraryAdapter);
    iLibraryAdapter->SetPreferredUpdateType(aUpdateType);
    // Moved once; on later sticks they already live there.
    if (iLibraryAdapter->thread() != &iLibraryThread) {
        // Qt lets an object be moved only from the thread it lives on, so this works just once,
        // from the thread that made it. The comparison above keeps later sticks from trying again.
        iLibraryAdapter->moveToThread(&iLibraryThread);
        iAdditionalFilesWorker->moveToThread(&iLibraryThread);
    }
    // Started after the move; events posted to the two objects before that wait in the thread's
    // queue until its loop runs.
    if (!iLibraryThread.isRunning())
        iLibraryThread.start(QThread::InheritPriority);
}

void LodestarStickEngine::ReleaseModule()
{
    iLibraryAdapter->ReleaseChartfixModule();
}

void LodestarStickEngine::StartRunner()
{
    if (!iShutDown)
        iLibraryAdapter->StartChartfixRunner();
}

void LodestarStickEngine::StopRunner()
{
    iLibraryAdapter->StopChartfixRunner();
}

void LodestarStickEngine::Shutdown()
{
    if (iShutDown)
        return;
    // Set before anything is stopped, so that a second call, such as the destructor's, returns at
    // once.
    iShutDown = true;
    iLibraryAdapter->StopChartfixRunner();
    // Without a running thread no event loop would carry out a deleteLater, so the finaliser is
    // deleted directly.
    if (!iLibraryThread.isRunning()) {
        delete iAdditionalFilesWorker;
        iAdditionalFilesWorker = nullptr;
        return;
    }
    // The finaliser goes with its thread, once the request it handles has written its files: a
    // stick left half-written would fail its own check.
    iAdditionalFilesWorker->deleteLater();
    // From here on the library thread may destroy the object at any moment, so the pointer must
    // not be used again.
    iAdditionalFilesWorker = nullptr;
    iLibraryThread.End(kThreadStopTimeoutMs, "LodestarStickEngine::Shutdown");
}

// This call and the adapter calls below run on the caller's thread even after the adapter has
// moved: moving an object changes where its events are handled, not where a direct call runs.
bool LodestarStickEngine::ParseGeneralJson()
{
    return iLibraryAdapter->ParseGeneralJson();
}

void LodestarStickEngine::GetInstalledProductsRegions()
{
    iLibraryAdapter->GetInstalledProductsRegions();
}

bool LodestarStickEngine::ActiveJobsPresent()
{
    return iLibraryAdapter->ActiveJobsPresent();
}

qint64 LodestarStickEngine::GetFreeMapSpace()
{
    return iLibraryAdapter->GetFreeMapSpace();
}

qint64 LodestarStickEngine::GetUsedMapSpace()
{
    return iLibraryAdapter->GetUsedMapSpace();
}

void LodestarStickEngine::UpdateMap(const NChartfix::TInstalledPackage& aPackage)
{
    iLibraryAdapter->UpdateMap(aPackage);
}

void LodestarStickEngine::DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched)
{
    iLibraryAdapter->DeleteMap(aPackage, aDeleteFetched);
}

void LodestarStickEngine::RestoreMap(const NChartfix::TInstalledPackage& aPackage)
{
    iLibraryAdapter->RestoreMap(aPackage);
}

bool LodestarStickEngine::CancelUpdate(const NChartfix::TInstalledPackage& aPackage)
{
    return iLibraryAdapter->CancelUpdate(aPackage);
}

// From here to ResetPackages the calls go to the package list, which is never moved to the library
// thread.
StickEngine::PackageList LodestarStickEngine::Packages() const
{
    return iMapsManager->GetDownloadedPackagesWithState();
}

bool LodestarStickEngine::IsNavigationType(const PackagePtr& aPackage) const
{
    return iMapsManager->IsNavigationType(aPackage);
}

int LodestarStickEngine::GetAvailableUpdatesCount() const
{
    return iMapsManager->GetAvailableUpdatesCount();
}

bool LodestarStickEngine::IsDeviceNoMapsInstalled() const
{
    return iMapsManager->IsDeviceNoMapsInstalled();
}

bool LodestarStickEngine::IsDeviceUpToDate() const
{
    return iMapsManager->IsDeviceUpToDate();
}

bool LodestarStickEngine::IsDownloading() const
{
    return iMapsManager->IsDownloading();
}

void LodestarStickEngine::SetDownloading(bool aDownloading)
{
    iMapsManager->SetDownloading(aDownloading);
}

void LodestarStickEngine::ResetPackages()
{
    iMapsManager->ResetAvailableUpdatesCount();
}

// Passes the request on unchanged and adds the number of the current stick. After Shutdown nothing
// is emitted, so such a request gets no FileTreeFinalized answer.
void LodestarStickEngine::FinalizeFileTree(NChartfix::TError aError,
                                           NChartfix::TInstalledPackageSelection aSelection,
                                           QString aStickPath, bool aTrimCatalog)
{
    // The stick is named here, on the thread that lets go of it: a request that waits on the
    // library thread while the stick is pulled is dropped there, not written onto the next stick.
    if (!iShutDown)
        emit finalizeNdsFileTree(aError, aSelection, aStickPath, aTrimCatalog,
                                 iLibraryAdapter->CurrentStick());
}
