/*
 * Turns the chunks of a network query into an unpacked map folder and a single final result.
 * Chunks are gathered into pieces of kPieceBytes; each goes to the tar extractor first and then to
 * the hasher, whose used buffers come back to be filled again. An unpacking failure is remembered
 * and stops the query, but the result is told only when the query reports its end. That step also
 * releases the extractor and the hasher, so iFinished keeps later chunks away from them.
 */
#include "download/MapDownloader.h"

#include "download/StreamHasher.h"
#include "download/ThreadEnd.h"
#include "files/FileError.h"

#include <Platform/Error.h>
#include <Platform/Sync.h>

#include <Logger/Logger.h>
#include <Wholechart/TarExtractor.h>

#include <QMetaObject>
#include <QMetaType>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace NWholechart {
namespace {

constexpr const char* kTag = "NWholechart::MapDownloader";
// The longest wait for the query thread's loop to end. The blocking deletion of the query, which
// comes before it, is not covered by this limit.
constexpr int kThreadStopMs = 5000;

// Writes out what the file system still holds for the target's volume.
void SyncFileSystem(const std::string& folder)
{
    try {
        Platform::SyncVolume(folder);
    } catch (const Platform::Error& error) {
        // Keeps the error number, so that FailExtraction can still tell a lack of room that shows
        // only while syncing.
        throw files::FileError(error.what(), error.Code());
    }
}

} // namespace

MapDownloader* MapDownloader::Create(const QString& mapId, const QString& url, const QString& targetPath,
                                     const QByteArray& checksum, qint64 unpackedSize, const Options& options,
                                     QThread* thread)
{
    auto* downloader = new MapDownloader(mapId, url, targetPath, checksum, unpackedSize, options);
    // The query is no child of the downloader, so it does not move along but stays in the thread
    // the constructor gave it.
    downloader->moveToThread(thread);
    return downloader;
}

// The extractor and the hasher are built in the initialiser list, before the raw iQuery exists and
// its thread runs: if either throws, nothing is left that needs deleting by hand.
MapDownloader::MapDownloader(const QString& mapId, const QString& url, const QString& targetPath,
                             const QByteArray& checksum, qint64 unpackedSize, const Options& options)
    : iMapId(mapId), iTargetPath(targetPath), iChecksum(checksum), iSyncWhenDone(options.syncWhenDone),
      iUnpackedSize(unpackedSize), iQueryThread(std::make_unique<QThread>()),
      iExtractor(std::make_unique<tar::Extractor>(targetPath.toStdString())),
      iHasher(std::make_unique<StreamHasher>())
{
    // A queued signal can carry the enum to another thread only if it is registered under the very
    // name the signal's declaration spells.
    qRegisterMetaType<NWholechart::MapDownloader::Result>("NWholechart::MapDownloader::Result");
    iQuery = new web::HttpQuery(web::HttpQuery::OperationGet, QUrl(url));
    iQuery->SetFollowRedirects(true);
    iQuery->SetPipelining(true);
    iQuery->SetRawHeader("Accept", "application/x-tar");
    iQuery->SetRetryInterval(options.retrySeconds);
    iQuery->SetTimeout(options.timeoutSeconds);
    iQuery->SetHeadTimeout(options.headTimeoutSeconds);
    iQuery->SetMinimumRate(options.minimumBytesPerSecond, options.rateWindowSeconds);
    iQuery->SetChunksLimit(options.chunksLimit);
    iQuery->SetReadBufferSize(options.chunkBytes);
    iQuery->SetHoldBackBytes(options.holdBackBytes);
    // Qt picks the kind of these connections at each emission: a signal sent from the query thread
    // is queued and its slot runs in the downloader's thread.
    connect(iQuery, &web::HttpQuery::DataAvailable, this, &MapDownloader::OnDataAvailable);
    connect(iQuery, &web::HttpQuery::DownLoadProgress, this, &MapDownloader::OnDownLoadProgress);
    connect(iQuery, &web::HttpQuery::QueryFinished, this, &MapDownloader::OnQueryFinished);
    connect(iQuery, &web::HttpQuery::ConnectionLost, this, &MapDownloader::OnConnectionLost);
    // An object can only be pushed out of the thread it lives in, so the creating thread does this
    // itself.
    iQuery->moveToThread(iQueryThread.get());
    iQueryThread->start(QThread::InheritPriority);
}

// The query must be deleted while its thread's loop still runs: the blocking call waits for that
// loop, and would wait for good once the loop had quit or if made on the query thread itself.
MapDownloader::~MapDownloader()
{
    std::lock_guard<std::mutex> lock(iControlMutex);
    web::HttpQuery* query = iQuery;
    // The query and its network objects belong to the query thread: they end there.
    QMetaObject::invokeMethod(
        query, [query] { delete query; }, Qt::BlockingQueuedConnection);
    EndThread(std::move(iQueryThread), kThreadStopMs, kTag);
}

// Returns at once. The slot runs when the downloader's event loop reaches it, in the order in
// which the controls were posted.
void MapDownloader::Start()
{
    std::lock_guard<std::mutex> lock(iControlMutex);
    QMetaObject::invokeMethod(this, "OnStartDownload", Qt::QueuedConnection);
}

void MapDownloader::Pause()
{
    std::lock_guard<std::mutex> lock(iControlMutex);
    QMetaObject::invokeMethod(this, "OnPauseDownload", Qt::QueuedConnection);
}

void MapDownloader::Abort()
{
    std::lock_guard<std::mutex> lock(iControlMutex);
    QMetaObject::invokeMethod(this, "OnAbortDownload", Qt::QueuedConnection);
}

QString MapDownloader::MapId() const
{
    std::lock_guard<std::mutex> lock(iControlMutex);
    return iMapId;
}

void MapDownloader::OnStartDownload()
{
    iQuery->OnStart(0);
}

// Emits no result itself: OnQueryFinished turns QueryStopped into MapDownloadStopped, or into the
// unpacking failure when there was one.
void MapDownloader::OnAbortDownload()
{
    iQuery->OnStop();
}

void MapDownloader::OnPauseDownload()
{
    iQuery->OnPause();
}

// Told as a pause, not as an end: iPiece, the extractor and the hash are left alone, so bytes that
// come after a retry join on directly.
void MapDownloader::OnConnectionLost()
{
    emit MapDownloadPaused(iMapId);
}

void MapDownloader::OnDownLoadProgress(qint64 received, qint64 total)
{
    emit MapDownloadProgress(iMapId, received, total);
}

void MapDownloader::OnDataAvailable()
{
    // Every chunk that is there: one signal may find several, and a later one none. Each is copied
    // into the pieces, so it goes back to be filled again.
    for (QByteArray chunk = iQuery->TakeChunk(); !chunk.isEmpty(); chunk = iQuery->TakeChunk()) {
        Collect(chunk);
        iQuery->ReturnChunk(std::move(chunk));
    }
}

// Few large pieces cost the unpacking and the hashing thread far fewer calls and hand-overs than
// many network-sized ones.
void MapDownloader::Collect(const QByteArray& chunk)
{
    if (iExtractionFailed || iFinished)
        return;
    // With 700 KiB in iPiece and a chunk of 512 KiB, the first turn takes 324 KiB and hands on the
    // full piece, the second puts the other 188 KiB into a new one.
    for (int from = 0; from < chunk.size() && !iExtractionFailed;) {
        if (iPiece.capacity() < kPieceBytes)
            iPiece = NewPiece();
        const int take = std::min(chunk.size() - from, kPieceBytes - iPiece.size());
        iPiece.append(chunk.constData() + from, take);
        from += take;
        // The exchange gives up iPiece's own hold, so after Consume only the hasher still has the
        // buffer and can return it as an unshared spare.
        if (iPiece.size() >= kPieceBytes)
            Consume(std::exchange(iPiece, QByteArray()));
    }
}

// The room is reserved once, and Collect never fills a piece beyond it, so its appends do not
// reallocate.
QByteArray MapDownloader::NewPiece()
{
    QByteArray piece = iHasher->TakeSpare();
    if (!piece.isDetached())
        piece = QByteArray();
    piece.resize(0); // keeps the room of a reserved piece
    if (piece.capacity() < kPieceBytes)
        piece.reserve(kPieceBytes);
    return piece;
}

// Errors are caught and kept here, since an exception must not leave a slot into Qt's event loop.
// A piece that fails is not hashed: Verify does not run after a failure.
void MapDownloader::Consume(const QByteArray& piece)
{
    if (iExtractionFailed || iFinished || piece.isEmpty())
        return;
    try {
        iExtractor->Extract(piece.constData(), piece.size());
    } catch (const std::exception& error) {
        FailExtraction(error);
        iQuery->OnStop();
        return;
    }
    // Tested after Extract, so that the extractor's counters include this piece.
    if (BeyondItsSize()) {
        FailExtraction(
            QString("the archive goes on beyond the %1 bytes of its map and tar's own").arg(iUnpackedSize),
            false);
        iQuery->OnStop();
        return;
    }
    iHasher->Add(piece);
}

// For an unpackedSize of 1000000, 10 entries allow 1000000 + 10240 + 10240 = 1020480 bytes; 5000
// entries would earn 5120000 but are capped at 1000000, which allows 2010240. The inner maximum
// keeps a negative size from making the allowance per entry negative.
bool MapDownloader::BeyondItsSize() const
{
    if (iQuery->AnnouncedTotal() >= 0)
        return false;
    const qint64 perEntry = kTarBytesPerEntry * iExtractor->Entries();
    return iExtractor->Consumed() >
           iUnpackedSize + std::min(perEntry, std::max<qint64>(iUnpackedSize, 0)) + kTarBytesPerArchive;
}

void MapDownloader::FailExtraction(const std::exception& error)
{
    const auto* fileError = dynamic_cast<const files::FileError*>(&error);
    FailExtraction(QString::fromUtf8(error.what()), fileError && fileError->IsLackOfRoom());
}

// Only a stick without room is told as such: an answer that is no tar archive, or a hostile or
// truncated one, fails as well while the target folder exists.
void MapDownloader::FailExtraction(const QString& reason, bool lackOfRoom)
{
    iExtractionFailed = true;
    std::error_code error;
    // With the error argument, exists gives false instead of throwing when the path cannot be
    // examined, so that counts as a missing target too.
    if (!std::filesystem::exists(iTargetPath.toStdString(), error))
        iExtractionResult = MapDownloadTargetMissing;
    else
        iExtractionResult = lackOfRoom ? MapDownloadExtractionFailed : MapDownloadUnpackingFailed;
    Logger::LogWarning(kTag, QString("unpacking map %1 failed: %2").arg(iMapId, reason));
}

void MapDownloader::OnQueryFinished(web::HttpQuery::Result result)
{
    if (iFinished)
        return;
    OnDataAvailable(); // what arrived last
    // Only a complete stream has a last, smaller piece worth unpacking; after a stop or an error
    // the rest is left in iPiece.
    if (result == web::HttpQuery::QuerySuccess)
        Consume(std::exchange(iPiece, QByteArray()));
    iFinished = true;

    Result outcome = MapDownloadNetworkError;
    if (result == web::HttpQuery::QuerySuccess)
        outcome = iExtractionFailed ? iExtractionResult : Verify();
    else if (result == web::HttpQuery::QueryStopped)
        outcome = iExtractionFailed ? iExtractionResult : MapDownloadStopped;
    // Released before the signal, so that its receiver finds the files closed and the hashing
    // thread ended.
    iExtractor.reset();
    iHasher.reset();
    emit MapDownloadComplete(iMapId, outcome);
}

MapDownloader::Result MapDownloader::Verify()
{
    const QByteArray digest = iHasher->HexDigest();
    // Compared byte for byte with lower-case hexadecimal, so the expected checksum must be in
    // lower case as well.
    if (digest != iChecksum) {
        Logger::LogWarning(kTag,
                           QString("map %1: the archive's MD5 %2 differs from the expected %3")
                               .arg(iMapId, QString::fromLatin1(digest), QString::fromLatin1(iChecksum)));
        return MapDownloadChecksumMismatch;
    }
    try {
        iExtractor->Finish();
        // Closing comes before the sync, so that whatever is written on closing is flushed too.
        iExtractor.reset(); // the last file closed
        if (iSyncWhenDone)
            SyncFileSystem(iTargetPath.toStdString());
    } catch (const std::exception& error) {
        FailExtraction(error);
        return iExtractionResult;
    }
    return MapDownloadSuccess;
}

} // namespace NWholechart
