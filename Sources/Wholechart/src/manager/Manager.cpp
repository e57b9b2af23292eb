/*
 * Runs the check of a stick and one map download at a time, turning requests from other threads
 * into queued calls on the manager's own thread. The stick root has to be set first: without it a
 * check finds no metadata file and a download is refused. A check reads the installed map's
 * identity, asks the service for packages, fills the map table and waits for the application's map
 * space, which the space test of a later download uses. A download clears the full-map folder,
 * runs a downloader in a second thread and writes the marker file last.
 */
#include "manager/Manager.h"

#include "download/ThreadEnd.h"
#include "files/Folders.h"
#include "model/ProductNames.h"
#include "service/MetadataDownloader.h"
#include "xml/CptMetadata.h"
#include "xml/XmlParser.h"
#include <Platform/SafeName.h>

#include <Logger/Logger.h>

#include <QDir>
#include <QMetaObject>

#include <exception>

namespace NWholechart {
namespace {

constexpr int kThreadStopMs = 5000;
constexpr const char* kMetadataTag = "NWholechart::Manager::OnMetadataDownloaded";
// Beside a downloaded map its package's metadata, "<database>.meta.xml": the mark of a whole map.
constexpr const char* kMarkerSuffix = ".meta.xml";

void LogImportant(const QString& tag, const QString& text)
{
    Logger::LogAllowed(tag, text, true, Logger::ELogImportant, 0);
}

// A text for the manager's thread that shares nothing with the caller's (Qt's sharing of texts
// between threads is sound, but a race detector cannot see the library's own atomics).
QString Own(const QString& text)
{
    // The constructor from pointer and length copies the characters, where a plain QString copy
    // would share the buffer.
    return QString(text.constData(), text.size());
}

void LogMaps(const MapInfoMap& maps)
{
    Logger::LogInformation(kMetadataTag, QString("Got: %1 available maps").arg(maps.size()));
    for (const QString& id : maps.keys())
        Logger::LogInformation(kMetadataTag, QString("Map id: %1").arg(id));
}

} // namespace

Manager::Manager(const Settings& settings, const QString& locale, const ManagerOptions& options)
    : iSettings(settings), iOptions(options), iLocale(locale), iMetadata(new MetadataDownloader(this)),
      iDownloadThread(std::make_unique<QThread>())
{
    // Result travels as a signal argument, and Qt can queue it to another thread only once the
    // type is registered.
    qRegisterMetaType<NWholechart::IManager::Result>("NWholechart::IManager::Result");
    iMetadata->SetRequestTimeout(options.serviceTimeoutSeconds);
    iMetadata->SetLocale(locale);
    connect(iMetadata, &MetadataDownloader::MetadataDownloaded, this, &Manager::OnMetadataDownloaded);
    connect(iMetadata, &MetadataDownloader::UpdateLocaleComplete, this, &Manager::OnUpdateLocaleFinished);
    connect(iMetadata, &MetadataDownloader::MetadataFailed, this, &Manager::OnMetadataFailed);
    connect(iMetadata, &MetadataDownloader::OnUpdateCheckFinished, this, &Manager::OnUpdateCheckDone);
}

Manager::~Manager()
{
    if (iDownloader) {
        MapDownloader* downloader = iDownloader;
        iDownloader = nullptr;
        // The downloader is deleted in its own thread, and the blocking call waits until that is
        // done. With the thread not running, nothing would serve the call and the wait would never
        // end, so then it is deleted here.
        if (iDownloadThread->isRunning())
            QMetaObject::invokeMethod(
                downloader, [downloader] { delete downloader; }, Qt::BlockingQueuedConnection);
        else
            delete downloader;
    }
    // A downloader deleted after its end (deleteLater) may still be ending its network access.
    EndThread(std::move(iDownloadThread), kThreadStopMs, Tag("~Manager"));
}

QString Manager::Tag(const char* operation) const
{
    // The class name includes the namespace, so Tag("OnStopInternal") gives
    // "NWholechart::Manager::OnStopInternal", the same form as kMetadataTag.
    return QString("%1::%2").arg(metaObject()->className(), operation);
}

// --- getters (any thread) --------------------------------------------------------------------

MapInfoMap Manager::GetMaps() const
{
    // A copy of its own: the caller's thread never shares the table's nodes with ours.
    std::lock_guard<std::recursive_mutex> lock(iLock);
    MapInfoMap copy = iMaps;
    // The assignment above still shares the data; detach copies the nodes, and has to do so while
    // the lock is held.
    copy.detach();
    return copy;
}

QString Manager::GetRegion() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iRegion;
}

QString Manager::GetReleaseCycle() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iReleaseCycle;
}

int Manager::GetProductIndex() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iProductIndex;
}

bool Manager::IsFullMapOnly() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iProductIndex == 1 && (iRegion == "THA" || iRegion == "TWN");
}

QString Manager::GetLatestApplicationVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iLatestVersion;
}

bool Manager::IsApplicationUpdateMandatory() const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    return iUpdateMandatory;
}

MapInfo Manager::Entry(const QString& mapId) const
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    const auto it = iMaps.constFind(mapId);
    // An absent map comes back in the state MapInvalid, so callers ask Valid() and need no second
    // lookup.
    return it == iMaps.cend() ? MapInfo(MapInfo::MapInvalid, 0) : it.value();
}

void Manager::SetState(const QString& mapId, MapInfo::State state)
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    iMaps[mapId].state = state;
}

void Manager::UpdateState(const QString& mapId, MapInfo::State state)
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    const auto it = iMaps.find(mapId);
    if (it != iMaps.end())
        it->state = state;
}

// --- requests: posted to the manager's thread --------------------------------------------------

void Manager::OnStartCheck()
{
    // Qt looks the slot up by its name at run time. Renaming an "...Internal" slot or changing its
    // parameter types still compiles here, but the call then fails, so both places must change
    // together.
    QMetaObject::invokeMethod(this, "OnStartCheckInternal", Qt::QueuedConnection);
}

void Manager::OnUpdateCheck(const QString& identifier, const QString& currentVersion)
{
    QMetaObject::invokeMethod(this, "OnUpdateCheckInternal", Qt::QueuedConnection,
                              Q_ARG(QString, Own(identifier)), Q_ARG(QString, Own(currentVersion)));
}

void Manager::OnStartDownload(const QString& mapId)
{
    QMetaObject::invokeMethod(this, "OnStartDownloadInternal", Qt::QueuedConnection,
                              Q_ARG(QString, Own(mapId)));
}

void Manager::OnAbortDownload(const QString& mapId)
{
    QMetaObject::invokeMethod(this, "OnAbortDownloadInternal", Qt::QueuedConnection,
                              Q_ARG(QString, Own(mapId)));
}

void Manager::OnPauseDownload(const QString& mapId)
{
    QMetaObject::invokeMethod(this, "OnPauseDownloadInternal", Qt::QueuedConnection,
                              Q_ARG(QString, Own(mapId)));
}

void Manager::OnSendReportMapSpace(qint64 mapSpace)
{
    QMetaObject::invokeMethod(this, "OnSendReportMapSpaceInternal", Qt::QueuedConnection,
                              Q_ARG(qint64, mapSpace));
}

void Manager::OnStop()
{
    QMetaObject::invokeMethod(this, "OnStopInternal", Qt::QueuedConnection);
}

void Manager::OnUpdateInstallationPackagePrefix(const QString& stickRoot)
{
    QMetaObject::invokeMethod(this, "OnUpdateInstallationPackagePrefixInternal", Qt::QueuedConnection,
                              Q_ARG(QString, Own(stickRoot)));
}

void Manager::OnLocaleChanged(const QString& locale)
{
    // The service client belongs to the manager's thread; a call from elsewhere goes there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "OnLocaleChanged", Qt::QueuedConnection, Q_ARG(QString, Own(locale)));
        return;
    }
    // Written in the manager's thread only, so it needs no lock. It is kept because each check
    // hands it to the service client again.
    iLocale = locale;
    iMetadata->UpdateLocale(locale);
}

// --- the stick and the check -----------------------------------------------------------------

void Manager::OnUpdateInstallationPackagePrefixInternal(const QString& stickRoot)
{
    if (stickRoot != iStickRoot)
        iFullMapTarget.clear(); // deletes only ever reach the current stick's folder
    iStickRoot = stickRoot;
    const QString first = FirstMetadataFile();
    // The part of the file name before the first "_" decides the index. Without a metadata file
    // the index keeps its earlier value.
    if (!first.isEmpty()) {
        std::lock_guard<std::recursive_mutex> lock(iLock);
        iProductIndex = first.split('_').first() == ProductNames::kFirstGeneration ? 0 : 1;
    }
    LogImportant(Tag("OnUpdateInstallationPackagePrefixInternal"),
                 QString("Installation Package Prefix:%1").arg(ProductNames::Of(GetProductIndex())));
    emit UpdateInstallationPackagePrefixComplete();
}

// The name of the first "*.xml" file of the stick's metadata folder (by name, ignoring case).
QString Manager::FirstMetadataFile() const
{
    if (iStickRoot.isEmpty())
        return {};
    const QStringList names = QDir(iStickRoot + QDir::separator() + iSettings.metaDataFolder)
                                  .entryList({"*.xml"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : names.first();
}

void Manager::PublishInstalled()
{
    std::lock_guard<std::recursive_mutex> lock(iLock);
    iRegion = iInstalled.region;
    iReleaseCycle = iInstalled.version;
}

void Manager::OnStartCheckInternal()
{
    iCheck = Check::Running;
    iInstalled.ResetRequired();
    iInstalled.productName = ProductNames::Of(GetProductIndex());
    const QString first = FirstMetadataFile();
    if (!first.isEmpty()) {
        const QString path =
            QDir(iStickRoot + QDir::separator() + iSettings.metaDataFolder).absoluteFilePath(first);
        if (const auto metadata = xml::XmlParser<xml::CptMetadata>().Parse(path.toStdString()))
            iInstalled.Assign(*metadata);
    }
    // Published before the test for completeness, so the getters show what was read from this
    // stick even when the check ends right here with an error.
    PublishInstalled();
    if (!iInstalled.IsComplete()) {
        EndCheck(ResultMetadataError);
        return;
    }

    iMetadata->SetLocale(iLocale);
    iMetadata->SetProductName(iInstalled.productName);
    // Region THA is served by the first gateway in spite of its index: index 1 with "TWN" takes
    // the qb61 address and key, index 1 with "THA" the qb60 ones. Address and key must be chosen
    // by the same test.
    const bool secondGeneration = GetProductIndex() == 1 && iInstalled.region != "THA";
    iMetadata->Start(secondGeneration ? iSettings.qb61GatewayUrl : iSettings.qb60GatewayUrl,
                     secondGeneration ? iSettings.qb61ApiKey : iSettings.qb60ApiKey, iInstalled);
}

void Manager::EndCheck(Result result)
{
    // Idle before the signal goes out, so a slot that runs directly meets a finished check, and
    // answers of the client that arrive later are dropped.
    iCheck = Check::Idle;
    emit CheckComplete(result);
}

void Manager::OnMetadataDownloaded()
{
    if (iCheck != Check::Running || iStickRoot.isEmpty())
        return; // a name refresh, or a check that has been given up
    const MapInfoMap packages = iMetadata->GetMaps();
    // No packages is a success, not an error: the check ends without asking for the map space, and
    // the table stays as it was.
    if (packages.isEmpty()) {
        EndCheck(ResultSuccess);
        return;
    }
    LogMaps(packages);
    {
        std::lock_guard<std::recursive_mutex> lock(iLock);
        // The whole table is replaced, and the states set so far go with it. A download under way
        // puts its own state back with its next progress signal.
        iMaps = packages;
    }
    // The check is not over yet: OnSendReportMapSpaceInternal ends it when the answer comes. Until
    // then OnMetadataFailed ignores failures of the client, since the state is no longer Running.
    iCheck = Check::AwaitingMapSpace;
    emit SendReportMapSpace();
}

void Manager::OnUpdateLocaleFinished()
{
    const MapInfoMap packages = iMetadata->GetMaps();
    // An empty answer says nothing about the maps we hold: a check reports its own end (once),
    // and names that could not be had leave the table, a download and a map on the stick alone.
    if (packages.isEmpty())
        return;
    LogMaps(packages);
    QStringList aborted;
    {
        std::lock_guard<std::recursive_mutex> lock(iLock);
        // Names only of maps the table holds: the stick may be gone (OnStop) while the service
        // client still knows its packages, and a running check replaces the table anyway.
        for (auto it = packages.cbegin(); it != packages.cend(); ++it) {
            const auto entry = iMaps.find(it.key());
            if (entry != iMaps.end())
                entry->name = it.value().name;
        }
        for (auto it = iMaps.begin(); it != iMaps.end();) {
            if (packages.contains(it.key())) {
                ++it;
                continue;
            }
            if (it->state == MapInfo::MapDownloading || it->state == MapInfo::MapDownloaded)
                aborted << it.key();
            it = iMaps.erase(it);
        }
    }
    // OnAbortDownload only posts the request, so the aborts run after this handler has returned,
    // with the lock released and the table no longer being walked.
    for (const QString& id : aborted)
        OnAbortDownload(id);
}

void Manager::OnMetadataFailed(quint32 httpCode)
{
    if (iCheck != Check::Running)
        return;
    // Code 0 means that no HTTP answer came and is reported as a connection error; an answer such
    // as 404 is a metadata error.
    EndCheck(httpCode != 0 ? ResultMetadataError : ResultConnectionError);
}

void Manager::OnSendReportMapSpaceInternal(qint64 mapSpace)
{
    // Kept even when no check waits for it, because MeasureStick passes the latest value to the
    // space test of the next download.
    iPendingMapSpace = mapSpace;
    if (iCheck == Check::AwaitingMapSpace)
        EndCheck(ResultSuccess);
}

void Manager::OnUpdateCheckInternal(const QString& identifier, const QString& currentVersion)
{
    const bool secondGeneration = GetProductIndex() == 1;
    iMetadata->CheckApplicationUpdate(secondGeneration ? iSettings.qb61GatewayUrl : iSettings.qb60GatewayUrl,
                                      secondGeneration ? iSettings.qb61ApiKey : iSettings.qb60ApiKey,
                                      identifier, currentVersion);
}

void Manager::OnUpdateCheckDone()
{
    {
        std::lock_guard<std::recursive_mutex> lock(iLock);
        iLatestVersion = iMetadata->GetLatestApplicationVersion();
        iUpdateMandatory = iMetadata->IsApplicationUpdateMandatory();
    }
    // Sent after the lock is released, so a slot in another thread can call the getters at once
    // and finds both new values.
    emit OnUpdateCheckComplete();
}

void Manager::OnStopInternal()
{
    // With the root empty and the check idle, a service answer that is already on its way is
    // dropped in OnMetadataDownloaded.
    iStickRoot.clear();
    iFullMapTarget.clear();
    iCheck = Check::Idle;
    iMetadata->Cancel();
    if (iDownloader) {
        // Ended at once, in its thread: its extractor is closed before anything else touches the
        // stick's full-map folder again. No signal of it reaches the application.
        MapDownloader* downloader = iDownloader;
        // Forgotten before it is deleted: signals already queued carry the old download number and
        // are dropped when they arrive.
        ForgetDownloader();
        // The wait is served because a downloader becomes current only in StartDownload, which
        // also starts the thread, and the thread is ended only in the destructor.
        QMetaObject::invokeMethod(
            downloader, [downloader] { delete downloader; }, Qt::BlockingQueuedConnection);
    }
    std::lock_guard<std::recursive_mutex> lock(iLock);
    iMaps.clear();
}

// --- downloads -------------------------------------------------------------------------------

// The full-map folder of the current stick; empty without a stick or with an unsafe setting.
QString Manager::FullMapFolder() const
{
    const auto relative = Platform::NormalName(iSettings.fullMapFolder.toStdString());
    if (iStickRoot.isEmpty() || !relative)
        return {};
    // An empty relative name would make the folder the stick's root, and RemoveFullMapFolder would
    // then empty the whole stick. It therefore counts as no folder.
    return relative->empty() ? QString() : iStickRoot + QDir::separator() + QString::fromStdString(*relative);
}

// Removes the folder of the current stick's download, and nothing else.
bool Manager::RemoveFullMapFolder()
{
    const QString folder = FullMapFolder();
    // iFullMapTarget is set when a download is requested and cleared when the stick changes, so a
    // folder that no download on this stick has claimed is left alone.
    if (folder.isEmpty() || iFullMapTarget != folder) {
        LogImportant(Tag("RemoveFullMapFolder"), "no full map folder of the current stick to remove");
        return false;
    }
    try {
        // The markers go first and for good: a kill or a pulled stick never leaves one beside a
        // half-removed map (FAT lists a map's folder before the marker written after it).
        files::Folders::RemoveFilesEndingIn(folder.toStdString(), kMarkerSuffix);
        files::Folders::Remove(folder.toStdString());
    } catch (const std::exception& error) {
        LogImportant(Tag("RemoveFullMapFolder"), QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

SpaceCheck::Stick Manager::MeasureStick() const
{
    SpaceCheck::Stick stick;
    stick.volume = iOptions.volumeSpace(iStickRoot);
    // Size gives 0 for a folder that does not exist, so a stick without a metadata or full-map
    // folder needs no case of its own.
    stick.metadataFolderSize =
        files::Folders::Size((iStickRoot + QDir::separator() + iSettings.metaDataFolder).toStdString());
    stick.fullMapFolderSize = files::Folders::Size(FullMapFolder().toStdString());
    stick.pendingMapSpace = iPendingMapSpace;
    return stick;
}

void Manager::OnStartDownloadInternal(const QString& mapId)
{
    const MapInfo entry = Entry(mapId);
    // With a downloader in place no second one is created: the request starts the present one
    // again, as after a pause, and the state returns to MapDownloading with its next progress
    // signal.
    if (iDownloader) {
        if (entry.Valid())
            iDownloader->Start();
        else
            SetState(mapId, MapInfo::MapInterrupted);
        return;
    }
    const Result refused = StartDownload(mapId, entry);
    // Only a refusal is announced here; a download that did start reports its end through
    // OnDownloadComplete.
    if (refused != ResultSuccess)
        emit DownloadComplete(mapId, refused);
}

// Starts the download of a map of the table; anything but ResultSuccess is why it did not start.
IManager::Result Manager::StartDownload(const QString& mapId, const MapInfo& entry)
{
    const QString tag = Tag("OnStartFullMapDownloadInternal");
    const QString target = FullMapFolder();
    if (!entry.Valid() || target.isEmpty()) {
        LogImportant(tag, QString("map %1 cannot be downloaded: unknown map or no stick").arg(mapId));
        return ResultFailed;
    }
    // Has to be set before RemoveFullMapFolder is called below, which refuses to remove a folder
    // that differs from it.
    iFullMapTarget = target;
    // The service's database name becomes a folder and a file name on the stick.
    const QString databaseName = iMetadata->GetDatabaseName(mapId);
    if (!Platform::IsComponent(databaseName.toStdString())) {
        LogImportant(tag, QString("map %1 has no usable database name: \"%2\"").arg(mapId, databaseName));
        SetState(mapId, MapInfo::MapAvailable);
        return ResultFailed;
    }
    // Tested before the folder is removed, so a map that does not fit leaves the earlier one on
    // the stick. Each refusal puts the state back to MapAvailable, so that the map can be chosen
    // again.
    switch (SpaceCheck::Test(MeasureStick(), entry.sizeInBytes)) {
    case SpaceCheck::Fits:
        break;
    case SpaceCheck::TotalTooSmall:
        SetState(mapId, MapInfo::MapAvailable);
        return ResultInsufficientTotalSpace;
    case SpaceCheck::FreeTooSmall:
        SetState(mapId, MapInfo::MapAvailable);
        return ResultInsufficientFreeSpace;
    case SpaceCheck::Unknown:
        LogImportant(tag, "the stick's space could not be read");
        SetState(mapId, MapInfo::MapAvailable);
        return ResultFailed;
    }
    // The download must begin with an empty place. If old files or an old marker stayed, they
    // could pass for parts of the new map.
    if (!RemoveFullMapFolder()) {
        LogImportant(tag, "full map folder could not be removed");
        SetState(mapId, MapInfo::MapAvailable);
        return ResultFailed;
    }

    MapDownloader* downloader = nullptr;
    try {
        downloader =
            MapDownloader::Create(mapId, entry.url, target + QDir::separator() + databaseName, entry.checksum,
                                  entry.sizeInBytes, iOptions.download, iDownloadThread.get());
    } catch (const std::exception& error) {
        LogImportant(tag,
                     QString("map %1 cannot be unpacked: %2").arg(mapId, QString::fromUtf8(error.what())));
        // Create may have left something in the folder before it threw, so the folder is cleared
        // again.
        RemoveFullMapFolder();
        SetState(mapId, MapInfo::MapAvailable);
        return ResultFailed;
    }
    iDownloader = downloader;
    iDownloadDatabaseName = databaseName;
    iDownloadMetadata = iMetadata->RawMetadata(mapId);
    iCleanRequested = false;
    // Must move on before ConnectDownloader, which captures the number for this download's
    // signals.
    ++iDownloadNumber;
    ConnectDownloader(downloader);
    iDownloadThread->start(QThread::InheritPriority);
    downloader->Start();
    // Setting the state after Start is no race: the downloader lives in another thread, so its
    // signals are queued and handled only after this method has returned.
    SetState(mapId, MapInfo::MapDownloading);
    return ResultSuccess;
}

// The downloader's signals reach the handlers only while it is the current download.
void Manager::ConnectDownloader(MapDownloader* downloader)
{
    // Captured by value. The first download has number 1, forgetting it moves the counter to 2 and
    // the next download gets 3, so a late signal with number 1 matches nothing.
    const quint64 number = iDownloadNumber;
    connect(downloader, &MapDownloader::MapDownloadProgress, this,
            [this, number](const QString& mapId, qint64 received, qint64 total) {
                if (number == iDownloadNumber && iDownloader)
                    OnDownloadProgress(mapId, received, total);
            });
    connect(downloader, &MapDownloader::MapDownloadComplete, this,
            [this, number](const QString& mapId, MapDownloader::Result result) {
                if (number == iDownloadNumber && iDownloader)
                    OnDownloadComplete(mapId, result);
            });
    connect(downloader, &MapDownloader::MapDownloadPaused, this, [this, number](const QString& mapId) {
        if (number == iDownloadNumber && iDownloader)
            OnDownloadPaused(mapId);
    });
}

void Manager::ForgetDownloader()
{
    iDownloader = nullptr;
    ++iDownloadNumber;
    iDownloadDatabaseName.clear();
    iDownloadMetadata.reset();
}

void Manager::OnPauseDownloadInternal(const QString& mapId)
{
    if (!iDownloader || iDownloader->MapId() != mapId || !Entry(mapId).Valid())
        return;
    iDownloader->Pause();
    // Set at once, without waiting for the downloader. OnDownloadPaused recognises a requested
    // pause by this state.
    SetState(mapId, MapInfo::MapPaused);
}

void Manager::OnAbortDownloadInternal(const QString& mapId)
{
    if (iDownloader) {
        // Another map's download goes on; the end of this one arrives as DownloadComplete.
        if (iDownloader->MapId() == mapId)
            iDownloader->Abort();
        return;
    }
    // With no downloader this discards the map fetched earlier for this stick. The result is not
    // looked at: the map becomes available and the cancellation is announced even when there was
    // nothing to remove.
    RemoveFullMapFolder();
    iFullMapTarget.clear();
    SetState(mapId, MapInfo::MapAvailable);
    emit DownloadCanceled();
}

void Manager::OnDownloadProgress(const QString& mapId, qint64 received, qint64 total)
{
    // The service has answered with the archive: now the application may drop its pending updates.
    if (!iCleanRequested) {
        iCleanRequested = true;
        emit SendCleanPendingChartfixes();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(iLock);
        // Adds the entry again if a new table lacks it. State and progress change under one lock,
        // so GetMaps never copies one without the other.
        MapInfo& entry = iMaps[mapId];
        entry.state = MapInfo::MapDownloading;
        entry.progress = received;
    }
    emit DownloadProgress(mapId, received, total);
}

void Manager::OnDownloadPaused(const QString& mapId)
{
    const MapInfo entry = Entry(mapId);
    // MapPaused means that OnPauseDownloadInternal asked for the pause, so nothing is announced. A
    // pause that nobody asked for becomes MapInterrupted and is passed on to the application.
    if (!entry.Valid() || entry.state == MapInfo::MapPaused)
        return;
    SetState(mapId, MapInfo::MapInterrupted);
    emit DownloadPaused(mapId);
}

void Manager::OnDownloadComplete(const QString& mapId, MapDownloader::Result downloadResult)
{
    Result result = ResultFailed;
    switch (downloadResult) {
    case MapDownloader::MapDownloadSuccess:
        result = ResultSuccess;
        break;
    case MapDownloader::MapDownloadChecksumMismatch:
        result = ResultChecksumMismatch;
        break;
    // A failed extraction is reported to the application as too little free space.
    case MapDownloader::MapDownloadExtractionFailed:
        result = ResultInsufficientFreeSpace;
        break;
    default:
        result = ResultFailed;
        break;
    }

    MapInfo::State state = MapInfo::MapInterrupted;
    if (result == ResultSuccess) {
        // The marker lies beside the map's folder: target "/s/full" and database name "db" give
        // "/s/full/db.meta.xml". It is written only now, after the downloader's success, because
        // it declares the map whole.
        const QString path = iFullMapTarget + QDir::separator() + iDownloadDatabaseName + kMarkerSuffix;
        // If the stick was changed meanwhile, iFullMapTarget is empty: no marker is written,
        // RemoveFullMapFolder touches nothing and the download ends as a metadata error.
        if (!iFullMapTarget.isEmpty() && MetadataDownloader::SaveMetadata(mapId, iDownloadMetadata, path)) {
            state = MapInfo::MapDownloaded;
        } else {
            RemoveFullMapFolder();
            result = ResultMetadataError;
        }
    } else {
        // A checksum mismatch leaves the map interrupted, the other failures make it available
        // again. The files are removed in both cases.
        state = result == ResultFailed || result == ResultInsufficientFreeSpace ? MapInfo::MapAvailable
                                                                                : MapInfo::MapInterrupted;
        RemoveFullMapFolder();
    }
    // A download may succeed without any progress signal having been handled, so the request is
    // made up for here; the flag keeps it to one per download.
    if (result == ResultSuccess && !iCleanRequested) {
        iCleanRequested = true;
        emit SendCleanPendingChartfixes();
    }
    // UpdateState and not SetState: a map that has left the table during the download must not
    // come back through its end.
    UpdateState(mapId, state);
    // The downloader belongs to the other thread, so it is deleted there by its event loop. This
    // needs the pointer and therefore comes before ForgetDownloader, which clears it.
    iDownloader->deleteLater();
    ForgetDownloader();
    emit DownloadComplete(mapId, result);
}

} // namespace NWholechart
