#pragma once

#include "web/HttpQuery.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>

namespace tar {
class Extractor;
}

namespace NWholechart {

class StreamHasher;

// Downloads one map archive and unpacks it below the target folder while it arrives, with an MD5
// over the whole stream. The query runs on a thread of the downloader's own and retries after a
// lost connection; a pause keeps the position, the unpacking state and the hash, so a resumed
// transfer carries on where it stopped.
//
// The result is success only when the archive has ended with its end-of-archive block, every file
// has been written and closed, the MD5 equals the expected checksum and the stick has been synced.
//
// Lives in the manager's download thread (created in the manager's thread, then moved); its slots
// run there. The query lives in the query thread; chunks cross through the query's locked list.
class MapDownloader : public QObject
{
    Q_OBJECT

public:
    // What the unpacking and the hash are handed at a time (the last piece may be smaller).
    static constexpr int kPieceBytes = 1024 * 1024;

    enum Result : qint32
    {
        MapDownloadSuccess = 0,
        MapDownloadStopped = 1,
        MapDownloadChecksumMismatch = 3,
        MapDownloadTargetMissing = 4,    // unpacking failed and the target folder is gone
        MapDownloadExtractionFailed = 5, // writing failed for lack of room (the target folder exists)
        MapDownloadNetworkError = 6,
        MapDownloadUnpackingFailed = 7, // anything else: no tar archive, a hostile or truncated one
    };
    Q_ENUM(Result)

    struct Options
    {
        int timeoutSeconds = 15;
        int retrySeconds = 15;
        // An answer head that has not ended this long after its request was sent (over TLS, once
        // encrypted) fails the download; each request, the retries too, has a deadline of its own.
        // Silence (timeoutSeconds) ends a request sooner and is retried, a head that goes on
        // meanwhile too: the network layer shows nothing of a head before its end (see HttpQuery).
        int headTimeoutSeconds = 30;
        int chunksLimit = 1024;
        // Fewer bytes a second over the window count as a lost connection (then a retry): a drip
        // of bytes never lets the time-out of silence run out.
        qint64 minimumBytesPerSecond = 1024;
        int rateWindowSeconds = 60;
        // Read ahead of the unpacking by the network layer: the most a chunk holds.
        qint64 chunkBytes = 512 * 1024;
        // While this much waits in chunks, the connection is left unread (the sender waits):
        // together with the hasher's queue this bounds the memory on a slow stick.
        qint64 holdBackBytes = 8 * 1024 * 1024;
        bool syncWhenDone = true; // flush the stick's file system before reporting success
    };

    // Bytes of tar's own an archive may hold beyond its files' data: headers and padding, per entry
    // but never more in all than the files' data once again (a run of empty entries earns no more),
    // and the end.
    static constexpr qint64 kTarBytesPerEntry = 1024;
    static constexpr qint64 kTarBytesPerArchive = 10 * 1024;

    // A downloader that lives in the given thread; creates the target folder (fails with
    // std::runtime_error when it exists or cannot be made). An archive whose answer announces no
    // size may take no more than unpackedSize and tar's own bytes (one that announces a size never
    // goes beyond it, see HttpQuery).
    static MapDownloader* Create(const QString& mapId, const QString& url, const QString& targetPath,
                                 const QByteArray& checksum, qint64 unpackedSize, const Options& options,
                                 QThread* thread);
    ~MapDownloader() override;

    // Controls for the manager's thread: each posts the slot of the same name to the downloader's
    // thread. They and the destructor take iControlMutex, so the downloader is seen to be deleted
    // after the last of them (also by a race detector).
    void Start();
    void Pause();
    void Abort();
    QString MapId() const;

signals:
    void MapDownloadProgress(const QString& mapId, qint64 received, qint64 total);
    void MapDownloadPaused(const QString& mapId);
    void MapDownloadComplete(const QString& mapId, NWholechart::MapDownloader::Result result);

public slots:
    // Begins the transfer, or resumes a paused one (or one waiting to retry) from its position.
    void OnStartDownload();
    void OnAbortDownload();
    void OnPauseDownload();

private slots:
    void OnConnectionLost();
    void OnQueryFinished(web::HttpQuery::Result result);
    void OnDataAvailable();
    void OnDownLoadProgress(qint64 received, qint64 total);

private:
    MapDownloader(const QString& mapId, const QString& url, const QString& targetPath,
                  const QByteArray& checksum, qint64 unpackedSize, const Options& options);
    // Whether the archive has gone beyond what its map's unpacked size allows, when the answer
    // announced no size of its own.
    bool BeyondItsSize() const;
    // Collects chunks into pieces of kPieceBytes for the unpacking and the hash.
    void Collect(const QByteArray& chunk);
    // An empty piece with room for kPieceBytes, a spare of the hasher's where there is one.
    QByteArray NewPiece();
    void Consume(const QByteArray& piece);
    // Why unpacking failed; lackOfRoom: a write failed for want of room on the stick.
    void FailExtraction(const QString& reason, bool lackOfRoom);
    void FailExtraction(const std::exception& error);
    Result Verify();

    mutable std::mutex iControlMutex;
    const QString iMapId;
    const QString iTargetPath;
    const QByteArray iChecksum;
    const bool iSyncWhenDone;
    const qint64 iUnpackedSize;
    std::unique_ptr<QThread> iQueryThread; // left to end by itself when it outlasts the destructor
    web::HttpQuery* iQuery;                // lives in iQueryThread; deleted there
    std::unique_ptr<tar::Extractor> iExtractor;
    std::unique_ptr<StreamHasher> iHasher;
    QByteArray iPiece; // collected, not yet unpacked
    bool iExtractionFailed = false;
    Result iExtractionResult = MapDownloadUnpackingFailed;
    bool iFinished = false;
};

} // namespace NWholechart
