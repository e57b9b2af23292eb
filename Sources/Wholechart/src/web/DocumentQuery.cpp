/*
 * Fetches one document with a single HTTP/1.1 GET over a Qt socket and reports the outcome through
 * QueryFinished. OnStart() and OnStop() only queue their work, so it runs from the event loop of
 * the object's own thread. From there signals drive it: OnReady() sends the request, Read() feeds
 * the ResponseReader until the answer is whole, and Finish() closes everything down. iPhase goes
 * from Initial through Running to Finished and is checked by each handler, so late signals do
 * nothing. An object serves one request; settings belong before the start.
 */
#include "web/DocumentQuery.h"

#include "web/ProxyChoice.h"

#include <Logger/Logger.h>

#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <exception>

namespace web {
namespace {

constexpr const char* kTag = "web::DocumentQuery";
// What the socket reads ahead of us: the reader sees a flood in pieces of this size.
constexpr qint64 kSocketBufferBytes = 64 * 1024;

bool HasLineBreak(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n');
}

bool IsHttpProxy(const QNetworkProxy& proxy)
{
    return proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
}

} // namespace

DocumentQuery::DocumentQuery(const QUrl& url, QObject* parent) : QObject(parent), iUrl(url)
{
    // Lets Result travel through queued connections, as to a receiver in another thread.
    qRegisterMetaType<web::HttpQuery::Result>("web::HttpQuery::Result");
}

DocumentQuery::~DocumentQuery()
{
    if (iSocket) {
        // Cut off first, as abort() may emit disconnected() into an object already being
        // destroyed.
        disconnect(iSocket, nullptr, this, nullptr);
        iSocket->abort();
    }
}

void DocumentQuery::SetQueryItem(const QString& name, const QString& value)
{
    iQueryItems.insert(name, value);
}

void DocumentQuery::SetRawHeader(const QByteArray& name, const QByteArray& value)
{
    iRawHeaders.insert(name, value);
}

void DocumentQuery::SetTimeout(int seconds)
{
    // Zero or a negative number selects the default.
    iTimeoutMs = (seconds > 0 ? seconds : kDefaultTimeout) * 1000;
}

void DocumentQuery::SetLimits(const ResponseReader::Limits& limits)
{
    iLimits = limits;
}

QString DocumentQuery::QueryItem(const QString& name) const
{
    return iQueryItems.value(name);
}

QByteArray DocumentQuery::RawHeader(const QByteArray& name) const
{
    return iRawHeaders.value(name);
}

quint16 DocumentQuery::HttpStatus() const
{
    return iStatus;
}

QByteArray DocumentQuery::Body() const
{
    return iBody;
}

void DocumentQuery::OnStart()
{
    QMetaObject::invokeMethod(this, "OnStartInternal", Qt::QueuedConnection);
}

void DocumentQuery::OnStop()
{
    QMetaObject::invokeMethod(this, "OnStopInternal", Qt::QueuedConnection);
}

// --- the request -----------------------------------------------------------------------------

void DocumentQuery::OnStartInternal()
{
    // A second start, or a start after a stop, does nothing.
    if (iPhase != Phase::Initial)
        return;
    iPhase = Phase::Running;
    iReader = std::make_unique<ResponseReader>(iLimits);
    // Both timers are made before the address is checked, because Fail() leads to Finish(), which
    // stops them without a null check.
    iSilence = new QTimer(this);
    iSilence->setSingleShot(true);
    connect(iSilence, &QTimer::timeout, this, &DocumentQuery::OnSilence);
    iDeadline = new QTimer(this);
    iDeadline->setSingleShot(true);
    connect(iDeadline, &QTimer::timeout, this, &DocumentQuery::OnDeadline);
    iSilence->start(iTimeoutMs);
    // Not restarted by data, unlike iSilence, so an answer that trickles in byte by byte still
    // comes to an end.
    iDeadline->start(kDeadlineFactor * iTimeoutMs);

    const bool secure = iUrl.scheme() == "https";
    if ((!secure && iUrl.scheme() != "http") || iUrl.host().isEmpty()) {
        Fail("not an http or https address");
        return;
    }
    // Headers are written out as they are, and a line break within one would begin another header
    // line.
    for (auto it = iRawHeaders.cbegin(); it != iRawHeaders.cend(); ++it) {
        if (HasLineBreak(it.key()) || HasLineBreak(it.value())) {
            Fail("a request header holds a line break");
            return;
        }
    }
    const std::optional<QNetworkProxy> proxy = ProxyChoice::For(iUrl);
    // Only plain http through an HTTP proxy is handled by this class itself; https, or a SOCKS
    // proxy, is left to the socket.
    iThroughProxy = !secure && proxy && IsHttpProxy(*proxy);

    if (secure) {
        if (!QSslSocket::supportsSsl()) {
            Fail("TLS is not available");
            return;
        }
        auto* socket = new QSslSocket(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(tls);
        // Waits for encrypted, not connected: the request must not leave before the TLS handshake
        // is done.
        connect(socket, &QSslSocket::encrypted, this, &DocumentQuery::OnReady);
        iSocket = socket;
    } else {
        iSocket = new QTcpSocket(this);
        connect(iSocket, &QAbstractSocket::connected, this, &DocumentQuery::OnReady);
    }
    if (proxy && !iThroughProxy)
        iSocket->setProxy(*proxy); // https through a proxy: a tunnel (CONNECT)
    else if (iThroughProxy)
        iSocket->setProxy(QNetworkProxy::NoProxy); // we speak to the proxy ourselves
    iSocket->setReadBufferSize(kSocketBufferBytes);
    connect(iSocket, &QAbstractSocket::readyRead, this, &DocumentQuery::OnReadyRead);
    connect(iSocket, &QAbstractSocket::disconnected, this, &DocumentQuery::OnDisconnected);
    connect(iSocket, &QAbstractSocket::errorOccurred, this, &DocumentQuery::OnSocketError);

    if (secure)
        static_cast<QSslSocket*>(iSocket)->connectToHostEncrypted(iUrl.host(),
                                                                  static_cast<quint16>(iUrl.port(443)));
    else if (iThroughProxy)
        iSocket->connectToHost(proxy->hostName(), proxy->port());
    else
        iSocket->connectToHost(iUrl.host(), static_cast<quint16>(iUrl.port(80)));
}

// The target is "/a?b=1" for a direct request, while a proxy gets the whole address with scheme
// and host in front.
QByteArray DocumentQuery::RequestText(bool throughProxy) const
{
    // User info would otherwise show up in the Host line, and a fragment has no place in a
    // request.
    QUrl url = iUrl.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // Once items are set, they replace any query already in the address.
    if (!iQueryItems.isEmpty()) {
        QUrlQuery query;
        for (auto it = iQueryItems.cbegin(); it != iQueryItems.cend(); ++it)
            query.addQueryItem(it.key(), it.value());
        url.setQuery(query);
    }
    QByteArray target;
    if (throughProxy) {
        target = url.toEncoded();
    } else {
        target = url.path(QUrl::FullyEncoded).toLatin1();
        // A request line needs a path even when the address has none.
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray text =
        "GET " + target + " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (auto it = iRawHeaders.cbegin(); it != iRawHeaders.cend(); ++it)
        text += it.key() + ": " + it.value() + "\r\n";
    if (throughProxy) {
        const std::optional<QNetworkProxy> proxy = ProxyChoice::For(iUrl);
        if (proxy && !proxy->user().isEmpty())
            text += "Proxy-Authorization: Basic " +
                    (proxy->user() + ":" + proxy->password()).toUtf8().toBase64() + "\r\n";
    }
    // The server is asked to close after its answer, and OnDisconnected() lets the reader judge
    // that end.
    return text + "Connection: close\r\n\r\n";
}

void DocumentQuery::OnReady()
{
    if (iPhase != Phase::Running || sender() != iSocket)
        return;
    iSocket->write(RequestText(iThroughProxy));
}

// --- the answer ------------------------------------------------------------------------------

void DocumentQuery::OnReadyRead()
{
    if (iPhase == Phase::Running && sender() == iSocket)
        Read();
}

void DocumentQuery::Read()
{
    const QByteArray bytes = iSocket->readAll();
    // OnDisconnected() may call this with nothing left to read; only real bytes restart the
    // silence timer.
    if (bytes.isEmpty())
        return;
    iSilence->start(iTimeoutMs);
    bool complete = false;
    try {
        // The reader throws on an answer it does not accept, and the query then ends as an error.
        complete = iReader->Add(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } catch (const std::exception& error) {
        Fail(QString::fromUtf8(error.what()));
        return;
    }
    if (!complete)
        return;
    // Stored before Finish(), so a receiver of QueryFinished can read status and body, also for a
    // 404.
    iStatus = static_cast<quint16>(iReader->Status());
    iBody = iReader->Body();
    // Any other status is an error here, redirects included; none is followed.
    if (iStatus >= 200 && iStatus <= 299) {
        Finish(HttpQuery::QuerySuccess);
    } else {
        Logger::LogWarning(kTag, QString("%1: HTTP status %2").arg(iUrl.toString()).arg(iStatus));
        Finish(HttpQuery::QueryError);
    }
}

void DocumentQuery::OnDisconnected()
{
    if (iPhase != Phase::Running || sender() != iSocket)
        return;
    Read(); // what came with the end
    // Read() may just have completed or failed the query, and the result must not be sent twice.
    if (iPhase != Phase::Running)
        return;
    try {
        // The closed connection may be the proper end of the answer or a cut; the reader throws if
        // it is a cut.
        iReader->End();
    } catch (const std::exception& error) {
        Fail(QString::fromUtf8(error.what()));
        return;
    }
    iStatus = static_cast<quint16>(iReader->Status());
    iBody = iReader->Body();
    Finish(iStatus >= 200 && iStatus <= 299 ? HttpQuery::QuerySuccess : HttpQuery::QueryError);
}

void DocumentQuery::OnSocketError()
{
    if (iPhase != Phase::Running || sender() != iSocket)
        return;
    if (iSocket->error() == QAbstractSocket::RemoteHostClosedError)
        return; // the end of the answer, or not: disconnected tells
    Fail(iSocket->errorString());
}

void DocumentQuery::OnSilence()
{
    if (iPhase == Phase::Running)
        Fail("no data within the time-out");
}

void DocumentQuery::OnDeadline()
{
    if (iPhase == Phase::Running)
        Fail(QString("no whole answer within %1 s").arg(kDeadlineFactor * iTimeoutMs / 1000));
}

void DocumentQuery::OnStopInternal()
{
    // A running query still answers, with QueryStopped. A stop that comes before the start sets
    // Finished, so the later OnStartInternal() returns at once.
    if (iPhase == Phase::Running)
        Finish(HttpQuery::QueryStopped);
    else
        iPhase = Phase::Finished; // never started: nothing to tell
}

void DocumentQuery::Fail(const QString& reason)
{
    Logger::LogWarning(kTag, QString("%1: %2").arg(iUrl.toString(), reason));
    // Keeps the status the reader has so far, such as 200 when the body breaks off; iBody is not
    // filled.
    iStatus = iReader ? static_cast<quint16>(iReader->Status()) : 0;
    Finish(HttpQuery::QueryError);
}

void DocumentQuery::Finish(HttpQuery::Result result)
{
    // Set before anything else, so a handler called from here on finds the query over.
    iPhase = Phase::Finished;
    iSilence->stop();
    iDeadline->stop();
    if (iSocket) {
        // Disconnected before abort(), whose signals would otherwise come back into the handlers.
        // deleteLater() is needed because this can run inside a signal of that same socket.
        disconnect(iSocket, nullptr, this, nullptr);
        iSocket->abort();
        iSocket->deleteLater();
        iSocket = nullptr;
    }
    // Comes last, with the state settled, since a directly connected receiver runs right here.
    emit QueryFinished(result);
}

} // namespace web
