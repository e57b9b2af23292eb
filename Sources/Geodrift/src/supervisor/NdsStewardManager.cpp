// The supervisor's parts, their wiring, the start, the engine start and the end.
#include "supervisor/NdsStewardManager.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "devices/UsbManager.h"
#include "supervisor/LodestarStickEngine.h"

#include <Lodestar/LodestarMetaTypes.h>
#include <Lodestar/ZelkoKeys.h>
#include <Logger/Logger.h>
#include <Wholechart/Wholechart.h>

#include <QDir>
#include <QTimer>

// Only builds the real parts and hands them to the constructor below, so that these and parts
// passed in from outside get the same wiring and start.
NdsStewardManager::NdsStewardManager(QObject* parent)
    : NdsStewardManager(std::make_unique<LodestarStickEngine>(),
                        // The stored language; empty on a first run, before the preferences are read.
                        NWholechart::CreateManager(ApplicationConfig::instance().fullMapSettings(),
                                                   Preferences::instance().language()),
                        std::make_unique<UsbManager>(), ApplicationConfig::instance(), parent)
{}

// The configuration is kept by reference and must outlive the supervisor. Types are registered and
// signals connected before the full-map thread starts, so nothing the manager reports from there
// can be missed.
NdsStewardManager::NdsStewardManager(std::unique_ptr<StickEngine> aEngine,
                                     std::shared_ptr<NWholechart::IManager> aFullMapManager,
                                     std::unique_ptr<IUsbManager> aUsbManager,
                                     const ApplicationConfig& aConfig, QObject* parent)
    : ScreenSupervisor(parent), iEngine(std::move(aEngine)), iFullMapManager(std::move(aFullMapManager)),
      iStorageTimer(new QTimer(this)), iUsbManager(std::move(aUsbManager)), iConfig(aConfig)
{
    registerMetaTypes();
    iStorageTimer->setObjectName(QStringLiteral("stickStorageTimer"));
    iStorageTimer->setInterval(1000);
    connectParts();
    // Single shot, because the held ends have deadlines of their own and the wait for the next one
    // can differ.
    iRemovalGrace.setSingleShot(true);
    connect(&iRemovalGrace, &QTimer::timeout, this, &NdsStewardManager::runDueHeldEnds);
    // Qt's default connections choose between direct and queued at each emit, so those made in
    // connectParts before this move still arrive queued on the GUI thread.
    iFullMapManager->moveToThread(&iFullMapThread);
    iFullMapThread.start(QThread::InheritPriority);
}

// The sources of new work stop first: without USB discovery no further stick check is started
// while the rest goes down. Both threads are waited for in this body, before any member they may
// use is destroyed.
NdsStewardManager::~NdsStewardManager()
{
    log("~NdsStewardManager", QStringLiteral("Enter."), Logger::ELogDetail);
    iUsbManager->Stop();
    iFullMapManager->OnStop();
    // Stopped ahead of the wait for the full-map thread, so that the engine's runner does not go
    // on during it.
    iEngine->StopRunner();
    // Behind the stop request, so that the manager has dropped its work when its thread ends.
    iFullMapThread.End(iThreadStopTimeout, "NdsStewardManager::~NdsStewardManager", iFullMapManager.get());
    // Waits for the library thread too, including a finalisation that is writing its files.
    iEngine->Shutdown();
}

// Must run before connectParts. The names are spelled as in the signal signatures, because Qt may
// look up the type of a queued argument by that name; an alias such as uint64_t therefore gets an
// entry of its own.
void NdsStewardManager::registerMetaTypes()
{
    // "QSharedPointer<InstalledPackageWithState>", "NChartfix::TError",
    // "NChartfix::TInstalledPackageSelection".
    LodestarMetaTypes::Register();
    // The engine's progress is an integer percentage.
    qRegisterMetaType<int>("NChartfix::TProgressPercentage");
    qRegisterMetaType<NWholechart::IManager::Result>("NWholechart::IManager::Result");
    qRegisterMetaType<IUsbManager::CheckResult>("IUsbManager::CheckResult");
    qRegisterMetaType<uint64_t>("uint64_t");
}

// To be called once only: these connections are not marked unique, so a second call would make
// each slot run twice per signal.
void NdsStewardManager::connectParts()
{
    StickEngine* engine = iEngine.get();
    connect(engine, &StickEngine::UpdateActionsCheckSums, this, &NdsStewardManager::onUpdateActionsCheckSums);
    connect(engine, &StickEngine::DownloadStatusChanged, this, &NdsStewardManager::onDownloadStatusChanged);
    connect(engine, &StickEngine::UpdateProgress, this, &NdsStewardManager::onUpdateProgress);
    connect(engine, &StickEngine::UpdateMainWindowUI, this, &NdsStewardManager::onUpdateMainWindowUI);
    connect(engine, &StickEngine::CatalogUpdated, this, &NdsStewardManager::onNdsCatalogUpdated);
    connect(engine, &StickEngine::UpdateInstalledPackagesInProgress, this,
            &NdsStewardManager::OnUpdateInstalledPackagesInProgress);
    // The answer goes to the slot that matches it with the oldest open request, not straight to
    // onNdsFileTreeFinalized.
    connect(engine, &StickEngine::FileTreeFinalized, this, &NdsStewardManager::onFileTreeFinalizedByEngine);

    using NWholechart::IManager;
    IManager* fullMap = iFullMapManager.get();
    connect(fullMap, &IManager::SendReportMapSpace, this, &NdsStewardManager::OnSendReportMapSpace);
    connect(fullMap, &IManager::SendCleanPendingChartfixes, this,
            &NdsStewardManager::OnCleanPendingChartfixes);
    connect(fullMap, &IManager::DownloadComplete, this, &NdsStewardManager::onFullMapDownloadComplete);
    connect(fullMap, &IManager::CheckComplete, this, &NdsStewardManager::onFullMapCheckComplete);
    connect(fullMap, &IManager::DownloadCanceled, this, &NdsStewardManager::OnWholechartCanceled);
    connect(fullMap, &IManager::UpdateInstallationPackagePrefixComplete, this,
            &NdsStewardManager::OnUpdateInstallationPackagePrefixComplete);
    connect(fullMap, &IManager::OnUpdateCheckComplete, this, &NdsStewardManager::OnUpdateCheckComplete);

    // First leg of a finalisation: the engine adds its stick number and queues the request to the
    // library thread, and the answer returns through FileTreeFinalized, connected above.
    connect(this, &NdsStewardManager::finalizeNdsFileTree, engine, &StickEngine::FinalizeFileTree);
    connect(this, &NdsStewardManager::SendReportPendingMapSpace, fullMap, &IManager::OnSendReportMapSpace);
    // Explicitly queued, so the emitter never carries out the manager's locale change itself,
    // whichever threads the two are on.
    connect(this, &StewardManager::localeChanged, fullMap, &IManager::OnLocaleChanged, Qt::QueuedConnection);

    IUsbManager* usb = iUsbManager.get();
    connect(usb, &IUsbManager::NoUsbPresent, this, &NdsStewardManager::OnNoUsbPresent);
    connect(usb, &IUsbManager::TargetUsbRemoved, this, &NdsStewardManager::OnTargetUsbRemoved);
    connect(usb, &IUsbManager::UsbCheckStarted, this, &NdsStewardManager::OnUsbCheckStarted);
    connect(usb, &IUsbManager::UsbCheckComplete, this, &NdsStewardManager::OnUsbCheckComplete);

    connect(&iStorageReader, &StickStorageReader::Storage, this, &NdsStewardManager::onStickStorageRead);
    // The supervisor listens to its own signal: each change of download status starts or stops the
    // regular reading of the stick's volume.
    connect(this, &ScreenSupervisor::sendDownloadStatusChanged, this, &NdsStewardManager::followStickStorage);
    connect(iStorageTimer, &QTimer::timeout, this, &NdsStewardManager::followStickStorage);
}

void NdsStewardManager::Start()
{
    log("Start", QStringLiteral("Enter."), Logger::ELogDetail);
    iUsbManager->OnStartUsbDiscovery();
    iUpdateUrl = iConfig.updateFetchUrl();
    if (iConfig.updateAccessKey())
        iUpdateAccessKey = *iConfig.updateAccessKey();
    // Catches a key that is missing from the configuration as well as one that is stored empty.
    // The log entry tells of the lack without showing any key.
    if (iUpdateAccessKey.isEmpty()) {
        log("Start", QStringLiteral("could not get update access key value from config file."),
            Logger::ELogImportant);
        iUpdateAccessKey = QString::fromLatin1(ZelkoKeys::getDefrobnicatedMasheryKey().c_str());
    }
}

// The parts are joined as they stand, so the configured URL must not bring a query of its own and
// the key must already be fit for a URL.
QString NdsStewardManager::updateSourceUri() const
{
    return iUpdateUrl + QStringLiteral("?key=") + iUpdateAccessKey;
}

void NdsStewardManager::initializeChartfixLibrary(const QString& aStickPath)
{
    log("initializeChartfixLibrary", QStringLiteral("Enter."), Logger::ELogDetail);
    const QString certificates = iConfig.resourcesFolder() + QDir::separator() + QStringLiteral("cacert.pem");
    // Counted up before the new module exists, so that open finalisation requests can be told from
    // new ones. A request made under engine 3 still carries 3 when the next stick makes this 4,
    // which shows that it belonged to the replaced engine.
    ++iEngineGeneration;
    iEngine->CreateModule(aStickPath, updateSourceUri(), certificates, iConfig.preferredUpdateType());
    // Needs the module made in the line above. A later stick takes the same path, with a new
    // module on the same engine object.
    iEngine->StartRunner();
}

// Covers the engine's downloads only; a full-map download has its own flag, and
// isStickBeingWritten looks at both.
bool NdsStewardManager::IsDownloading() const
{
    return iEngine->IsDownloading();
}

bool NdsStewardManager::IsFullMapDownloading() const
{
    return iFullMapDownloading;
}

// The flag is set before the signal, because followStickStorage reads it during the emit. The
// signal goes out even when the value stays the same.
void NdsStewardManager::SetFullMapDownloading(bool downloading)
{
    iFullMapDownloading = downloading;
    emit sendDownloadStatusChanged();
}

ScreenSupervisor::PackageList NdsStewardManager::GetDownloadedPackagesWithState() const
{
    return iEngine->Packages();
}

bool NdsStewardManager::IsNavigationType(const PackagePtr& aPackage) const
{
    return iEngine->IsNavigationType(aPackage);
}

ScreenSupervisor::PackageList NdsStewardManager::NavigationPackages(const PackageList& aPackages) const
{
    return SelectNavigationPackages(aPackages);
}

// Returns the figures last accepted by onStickStorageRead and does not touch the volume itself.
StickStorage NdsStewardManager::GetUsbStorageInfo() const
{
    return iUsbStorageInfo;
}

// Only asks for a reading; the figures come later through onStickStorageRead. Without a stick in
// use nothing is asked.
void NdsStewardManager::RefreshUsbStorageInfo()
{
    if (!iStickPath.isEmpty())
        iStorageReader.Read(iStickPath);
}

// The reading ran off the GUI thread, so the stick may have changed meanwhile: figures for E:/ are
// dropped once F:/ is in use. The test for an empty path stands apart because an empty result
// would otherwise equal an empty iStickPath.
void NdsStewardManager::onStickStorageRead(StickStorage aStorage)
{
    // Figures of a stick that has gone since are dropped.
    if (iStickPath.isEmpty() || aStorage.stickPath != iStickPath)
        return;
    iUsbStorageInfo = aStorage;
    emit sendUsbStorageInfoChanged();
}

bool NdsStewardManager::isStickBeingWritten() const
{
    return !iStickPath.isEmpty() && (iEngine->IsDownloading() || iFullMapDownloading);
}

// Runs on every status change and on every timer tick, so the timer ends itself at the first tick
// after writing has stopped. The first reading is asked for at once, the next ones follow every
// 1000 ms.
void NdsStewardManager::followStickStorage()
{
    if (!isStickBeingWritten()) {
        iStorageTimer->stop();
        return;
    }
    RefreshUsbStorageInfo();
    // Starting a running timer begins its interval anew, so frequent status changes would keep
    // pushing the next tick back.
    if (!iStorageTimer->isActive())
        iStorageTimer->start();
}

// The two checks finish independently and in either order, so neither flag alone means that the
// stick is ready.
bool NdsStewardManager::IsDeviceCheckComplete() const
{
    return iCatalogCheckComplete && iFullMapCheckComplete;
}

// The caller shares ownership: a kept pointer holds the object alive after the supervisor is gone,
// but its thread has ended by then.
std::shared_ptr<NWholechart::IManager> NdsStewardManager::GetFullMapManager() const
{
    return iFullMapManager;
}

bool NdsStewardManager::IsNewFullMapDownload() const
{
    return iNewFullMapDownload;
}

// Unlike SetFullMapDownloading this emits nothing, so whoever needs the value has to ask for it.
void NdsStewardManager::SetNewFullMapDownload(bool aNew)
{
    iNewFullMapDownload = aNew;
}

// Before any state has been derived this is CheckingForChartfixes, the member's initial value.
ApplicationState NdsStewardManager::GetLastDerivedState() const
{
    return iLastDerivedState;
}
