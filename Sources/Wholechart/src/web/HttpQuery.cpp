#include "web/HttpQuery.h"

#include "web/ContentRange.h"
#include "web/ProxyChoice.h"

#include <Logger/Logger.h>

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

namespace web {
namespace {

constexpr const char* kTag = "web::HttpQuery";

// Errors after which a new request may well succeed: connection refused or closed, host not
// found, time-out, cancellation, TLS handshake, temporary network failures, proxy errors.
bool IsTransient(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 9) || code == 99 || (code >= 101 && code <= 105) || code == 199;
}

bool IsHttpScheme(const QUrl& url)
{
    return url.scheme() == "http" || url.scheme() == "https";
}

} // namespace

HttpQuery::HttpQuery(Operation operation, const QUrl& url, QObject* parent)
    : QObject(parent), iOperation(operation), iUrl(url)
{
    qRegisterMetaType<web::HttpQuery::Result>("web::HttpQuery::Result");
}

HttpQuery::~HttpQuery()
{
    DetachReply();
    // The consumer's last TakeChunk happened before the owner deleted us; taking the lock makes
    // that order visible (to a race detector too) before the chunks go.
    std::lock_guard<std::mutex> lock(iChunkMutex);
    iChunks.clear();
}

// --- configuration and readers ---------------------------------------------------------------

void HttpQuery::SetQueryItem(const QString& name, const QString& value)
{
    iQueryItems.insert(name, value);
}

void HttpQuery::SetRawHeader(const QByteArray& name, const QByteArray& value)
{
    iRawHeaders.insert(name, value);
}

void HttpQuery::SetTimeout(int seconds)
{
    iTimeoutMs = std::max(0, seconds) * 1000;
}

void HttpQuery::SetRetryInterval(int seconds)
{
    iRetryMs = std::max(0, seconds) * 1000;
}

void HttpQuery::SetHeadTimeout(int seconds)
{
    iHeadTimeoutMs = std::max(0, seconds) * 1000;
}

void HttpQuery::SetFollowRedirects(bool follow)
{
    iFollowRedirects = follow;
}

void HttpQuery::SetPipelining(bool pipelining)
{
    iPipelining = pipelining;
}

void HttpQuery::SetMinimumRate(qint64 bytesPerSecond, int windowSeconds)
{
    iMinimumRate = std::max<qint64>(0, bytesPerSecond);
    iRateWindowMs = std::max(0, windowSeconds) * 1000;
}

void HttpQuery::SetChunksLimit(int count)
{
    iChunksLimit = std::max(0, count);
}

void HttpQuery::SetReadBufferSize(qint64 bytes)
{
    iReadBufferSize = std::max<qint64>(0, bytes);
}

void HttpQuery::SetHoldBackBytes(qint64 bytes)
{
    iHoldBackBytes = std::max<qint64>(0, bytes);
}

QString HttpQuery::QueryItem(const QString& name) const
{
    return iQueryItems.value(name);
}

QByteArray HttpQuery::RawHeader(const QByteArray& name) const
{
    return iRawHeaders.value(name);
}

QByteArray HttpQuery::ResponseHeader(const QByteArray& name) const
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    for (auto it = iResponseHeaders.cbegin(); it != iResponseHeaders.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

quint16 HttpQuery::HttpStatus() const
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    return static_cast<quint16>(iHttpStatus);
}

quint64 HttpQuery::ContentLength() const
{
    return ResponseHeader("Content-Length").trimmed().toULongLong();
}

// --- consumer side ---------------------------------------------------------------------------

QByteArray HttpQuery::TakeChunk()
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    QByteArray chunk;
    if (!iChunks.isEmpty())
        chunk = iChunks.takeFirst();
    iChunkBytes -= chunk.size();
    if (iChunks.isEmpty())
        PostLocked("ContinueFromChunksLimit");
    return chunk;
}

void HttpQuery::ReturnChunk(QByteArray chunk)
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    if (!chunk.isDetached() || iSpareChunkBytes + chunk.capacity() > kSpareChunkBytes)
        return;
    iSpareChunkBytes += chunk.capacity();
    iSpareChunks.push_back(std::move(chunk));
}

QByteArray HttpQuery::TakeAllChunks()
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    QByteArray all;
    for (const QByteArray& chunk : qAsConst(iChunks))
        all += chunk;
    iChunks.clear();
    iChunkBytes = 0;
    PostLocked("ContinueFromChunksLimit");
    return all;
}

// --- control ---------------------------------------------------------------------------------

// Calls from other threads post under the chunk lock, which the destructor takes too: whoever
// deletes the query after its last call from elsewhere is seen to do so (also by a race detector,
// which cannot see the locks of Qt's event queue).
void HttpQuery::PostLocked(const char* slot)
{
    QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
}

void HttpQuery::OnStop()
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    PostLocked("OnStopInternal");
}

void HttpQuery::OnStart(qint64 position)
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    QMetaObject::invokeMethod(this, "OnStartInternal", Qt::QueuedConnection, Q_ARG(qint64, position));
}

void HttpQuery::OnStart()
{
    OnStart(0);
}

void HttpQuery::OnPause()
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    PostLocked("State2Paused");
}

void HttpQuery::OnStartInternal(qint64 position)
{
    if (StateIsOneOf({StateCompleted, StateInitial}))
        State2Initial(position);
    // While throttled or following a redirect the transfer goes on by itself; a start then
    // changes nothing. A start while waiting to retry sends the request at once.
    if (StateIsOneOf({StateChunksLimit, StateRedirected, StateInProgress}))
        return;
    Resume();
}

void HttpQuery::OnStartInternal()
{
    OnStartInternal(0);
}

void HttpQuery::OnStopInternal()
{
    State2Stopped();
    State2Completed();
}

void HttpQuery::OnAbortNetworkReply()
{
    DetachReply();
}

void HttpQuery::OnConnectionTimeout()
{
    if (GetState() != StateInProgress)
        return;
    if (iHoldingBack) { // we are the ones not reading
        iTimeoutTimer->start(iTimeoutMs);
        return;
    }
    if (!State2RetryConnect())
        Fail("no data within the time-out");
}

void HttpQuery::OnConnectionRetry()
{
    if (GetState() == StateRetryConnect)
        Resume();
}

void HttpQuery::OnRateWindow()
{
    if (GetState() != StateInProgress)
        return;
    const qint64 received = iWindowBytes;
    iWindowBytes = 0;
    if (iHoldingBack || received >= iMinimumRate * iRateWindowMs / 1000)
        return;
    Logger::LogWarning(kTag, QString("%1: %2 bytes in %3 s, fewer than %4 a second")
                                 .arg(iUrl.toString())
                                 .arg(received)
                                 .arg(iRateWindowMs / 1000)
                                 .arg(iMinimumRate));
    if (!State2RetryConnect())
        Fail("the transfer is too slow");
}

void HttpQuery::StartHeadTimer()
{
    if (iHeadTimeoutMs > 0)
        iHeadTimer->start(iHeadTimeoutMs);
}

void HttpQuery::OnHeadTimeout()
{
    if (GetState() == StateInProgress)
        Fail("no complete answer head within " + QString::number(iHeadTimeoutMs / 1000) + " s");
}

bool HttpQuery::ContinueFromChunksLimit()
{
    if (iHoldingBack && iReply && GetState() == StateInProgress) {
        if (iTimeoutMs > 0)
            iTimeoutTimer->start(iTimeoutMs);
        TakeReplyBytes(false);
    }
    if (GetState() != StateChunksLimit)
        return false;
    Resume();
    return true;
}

bool HttpQuery::ContinueFromStartSignal()
{
    if (GetState() != StateRedirected)
        return false;
    Resume();
    return true;
}

void HttpQuery::Resume()
{
    if (!State2InProgress())
        Fail("the request could not be sent");
}

void HttpQuery::Fail(const QString& reason)
{
    Logger::LogWarning(kTag, QString("%1: %2").arg(iUrl.toString(), reason));
    State2Error();
    State2Completed();
}

// --- the reply -------------------------------------------------------------------------------

void HttpQuery::OnHttpReadyRead()
{
    if (!iReply || sender() != iReply)
        return;
    iHeadTimer->stop();
    if (iTimeoutMs > 0)
        iTimeoutTimer->start(iTimeoutMs);
    CheckAnswer();
    if (iAnswer == Answer::BadRange) {
        Fail("the answer does not continue at position " + QString::number(iRequestStart));
        return;
    }
    TakeReplyBytes(false);
}

bool HttpQuery::HeldBack() const
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    return iHoldBackBytes > 0 && iChunkBytes >= iHoldBackBytes;
}

void HttpQuery::TakeReplyBytes(bool all)
{
    iHoldingBack = !all && HeldBack();
    if (iHoldingBack)
        return;
    QByteArray bytes = ReadReply();
    iWindowBytes += bytes.size();
    if (bytes.isEmpty() || iAnswer != Answer::Data || GetState() != StateInProgress)
        return;
    if (iSkip > 0) {
        const qint64 dropped = std::min<qint64>(iSkip, bytes.size());
        bytes.remove(0, static_cast<int>(dropped));
        iSkip -= dropped;
        if (bytes.isEmpty())
            return;
    }
    const qint64 announced = iAnnouncedTotal.load();
    if (announced >= 0 && iPosition.load() + bytes.size() > announced) {
        Fail("the answer goes on beyond the " + QString::number(announced) + " bytes it announced");
        return;
    }
    int count = 0;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(iChunkMutex);
        wasEmpty = iChunks.isEmpty();
        iChunks.append(bytes);
        iChunkBytes += bytes.size();
        count = iChunks.size();
    }
    iPosition += bytes.size();
    if (iChunksLimit > 0 && count > iChunksLimit)
        State2ChunksLimit();
    if (wasEmpty)
        emit DataAvailable();
    if (iHighestTotal > 0)
        EmitProgress();
}

// What the reply holds, into a returned chunk where there is one.
QByteArray HttpQuery::ReadReply()
{
    const qint64 available = iReply->bytesAvailable();
    if (available <= 0 || available > std::numeric_limits<int>::max())
        return iReply->readAll();
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(iChunkMutex);
        if (!iSpareChunks.empty()) {
            bytes = std::move(iSpareChunks.back());
            iSpareChunks.pop_back();
            iSpareChunkBytes -= bytes.capacity();
        }
    }
    if (bytes.capacity() < available)
        bytes.reserve(static_cast<int>(std::max(available, iReadBufferSize)));
    bytes.resize(static_cast<int>(available));
    const qint64 read = iReply->read(bytes.data(), available);
    bytes.resize(static_cast<int>(std::max<qint64>(read, 0)));
    return bytes;
}

void HttpQuery::CheckAnswer()
{
    if (iAnswer != Answer::Unchecked || !iReply)
        return;
    const QVariant statusAttribute = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        iAnswer = Answer::NotData;
        return;
    }
    if (status == 206) {
        const auto range = ContentRange::Parse(iReply->rawHeader("Content-Range"));
        iAnswer = range && range->first == iRequestStart ? Answer::Data : Answer::BadRange;
        iSkip = 0;
    } else {
        // A whole answer, also to a request that asked for a range: what we have already is skipped.
        iAnswer = Answer::Data;
        iSkip = iRequestStart;
    }
    iAnnouncedTotal.store(TotalOfAnswer());
}

// The size of the whole resource: a partial answer names it, or it is the rest plus the start.
qint64 HttpQuery::TotalOfAnswer() const
{
    // The network module unpacks an encoded body: its length says nothing about the data then.
    const QByteArray encoding = iReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return -1;
    const QVariant length = iReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 body = length.isValid() ? length.toLongLong() : -1;
    if (iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 206)
        return body;
    const auto range = ContentRange::Parse(iReply->rawHeader("Content-Range"));
    if (range && range->total >= 0)
        return range->total;
    return body >= 0 ? iRequestStart + body : -1;
}

void HttpQuery::OnHttpDownloadProgress(qint64 received, qint64 total)
{
    Q_UNUSED(received)
    if (!iReply || sender() != iReply)
        return;
    CheckAnswer();
    if (iAnswer != Answer::Data || total < 0)
        return;
    iHighestTotal = std::max(iHighestTotal, iAnnouncedTotal.load());
    EmitProgress();
}

// The network layer reports every piece it reads; the consumer needs a few reports a second, and
// the last one, which says that everything is there.
void HttpQuery::EmitProgress()
{
    const qint64 position = iPosition.load();
    if (position == iLastProgressPosition && iHighestTotal == iLastProgressTotal)
        return;
    if (!iProgressClock.isValid())
        iProgressClock.start();
    const qint64 now = iProgressClock.elapsed();
    const bool whole = position >= iHighestTotal;
    if (!whole && iLastProgressMs >= 0 && now - iLastProgressMs < kProgressIntervalMs)
        return;
    iLastProgressMs = now;
    iLastProgressPosition = position;
    iLastProgressTotal = iHighestTotal;
    emit DownLoadProgress(position, iHighestTotal);
}

void HttpQuery::OnHttpFinished()
{
    if (!iReply || sender() != iReply)
        return;
    {
        std::lock_guard<std::mutex> lock(iChunkMutex);
        iHttpStatus = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        iResponseHeaders.clear();
        for (const auto& pair : iReply->rawHeaderPairs())
            iResponseHeaders.insert(pair.first, pair.second);
    }
    iTimeoutTimer->stop();
    iHeadTimer->stop(); // a head, or a network error: no head is on its way
    CheckAnswer();
    if (iAnswer == Answer::BadRange) {
        Fail("the answer does not continue at position " + QString::number(iRequestStart));
        return;
    }
    TakeReplyBytes(true);
    if (GetState() != StateInProgress)
        return; // throttled while taking the last bytes: the rest comes with the next request

    const QNetworkReply::NetworkError error = iReply->error();
    const QString errorText = iReply->errorString();
    const int status = HttpStatus();
    if (iFollowRedirects && status >= 300 && status <= 399 &&
        iReply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        HandleRedirect();
    } else if (error == QNetworkReply::NoError && iAnswer == Answer::Data && EndsShort()) {
        LoseConnection("the answer ended at byte " + QString::number(iPosition.load()) + " of " +
                       QString::number(iAnnouncedTotal.load()));
    } else if (error == QNetworkReply::NoError && iAnswer == Answer::Data) {
        State2Completed();
    } else if (IsSatisfiedRangeRefusal()) {
        State2Completed(); // asked to resume exactly at the end: nothing was missing
    } else if (error != QNetworkReply::NoError && IsTransient(error) && !iCertificateFailed) {
        LoseConnection(errorText);
    } else {
        Fail(error != QNetworkReply::NoError ? errorText : "HTTP status " + QString::number(status));
    }
}

// The network layer, which may send a request again by itself when its connection closes, can
// end such a reply as if it were whole: an answer that announced its size and ends before it lost
// its connection.
bool HttpQuery::EndsShort() const
{
    const qint64 announced = iAnnouncedTotal.load();
    return iOperation == OperationGet && announced >= 0 && iPosition.load() < announced;
}

// A lost connection, also one the network layer does not report as one: retried from the position
// written while a retry interval is set; without one the query ends.
void HttpQuery::LoseConnection(const QString& reason)
{
    if (State2RetryConnect())
        Logger::LogWarning(kTag, QString("%1: %2, retrying").arg(iUrl.toString(), reason));
    else
        Fail(reason);
}

// The network layer sent the request again by itself (its connection closed): what follows is an
// answer from where that request began, not from what we have. The bytes of the first answer that
// the reply still holds are ours; then the connection counts as lost.
void HttpQuery::OnReplyHead()
{
    iHeadTimer->stop();
    if (++iHeads < 2 || GetState() != StateInProgress)
        return;
    TakeReplyBytes(true);
    if (GetState() == StateInProgress)
        LoseConnection("the request was sent again unasked");
}

bool HttpQuery::IsSatisfiedRangeRefusal() const
{
    if (HttpStatus() != 416 || iRequestStart == 0)
        return false;
    const auto range = ContentRange::Parse(iReply->rawHeader("Content-Range"));
    return range && range->first < 0 && range->total == iRequestStart;
}

void HttpQuery::HandleRedirect()
{
    const QUrl current = iReply->url();
    const QUrl target =
        current.resolved(iReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (++iRedirects > kMaxRedirects)
        Fail("more than " + QString::number(kMaxRedirects) + " redirects");
    else if (!target.isValid() || !IsHttpScheme(target))
        Fail("redirect to an unsupported address");
    else if (current.scheme() == "https" && target.scheme() != "https")
        Fail("redirect from https to http refused");
    else
        State2Redirected(target.toString(QUrl::FullyEncoded));
}

// --- sending ---------------------------------------------------------------------------------

void HttpQuery::PrepareNetwork()
{
    if (iManager)
        return;
    iManager = new QNetworkAccessManager(this);
    if (const auto proxy = ProxyChoice::For(iUrl))
        iManager->setProxy(*proxy);
    iTimeoutTimer = new QTimer(this);
    iTimeoutTimer->setSingleShot(true);
    connect(iTimeoutTimer, &QTimer::timeout, this, &HttpQuery::OnConnectionTimeout);
    iRetryTimer = new QTimer(this);
    iRetryTimer->setSingleShot(true);
    connect(iRetryTimer, &QTimer::timeout, this, &HttpQuery::OnConnectionRetry);
    iRateTimer = new QTimer(this);
    connect(iRateTimer, &QTimer::timeout, this, &HttpQuery::OnRateWindow);
    iHeadTimer = new QTimer(this);
    iHeadTimer->setSingleShot(true);
    connect(iHeadTimer, &QTimer::timeout, this, &HttpQuery::OnHeadTimeout);
}

QNetworkRequest HttpQuery::BuildRequest() const
{
    // A redirect target is asked as given: our query items (the key among them) stay with our URL.
    QUrl url = iRedirectUrl.isEmpty() ? QUrl(iUrl.toString(), QUrl::TolerantMode) : iRedirectUrl;
    if (iRedirectUrl.isEmpty() && iOperation == OperationGet && !iQueryItems.isEmpty()) {
        QUrlQuery query;
        for (auto it = iQueryItems.cbegin(); it != iQueryItems.cend(); ++it)
            query.addQueryItem(it.key(), it.value());
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    for (auto it = iRawHeaders.cbegin(); it != iRawHeaders.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    if (iPosition.load() != 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(iPosition.load()) + "-");
    if (iPipelining)
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    return request;
}

// --- states ----------------------------------------------------------------------------------

bool HttpQuery::StateIsOneOf(std::initializer_list<State> states) const
{
    return std::find(states.begin(), states.end(), GetState()) != states.end();
}

bool HttpQuery::State2InProgress()
{
    if (GetState() == StateInProgress)
        return true;
    if (!StateIsOneOf({StateInitial, StateRedirected, StateRetryConnect, StateChunksLimit, StatePaused}))
        return false;
    DetachReply();
    PrepareNetwork();
    iHeadTimer->stop(); // the deadline of a request that went before is not this one's
    const QNetworkRequest request = BuildRequest();
    iRequestStart = iPosition.load();
    iSkip = 0;
    iHeads = 0;
    iAnswer = Answer::Unchecked;
    iAnnouncedTotal.store(-1);
    iCertificateFailed = false;
    iReply = iOperation == OperationHead ? iManager->head(request) : iManager->get(request);
    if (!iReply)
        return false;
    iReply->setReadBufferSize(iReadBufferSize);
    connect(iReply, &QNetworkReply::readyRead, this, &HttpQuery::OnHttpReadyRead);
    connect(iReply, &QNetworkReply::downloadProgress, this, &HttpQuery::OnHttpDownloadProgress);
    connect(iReply, &QNetworkReply::finished, this, &HttpQuery::OnHttpFinished);
    connect(iReply, &QNetworkReply::metaDataChanged, this, [this, reply = iReply] {
        if (reply == iReply)
            OnReplyHead();
    });
    connect(iReply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError>&) { iCertificateFailed = true; });
    SetState(StateInProgress);
    if (iTimeoutMs > 0)
        iTimeoutTimer->start(iTimeoutMs);
    iRetryTimer->stop();
    // Over TLS the count begins once the server has taken the connection: a network that swallows
    // every packet is silence, which the retries wait out, not a head that goes on.
    if (iReply->url().scheme() == "https")
        connect(iReply, &QNetworkReply::encrypted, this, &HttpQuery::StartHeadTimer);
    else
        StartHeadTimer();
    iWindowBytes = 0;
    if (iMinimumRate > 0 && iRateWindowMs > 0)
        iRateTimer->start(iRateWindowMs);
    return true;
}

bool HttpQuery::State2Stopped()
{
    if (GetState() == StateStopped)
        return true;
    if (!StateIsOneOf({StateInProgress, StatePaused, StateChunksLimit, StateRetryConnect, StateRedirected}))
        return false;
    StopTimers();
    DetachReply();
    SetState(StateStopped);
    return true;
}

bool HttpQuery::State2Paused()
{
    if (GetState() == StatePaused)
        return true;
    if (!StateIsOneOf({StateInProgress, StateChunksLimit, StateRetryConnect, StateRedirected}))
        return false;
    StopTimers();
    DetachReply();
    SetState(StatePaused);
    return true;
}

bool HttpQuery::State2ChunksLimit()
{
    if (GetState() == StateChunksLimit)
        return true;
    if (GetState() != StateInProgress || iChunksLimit == 0)
        return false;
    StopTimers();
    DetachReply();
    SetState(StateChunksLimit);
    return true;
}

bool HttpQuery::State2Initial(qint64 position)
{
    if (!StateIsOneOf({StateInitial, StateCompleted}))
        return false;
    ClearAnswer();
    {
        std::lock_guard<std::mutex> lock(iChunkMutex);
        iChunks.clear();
        iChunkBytes = 0;
    }
    iRedirectUrl.clear();
    iPosition.store(position);
    iHighestTotal = 0;
    iLastProgressMs = -1;
    iLastProgressPosition = -1;
    iLastProgressTotal = -1;
    iRedirects = 0;
    SetState(StateInitial);
    return true;
}

bool HttpQuery::State2Completed()
{
    Result result = QuerySuccess;
    switch (GetState()) {
    case StateInProgress:
        result = QuerySuccess;
        break;
    case StateError:
        result = QueryError;
        break;
    case StateStopped:
        result = QueryStopped;
        break;
    case StateCompleted:
        return true;
    default:
        return false;
    }
    StopTimers();
    DetachReply();
    iRedirectUrl.clear();
    SetState(StateCompleted);
    emit QueryFinished(result);
    return true;
}

bool HttpQuery::State2Error()
{
    SetState(StateError);
    return true;
}

bool HttpQuery::State2Redirected(const QString& url)
{
    if (GetState() == StateRedirected)
        return true;
    if (GetState() != StateInProgress)
        return false;
    StopTimers();
    iRedirectUrl = QUrl(url, QUrl::StrictMode);
    ClearAnswer();
    DetachReply();
    SetState(StateRedirected);
    QMetaObject::invokeMethod(this, "ContinueFromStartSignal", Qt::QueuedConnection);
    return true;
}

bool HttpQuery::State2RetryConnect()
{
    if (GetState() == StateRetryConnect)
        return true;
    if (GetState() != StateInProgress || iRetryMs == 0)
        return false;
    StopTimers();
    DetachReply();
    iRetryTimer->start(iRetryMs);
    SetState(StateRetryConnect);
    emit ConnectionLost();
    return true;
}

// Each belongs to the request that runs, the head's deadline too: a request retried, paused,
// throttled, redirected or ended takes its deadline with it.
void HttpQuery::StopTimers()
{
    if (iTimeoutTimer)
        iTimeoutTimer->stop();
    if (iRetryTimer)
        iRetryTimer->stop();
    if (iRateTimer)
        iRateTimer->stop();
    if (iHeadTimer)
        iHeadTimer->stop();
}

// The reply's signals end here: a reply that is no longer ours never reaches our slots.
void HttpQuery::DetachReply()
{
    iHoldingBack = false;
    if (!iReply)
        return;
    QNetworkReply* reply = iReply;
    iReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void HttpQuery::ClearAnswer()
{
    std::lock_guard<std::mutex> lock(iChunkMutex);
    iResponseHeaders.clear();
    iHttpStatus = 0;
}

} // namespace web
