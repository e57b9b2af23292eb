#pragma once

#include "web/HttpQuery.h"
#include "web/ResponseReader.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QAbstractSocket;
class QTimer;

namespace web {

// One HTTP GET of a small document (an answer of the full-map service) that no answer can hold
// for long: the answer is read by a ResponseReader, so its head is bounded in size and in fields
// and its body in size, each fault found as its bytes arrive; the request ends after the time-out
// without a byte and, however the bytes trickle, after kDeadlineFactor time-outs in all. The
// network module's own reader has no such bounds (a head of 100 000 fields holds its thread for
// minutes), so the request is spoken here over a socket: HTTP/1.1, one request per connection,
// query items in name order, TLS 1.2 or later with certificate checks, the proxy of ProxyChoice.
// Redirects are not followed; only a complete 2xx answer is a success.
//
// Threads: the query lives in one thread; every call, its slots and its socket run there.
class DocumentQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDeadlineFactor = 4;
    static constexpr int kDefaultTimeout = 30; // seconds

    explicit DocumentQuery(const QUrl& url, QObject* parent = nullptr);
    ~DocumentQuery() override;

    // Configuration, before the start.
    void SetQueryItem(const QString& name, const QString& value);
    void SetRawHeader(const QByteArray& name, const QByteArray& value);
    // Seconds without a byte before the request fails; the deadline is kDeadlineFactor times it.
    void SetTimeout(int seconds);
    void SetLimits(const ResponseReader::Limits& limits);

    QString QueryItem(const QString& name) const;
    QByteArray RawHeader(const QByteArray& name) const;
    QUrl Url() const { return iUrl; }

    // The answer's status (0 until its head has arrived) and its body, once it has ended.
    quint16 HttpStatus() const;
    QByteArray Body() const;

signals:
    void QueryFinished(web::HttpQuery::Result result);

public slots:
    // Both post themselves; a query starts once and ends once (QueryFinished).
    void OnStart();
    void OnStop();

private slots:
    void OnStartInternal();
    void OnStopInternal();
    void OnReady();
    void OnReadyRead();
    void OnDisconnected();
    void OnSocketError();
    void OnSilence();
    void OnDeadline();

private:
    enum class Phase
    {
        Initial,
        Running,
        Finished,
    };

    QByteArray RequestText(bool throughProxy) const;
    void Read();
    void Fail(const QString& reason);
    void Finish(HttpQuery::Result result);

    const QUrl iUrl;
    QMap<QString, QString> iQueryItems;
    QMap<QByteArray, QByteArray> iRawHeaders;
    int iTimeoutMs = kDefaultTimeout * 1000;
    ResponseReader::Limits iLimits;

    Phase iPhase = Phase::Initial;
    bool iThroughProxy = false; // an http request to a proxy: the whole URL is the target
    QAbstractSocket* iSocket = nullptr;
    QTimer* iSilence = nullptr;
    QTimer* iDeadline = nullptr;
    std::unique_ptr<ResponseReader> iReader;
    quint16 iStatus = 0;
    QByteArray iBody;
};

} // namespace web
