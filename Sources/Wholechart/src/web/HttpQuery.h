#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace web {

// One HTTP GET or HEAD request with a state machine: query items and headers sent in name order,
// a "Range" from the position for resumption, TLS 1.2 or later with certificate checks, the proxy
// of "https_proxy", redirects followed by hand, a time-out (and a minimum rate) with retries after a
// pause, throttling when the consumer falls behind, and QueryFinished at the end.
//
// Threads: the query lives in one thread (for a map download a thread of its own); configuration,
// its slots and the network reply run there. The control slots OnStart, OnPause and OnStop, the
// readers of the answer's status and headers and the consumer side (TakeChunk, TakeAllChunks,
// ReturnChunk, Position, GetState) may be called from any thread: iChunkMutex guards the chunk list,
// the returned chunks, the response headers and the status; position and state are atomic.
//
// A consumer may hand a chunk it has done with back (ReturnChunk): the next read fills it again
// instead of a fresh buffer, whose every page would fault when first written.
//
// DataAvailable announces that the chunk list is no longer empty: it is emitted when a chunk joins
// an empty list, so a consumer takes every chunk there is on each signal (and a later signal may
// find none). DownLoadProgress comes at most every kProgressIntervalMs, and always when the
// position reaches the total.
//
// Only bytes of a 2xx answer are data. A request that resumes at position N must be answered
// with 206 and a Content-Range beginning at N; a 200 answer instead is read from its byte N on.
// The data never goes beyond the total size that the answer announced (Content-Range, or else
// Content-Length): an answer that sends more ends the query with QueryError. One that ends short
// of it lost its connection, also when the network layer reports it as whole, and so did a reply
// that brings a second head (the network layer sent the request again by itself): with a retry
// interval the query asks again from the position, as after any lost connection.
class HttpQuery : public QObject
{
    Q_OBJECT

public:
    enum State : qint32
    {
        StateInitial = 0,
        StateInProgress = 1,
        StateStopped = 2,
        StatePaused = 3,
        StateRedirected = 4,
        StateError = 5,
        StateRetryConnect = 6,
        StateChunksLimit = 7,
        StateCompleted = 8,
    };
    Q_ENUM(State)

    enum Result : qint32
    {
        QuerySuccess = 0,
        QueryStopped = 1,
        QueryError = 2,
    };
    Q_ENUM(Result)

    enum Operation : qint32
    {
        OperationGet = 0,
        OperationHead = 1,
    };

    // Redirects followed per start before the query gives up.
    static constexpr int kMaxRedirects = 10;
    // Least time between two progress signals.
    static constexpr int kProgressIntervalMs = 100;
    // Returned chunks kept at most: enough for a consumer that keeps pace, few pages kept idle.
    static constexpr qint64 kSpareChunkBytes = 4 * 1024 * 1024;

    HttpQuery(Operation operation, const QUrl& url, QObject* parent = nullptr);
    ~HttpQuery() override;

    // Configuration, before the start, in the query's thread. 0 turns a time, interval or limit off.
    void SetQueryItem(const QString& name, const QString& value);
    void SetRawHeader(const QByteArray& name, const QByteArray& value);
    // Seconds without a byte after which the connection counts as lost: with a retry interval the
    // query retries, without one it ends with QueryError.
    void SetTimeout(int seconds);
    void SetRetryInterval(int seconds);
    // Seconds within which the answer's head must have ended, for each request on its own: counted
    // from when it was sent (over TLS, once the connection is encrypted) until its head, its
    // failure, its retry, a pause or the end. Past it the query ends with QueryError. The network
    // module reads a head to its end before it handles an abort, so a head that goes on must not
    // hold the query; the network module shows nothing of a head until it has ended, so a time-out
    // of silence shorter than this takes a head that goes on for silence, and retries.
    void SetHeadTimeout(int seconds);
    void SetFollowRedirects(bool follow);
    void SetPipelining(bool pipelining);
    // A transfer that brings fewer than bytesPerSecond bytes a second over a window of
    // windowSeconds counts as a lost connection, as silence does: a trickle of bytes, each of
    // which restarts the time-out, cannot hold the query. 0 turns it off.
    void SetMinimumRate(qint64 bytesPerSecond, int windowSeconds);
    // Chunks kept before the transfer is throttled (aborted, resumed once all are taken).
    void SetChunksLimit(int count);
    // About how many bytes the network layer reads ahead of us; beyond them it stops reading
    // from the connection until we have taken them (0: no bound). Keeps each chunk small, so that
    // a slow consumer cannot make the chunks (and the memory they take) ever larger.
    void SetReadBufferSize(qint64 bytes);
    // While the chunks hold at least this many bytes, the query takes no more from the network
    // layer, which then (with a read buffer size) stops reading from the connection: the sender
    // waits on the open connection, no new request is needed, and silence while held back is no
    // lost connection. Taking the chunks lets the bytes flow again. 0: no bound.
    void SetHoldBackBytes(qint64 bytes);

    QString QueryItem(const QString& name) const;
    QByteArray RawHeader(const QByteArray& name) const;
    QUrl Url() const { return iUrl; }

    // The last answer (any thread).
    QByteArray ResponseHeader(const QByteArray& name) const;
    quint16 HttpStatus() const;
    quint64 ContentLength() const;

    // Consumer side (any thread).
    QByteArray TakeChunk();
    QByteArray TakeAllChunks();
    // A chunk of TakeChunk that the consumer no longer reads and holds no copy of.
    void ReturnChunk(QByteArray chunk);
    qint64 Position() const { return iPosition.load(); }
    // The resource's total size as the current answer announced it; -1 while unknown, or when the
    // answer announced none (a body that ends with the connection, or chunked without a length).
    qint64 AnnouncedTotal() const { return iAnnouncedTotal.load(); }
    State GetState() const { return static_cast<State>(iState.load()); }

signals:
    void QueryFinished(web::HttpQuery::Result result);
    void DownLoadProgress(qint64 received, qint64 total);
    void ConnectionLost();
    void DataAvailable();

public slots:
    void OnStop();
    // Starts at position (a fresh or completed query) or resumes a paused one from its position.
    void OnStart(qint64 position);
    void OnStart();
    void OnPause();

private slots:
    void OnStartInternal(qint64 position);
    void OnStartInternal();
    void OnStopInternal();
    void OnHttpReadyRead();
    void OnHttpDownloadProgress(qint64 received, qint64 total);
    void OnAbortNetworkReply();
    void OnHttpFinished();
    void OnConnectionTimeout();
    void OnConnectionRetry();
    void OnRateWindow();
    void StartHeadTimer();
    void OnHeadTimeout();
    bool ContinueFromChunksLimit();
    bool ContinueFromStartSignal();
    bool State2InProgress();
    bool State2Stopped();
    bool State2Paused();
    bool State2ChunksLimit();
    bool State2Initial(qint64 position);
    bool State2Completed();
    bool State2Error();
    bool State2Redirected(const QString& url);
    bool State2RetryConnect();

private:
    // How the current reply's body counts.
    enum class Answer
    {
        Unchecked, // no status seen yet
        Data,      // 2xx from the right place: its bytes are data
        NotData,   // another status: its bytes are dropped
        BadRange,  // a partial answer that does not begin at the position
    };

    void PostLocked(const char* slot); // iChunkMutex held
    void SetState(State state) { iState.store(state); }
    bool StateIsOneOf(std::initializer_list<State> states) const;
    void PrepareNetwork();
    QNetworkRequest BuildRequest() const;
    void CheckAnswer();
    qint64 TotalOfAnswer() const;
    // Moves what the reply holds to the chunks; unless all, not while the consumer is behind.
    void TakeReplyBytes(bool all);
    QByteArray ReadReply();
    void HandleRedirect();
    bool IsSatisfiedRangeRefusal() const;
    bool EndsShort() const;
    void LoseConnection(const QString& reason);
    void OnReplyHead();
    void Resume();
    void Fail(const QString& reason);
    void StopTimers();
    void DetachReply();
    void ClearAnswer();
    bool HeldBack() const;
    void EmitProgress();

    const Operation iOperation;
    const QUrl iUrl;
    QUrl iRedirectUrl;
    std::atomic<qint64> iPosition{0};
    std::atomic<qint64> iAnnouncedTotal{-1};
    qint64 iHighestTotal = 0;
    std::atomic<qint32> iState{StateInitial};

    mutable std::mutex iChunkMutex; // a standard mutex: visible to ThreadSanitizer
    QList<QByteArray> iChunks;
    qint64 iChunkBytes = 0;               // bytes in iChunks
    std::vector<QByteArray> iSpareChunks; // returned by the consumer
    qint64 iSpareChunkBytes = 0;          // their room
    QMap<QByteArray, QByteArray> iResponseHeaders;
    int iHttpStatus = 0; // 0: no answer yet

    QMap<QString, QString> iQueryItems;
    QMap<QByteArray, QByteArray> iRawHeaders;

    QNetworkAccessManager* iManager = nullptr; // child, made at the first send
    QNetworkReply* iReply = nullptr;
    QTimer* iTimeoutTimer = nullptr;
    QTimer* iRetryTimer = nullptr;
    QTimer* iRateTimer = nullptr; // a window of the minimum rate
    QTimer* iHeadTimer = nullptr; // runs while the request waits for its answer's head
    int iHeadTimeoutMs = 0;
    int iTimeoutMs = 0;
    int iRetryMs = 0;
    qint64 iMinimumRate = 0; // bytes a second
    int iRateWindowMs = 0;
    qint64 iWindowBytes = 0; // received in the current window
    int iChunksLimit = 0;
    qint64 iReadBufferSize = 0;
    qint64 iHoldBackBytes = 0;
    bool iHoldingBack = false;   // bytes wait in the reply until the consumer takes chunks
    qint64 iLastProgressMs = -1; // of iProgressClock, when DownLoadProgress was last emitted
    qint64 iLastProgressPosition = -1;
    qint64 iLastProgressTotal = -1;
    QElapsedTimer iProgressClock;
    bool iFollowRedirects = false;
    bool iPipelining = false;

    // The current reply.
    qint64 iRequestStart = 0; // position when it was sent
    qint64 iSkip = 0;         // bytes of a whole answer to a range request that we already have
    int iHeads = 0;           // answer heads it brought (more than one: sent again unasked)
    Answer iAnswer = Answer::Unchecked;
    bool iCertificateFailed = false;
    int iRedirects = 0;
};

} // namespace web
