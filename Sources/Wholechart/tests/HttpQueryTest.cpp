/*
 * Runs HttpQuery and DocumentQuery against a local test server and judges them from both ends: by
 * the results, data and states they report, and by the request lines the server logged. The
 * fixture puts a map and small documents below the server's root, and control() passes the server
 * JSON switches that make it stall, drop, redirect or flood. QueryRun drives an HttpQuery on a
 * thread of its own and collects its signals in the test's thread, so they arrive only while a
 * test waits; DocumentRun does the same for a DocumentQuery in the test's thread. The proxy and
 * TLS tests change process-wide settings, which the fixtures reset.
 */
#include "web/HttpQuery.h"
#include "web/DocumentQuery.h"

#include "Files.h"
#include "FullMapDocuments.h"
#include "HttpTestServer.h"
#include "TarArchives.h"
#include "TempDir.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

using TestSupport::FullMapDocuments;
using TestSupport::HttpTestServer;
using TestSupport::TempDir;
using web::DocumentQuery;
using web::HttpQuery;

namespace {

// The server is started with this key, and its log shows *** in its place.
const std::string kKey = "fullmap-test-key";
// Generous, times GEODRIFT_TEST_TIME_SCALE: a deadline costs nothing when the event comes.
const int kWaitMs = TestSupport::scaledMs(30000);

// A query on a thread of its own, and a consumer in the test's thread that takes every chunk
// there is on each DataAvailable, as the map downloader does (unless told to hold back).
class QueryRun : public QObject
{
public:
    QueryRun(HttpQuery::Operation operation, const std::string& url,
             const std::function<void(HttpQuery&)>& configure = {})
        : iQuery(new HttpQuery(operation, QUrl(QString::fromStdString(url))))
    {
        // Settings and connections are made while the query still belongs to this thread and no
        // other thread can touch it.
        if (configure)
            configure(*iQuery);
        // This object lives in the test's thread, so the lambdas run there, queued whenever the
        // query emits from its own thread. That is why results, data and the counters need no
        // lock, and why they change only while the test processes events.
        connect(iQuery, &HttpQuery::QueryFinished, this,
                [this](HttpQuery::Result r) { results.push_back(r); });
        connect(iQuery, &HttpQuery::DataAvailable, this, [this] {
            if (!consume)
                return;
            // One signal may stand for several chunks, so the loop goes on until an empty chunk
            // says that none is left.
            for (QByteArray chunk = iQuery->TakeChunk(); !chunk.isEmpty(); chunk = iQuery->TakeChunk())
                data += chunk.toStdString();
        });
        connect(iQuery, &HttpQuery::ConnectionLost, this, [this] { ++connectionsLost; });
        connect(iQuery, &HttpQuery::DownLoadProgress, this, [this](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
        });
        // An object can be moved only by the thread it lives in and only without a parent, so this
        // happens here, before the thread starts.
        iQuery->moveToThread(&iThread);
        iThread.start();
    }

    ~QueryRun() override
    {
        // The standard mutex shows a race detector that our last reads come before the deletion.
        HttpQuery* query = iQuery;
        {
            std::lock_guard<std::mutex> handOver(iHandOver);
        }
        // The query is deleted in its own thread, where it may still be handling events. The call
        // blocks until that is done, and the thread must still be running: after quit() nobody
        // would execute the deletion and the wait would not end.
        QMetaObject::invokeMethod(
            query,
            [this, query] {
                std::lock_guard<std::mutex> handOver(iHandOver);
                delete query;
            },
            Qt::BlockingQueuedConnection);
        {
            std::lock_guard<std::mutex> handOver(iHandOver);
        }
        iThread.quit();
        iThread.wait();
    }

    HttpQuery& query() { return *iQuery; }

    // Handles events while it waits, which is what delivers the queued signals. It returns at once
    // when a result is already there, so a test that expects a second end has to wait for the size
    // of results instead.
    bool waitFinished(int ms = kWaitMs)
    {
        return QTest::qWaitFor([this] { return !results.empty(); }, ms);
    }
    bool waitFor(const std::function<bool()>& condition, int ms = kWaitMs)
    {
        return QTest::qWaitFor(condition, ms);
    }
    // Reads the state straight from the query, whereas data and results come through queued
    // signals. A state can therefore be seen before the signals sent ahead of it have been
    // handled; sync() closes that gap.
    bool waitState(HttpQuery::State state, int ms = kWaitMs)
    {
        return waitFor([&] { return iQuery->GetState() == state; }, ms);
    }
    // Takes what the consumer held back.
    void takeAll() { data += iQuery->TakeAllChunks().toStdString(); }
    // Waits for the query's thread to run everything posted so far.
    void sync()
    {
        // The empty call queues behind everything posted to the query's thread before it, so its
        // return means that work is done. Handling events afterwards delivers the signals that the
        // work sent back here.
        QMetaObject::invokeMethod(
            iQuery, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    std::vector<HttpQuery::Result> results;
    std::string data;
    // While false, chunks pile up inside the query, which is how the tests bring about throttling.
    bool consume = true;
    int connectionsLost = 0;
    // -1 shows that no progress has been reported yet.
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;

private:
    QThread iThread;
    // Owned by this object but deleted in iThread by the destructor, hence no smart pointer, which
    // would delete it in the test's thread.
    HttpQuery* iQuery;
    std::mutex iHandOver;
};

// A query for a small document in the test's thread, and how long it took to end.
class DocumentRun
{
public:
    explicit DocumentRun(const std::string& url, int timeoutSeconds = 1)
        : query(QUrl(QString::fromStdString(url)))
    {
        // Set before the id on purpose of order: the server's log must still show id first, as the
        // items are sent sorted by name.
        query.SetQueryItem("key", QString::fromStdString(kKey));
        query.SetQueryItem("id", "CP-1");
        query.SetTimeout(timeoutSeconds);
        QObject::connect(&query, &DocumentQuery::QueryFinished, [this](HttpQuery::Result r) {
            results.push_back(r);
            elapsedMs = iTimer.elapsed();
        });
    }

    bool run(int ms = kWaitMs)
    {
        // Started before the query, so the time measured includes making the connection.
        iTimer.start();
        query.OnStart();
        return QTest::qWaitFor([this] { return !results.empty(); }, ms);
    }

    DocumentQuery query;
    std::vector<HttpQuery::Result> results;
    qint64 elapsedMs = -1;

private:
    QElapsedTimer iTimer;
};

class HttpQueryTest : public testing::Test
{
protected:
    HttpQueryTest()
    {
        // The queries take a proxy from this variable, as the proxy tests show; one set on the
        // machine would lead the requests away from the local server.
        qunsetenv("https_proxy");
        // The server is already running here, since the member initialisers come before this body;
        // the files are placed below a root that it already serves.
        TestSupport::writeFile(iRoot.file("maps/map.tar"), iMap);
        TestSupport::writeFile(iRoot.file("allrelated/CP-1.xml"),
                               FullMapDocuments::RelatedPackages({"CP-2", "CP-3"}));
        TestSupport::writeFile(iRoot.file("localedata/CP-1/de-DE.xml"),
                               FullMapDocuments::LocaleData("Karte", std::nullopt, std::nullopt));
    }

    // Further arguments go behind the common ones, as the TLS fixture uses to add its certificate.
    // The pointer lets a test stop the server by resetting it, to get a port on which nothing
    // listens.
    std::unique_ptr<HttpTestServer> startServer(const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args{"--root", iRoot.path(), "--key", kKey};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<HttpTestServer>("fullmap_server.py", args);
    }

    // Asks the running server for its address, so a test that stops the server must fetch the URL
    // first.
    std::string mapUrl() const { return iServer->baseUrl() + "/maps/map.tar"; }
    std::vector<std::string> log() const { return iServer->requestLines(); }
    // What a failed wait shows: the query's state and results, and the server's log.
    std::string story(QueryRun& run) const
    {
        std::string text = "state " + std::to_string(run.query().GetState()) + ", " +
                           std::to_string(run.results.size()) + " result(s), requests:";
        for (const std::string& line : log())
            text += "\n  " + line;
        return text;
    }
    std::size_t requests() const { return log().size(); }

    // A map download's settings, with the tests' short times.
    static std::function<void(HttpQuery&)> downloadSettings(int chunksLimit = 0)
    {
        // The settings come as a function so that a test can apply them and then override single
        // ones, as several do with the retry interval or the time-out. A silence of one second
        // loses the connection here, and one second later the request is repeated.
        return [chunksLimit](HttpQuery& query) {
            query.SetFollowRedirects(true);
            query.SetPipelining(true);
            query.SetRawHeader("Accept", "application/x-tar");
            query.SetTimeout(1);
            query.SetRetryInterval(1);
            query.SetChunksLimit(chunksLimit);
        };
    }

    // Must stand before iServer, whose initialiser already passes this folder's path to the
    // server; it is also destroyed after it.
    TempDir iRoot;
    // 1048576 bytes. The positions in the tests are offsets into this content, and a download that
    // started at one is compared with the substring from there.
    const std::string iMap = TestSupport::TarArchives::Content(1 << 20, 42);
    std::unique_ptr<HttpTestServer> iServer = startServer();
};

// --- requests ----------------------------------------------------------------------------------

TEST_F(HttpQueryTest, GetSendsQueryItemsInNameOrderAndReadsTheAnswer)
{
    QueryRun run(HttpQuery::OperationGet, iServer->baseUrl() + "/package/allrelated", [](HttpQuery& query) {
        query.SetQueryItem("key", QString::fromStdString(kKey));
        query.SetQueryItem("id", "CP-1");
        query.SetRawHeader("Content-type", "application/xml");
        query.SetRawHeader("Accept", "application/xml");
    });
    EXPECT_EQ(run.query().QueryItem("id"), "CP-1");
    EXPECT_EQ(run.query().RawHeader("Accept"), "application/xml");
    run.query().OnStart(0);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
    EXPECT_EQ(run.data, FullMapDocuments::RelatedPackages({"CP-2", "CP-3"}));
    EXPECT_EQ(run.query().HttpStatus(), 200);
    EXPECT_EQ(run.query().ContentLength(), run.data.size());
    EXPECT_EQ(run.query().ResponseHeader("content-type"), "application/xml");
    EXPECT_EQ(log(), std::vector<std::string>{"GET /package/allrelated?id=CP-1&key=*** - 200"});
}

TEST_F(HttpQueryTest, RequestHeadersReachTheServer)
{
    // Only de-DE.xml exists for this package, so the status shows whether the language header
    // arrived: 200 for German, 406 for French.
    for (const auto& [language, status] : {std::pair<QByteArray, int>{"de-DE", 200}, {"fr-FR", 406}}) {
        QueryRun run(HttpQuery::OperationGet, iServer->baseUrl() + "/package/localedata",
                     [&](HttpQuery& query) {
                         query.SetQueryItem("id", "CP-1");
                         query.SetQueryItem("key", QString::fromStdString(kKey));
                         query.SetRawHeader("Accept-Language", language);
                     });
        run.query().OnStart();
        ASSERT_TRUE(run.waitFinished());
        EXPECT_EQ(run.query().HttpStatus(), status);
        EXPECT_EQ(run.results[0], status == 200 ? HttpQuery::QuerySuccess : HttpQuery::QueryError);
    }
}

TEST_F(HttpQueryTest, HeadCarriesNoQueryItemsAndNoData)
{
    QueryRun run(HttpQuery::OperationHead, mapUrl(), [](HttpQuery& query) { query.SetQueryItem("id", "x"); });
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data.empty());
    // The size the server announces for the map, although none of its bytes are sent.
    EXPECT_EQ(run.query().ContentLength(), iMap.size());
    // The item set above must not appear as "?id=x" behind the path.
    EXPECT_EQ(log(), std::vector<std::string>{"HEAD /maps/map.tar - 200"});
}

TEST_F(HttpQueryTest, WholeDownloadWithProgressAndNoRange)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings(1024));
    run.query().OnStart(0);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    // Compared inside EXPECT_TRUE here and below, because EXPECT_EQ would print both megabyte-long
    // strings on a mismatch.
    EXPECT_TRUE(run.data == iMap);
    EXPECT_EQ(run.query().Position(), static_cast<qint64>(iMap.size()));
    // Progress comes a few times a second, but the last report, of everything, always comes.
    EXPECT_EQ(run.lastReceived, static_cast<qint64>(iMap.size()));
    EXPECT_EQ(run.lastTotal, static_cast<qint64>(iMap.size()));
    // The dash stands where a log line otherwise shows the range: a start at 0 sends none, and the
    // answer is a plain 200.
    EXPECT_EQ(log(), std::vector<std::string>{"GET /maps/map.tar - 200"});
}

TEST_F(HttpQueryTest, AReadBufferBoundsEveryChunkEvenWhenTheConsumerLags)
{
    iServer->control(R"({"pace": 262144, "pace_delay": 0.03})"); // bursts of 256 KiB
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) { query.SetReadBufferSize(16384); });
    // The loop below takes the chunks itself, so the handler for DataAvailable has to leave them
    // alone.
    run.consume = false;
    std::vector<int> sizes;
    run.query().OnStart(0);
    // The consumer comes by only now and then; the network layer must not read ahead meanwhile.
    while (!run.waitFinished(30)) {
        // Each round comes after up to 30 ms in which nothing was taken, time enough for a burst
        // to arrive.
        for (QByteArray chunk = run.query().TakeChunk(); !chunk.isEmpty(); chunk = run.query().TakeChunk()) {
            sizes.push_back(chunk.size());
            run.data += chunk.toStdString();
        }
    }
    // Takes what came between the last round and the end. It is joined into one piece, so it is
    // not counted among the sizes.
    run.takeAll();
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    // The largest element of an empty list must not be read. The bound checked next is 65536
    // bytes, a quarter of the bursts of 262144 that the server sends.
    ASSERT_FALSE(sizes.empty());
    // The network layer may hand over a piece beyond the bound while it checks it; never a burst.
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 4 * 16384);
}

// A consumer that hands its chunks back still gets the whole answer, and a chunk of which it kept
// a copy is never filled again under that copy.
TEST_F(HttpQueryTest, ReturnedChunksAreFilledAgainAndTheAnswerStaysWhole)
{
    iServer->control(R"({"pace": 262144, "pace_delay": 0.01})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) { query.SetReadBufferSize(65536); });
    run.consume = false;
    std::vector<std::pair<QByteArray, std::string>> kept; // a copy, and what it held when taken
    int taken = 0;
    run.query().OnStart(0);
    while (!run.waitFinished(10)) {
        for (QByteArray chunk = run.query().TakeChunk(); !chunk.isEmpty(); chunk = run.query().TakeChunk()) {
            run.data += chunk.toStdString();
            // The copied QByteArray shares its bytes with the chunk, while the string beside it
            // holds bytes of its own. Only every second chunk is kept, so that the others come
            // back unshared and can be filled again.
            if (taken++ % 2 == 0)
                kept.emplace_back(chunk, chunk.toStdString());
            // After the move, a kept copy is the other holder of the same bytes. Were the query to
            // write new data into them regardless, the copy would change and no longer match its
            // string.
            run.query().ReturnChunk(std::move(chunk));
        }
    }
    run.takeAll();
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    // Makes sure that the comparison below has something to compare.
    ASSERT_GT(kept.size(), 2u);
    for (const auto& [copy, content] : kept)
        EXPECT_TRUE(copy.toStdString() == content);
}

TEST_F(HttpQueryTest, StartAtAPositionAsksForTheRestAndCountsTheWholeSize)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart(5000);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap.substr(5000));
    // The total is that of the whole map, 1048576, and not the 1043576 bytes that this answer
    // carries.
    EXPECT_EQ(run.lastTotal, static_cast<qint64>(iMap.size()));
    EXPECT_EQ(log(), std::vector<std::string>{"GET /maps/map.tar bytes=5000- 206"});
}

// An answer that ends short of the size it announced, without an error, lost its connection: the
// rest is asked for from the position written after the retry interval, or the query fails.
TEST_F(HttpQueryTest, AnAnswerThatEndsShortOfItsSizeIsALostConnection)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "with retries" : "without retries");
        // Clears the switches of the round before, so each round starts from a server that behaves
        // normally.
        iServer->control(R"({"reset": true})");
        // The first answer to a range carries only 1000 bytes. Those from 5000 to 5999 arrive, so
        // the repeated request has to begin at 6000.
        iServer->control(R"({"range_limit": 1000, "times": 1})");
        QueryRun run(HttpQuery::OperationGet, mapUrl(), [retry](HttpQuery& query) {
            downloadSettings()(query);
            // An interval of 0 turns the retries off, and the same short answer then ends the
            // query with an error.
            query.SetRetryInterval(retry ? 1 : 0);
        });
        run.query().OnStart(5000);
        ASSERT_TRUE(run.waitFinished()) << story(run);
        if (retry) {
            EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
            EXPECT_EQ(run.connectionsLost, 1);
            EXPECT_TRUE(run.data == iMap.substr(5000));
            EXPECT_EQ(log(), (std::vector<std::string>{"GET /maps/map.tar bytes=5000- 206",
                                                       "GET /maps/map.tar bytes=6000- 206"}));
        } else {
            EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
        }
    }
}

TEST_F(HttpQueryTest, AWholeAnswerToARangeRequestIsReadFromThePosition)
{
    // The server answers 200 with the whole map although a range was asked for. The query has to
    // drop the first 5000 bytes itself, or the consumer would append the beginning of the map at
    // position 5000.
    iServer->control(R"({"ignore_range": true})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart(5000);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap.substr(5000));
    EXPECT_EQ(log(), std::vector<std::string>{"GET /maps/map.tar bytes=5000- 200"});
}

TEST_F(HttpQueryTest, APartialAnswerFromAnotherPlaceIsAnError)
{
    // The answer is a partial one but starts elsewhere than asked. Passing it on would put wrong
    // bytes at position 5000, so nothing of it may reach the consumer.
    iServer->control(R"({"range_shift": 100})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart(5000);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    EXPECT_TRUE(run.data.empty());
}

TEST_F(HttpQueryTest, PositionsBeyond32BitsAreSentWhole)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    // Cut to 32 bits this position would become 3205032704, and the log line below would show it.
    run.query().OnStart(7500000000LL);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError); // beyond the file: 416
    EXPECT_EQ(run.query().HttpStatus(), 416);
    EXPECT_EQ(log(), std::vector<std::string>{"GET /maps/map.tar bytes=7500000000- 416"});
}

TEST_F(HttpQueryTest, ResumingExactlyAtTheEndSucceedsWithoutData)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    // No byte lies at position 1048576 of a map of that size, yet this counts as finished. It is
    // what a download meets that was interrupted after its last byte; a position beyond the end,
    // as in the test above, is an error.
    run.query().OnStart(static_cast<qint64>(iMap.size()));
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data.empty());
}

class HttpErrorStatus : public HttpQueryTest, public testing::WithParamInterface<int>
{};

TEST_P(HttpErrorStatus, EndsWithAnErrorAndItsBodyIsNoData)
{
    // Without "times" the switch holds for every request, and the settings below allow retries. A
    // single request in the log therefore shows that the query gave up by itself and not because a
    // second try succeeded.
    iServer->control("{\"status\": " + std::to_string(GetParam()) + "}");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    EXPECT_EQ(run.query().HttpStatus(), GetParam());
    EXPECT_TRUE(run.data.empty());
    EXPECT_EQ(run.connectionsLost, 0); // HTTP errors are not retried
    EXPECT_EQ(requests(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpErrorStatus, testing::Values(400, 403, 404, 406, 500, 503));

// --- redirects ---------------------------------------------------------------------------------

TEST_F(HttpQueryTest, FollowsARelativeRedirectWithABodyAndKeepsThePosition)
{
    // Only the first request is redirected; the one to the new address is served. It must repeat
    // the range, since the position belongs to the download and not to the address.
    iServer->control(
        R"({"redirect": "/maps/map.tar?moved=1", "redirect_body": "REDIRECT BODY", "times": 1})");
    QueryRun run(HttpQuery::OperationGet, iServer->baseUrl() + "/old/place.tar", downloadSettings());
    run.query().OnStart(5000);
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap.substr(5000)); // the redirect's body is no data
    EXPECT_EQ(log(), (std::vector<std::string>{"GET /old/place.tar bytes=5000- 302",
                                               "GET /maps/map.tar?moved=1 bytes=5000- 206"}));
}

TEST_F(HttpQueryTest, ARedirectNotFollowedIsAnError)
{
    iServer->control(R"({"redirect": "/maps/map.tar", "redirect_body": "BODY"})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(),
                 [](HttpQuery& query) { query.SetFollowRedirects(false); });
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    // The redirect's own status stays readable for the caller, while its body is not passed on as
    // data.
    EXPECT_EQ(run.query().HttpStatus(), 302);
    EXPECT_TRUE(run.data.empty());
}

TEST_F(HttpQueryTest, ARedirectLoopEndsAfterTheLimit)
{
    iServer->control(R"({"redirect_loop": true})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    // The first request and then one for each redirect that may be followed; the redirect after
    // the last of these ends the query.
    EXPECT_EQ(requests(), static_cast<std::size_t>(HttpQuery::kMaxRedirects + 1));
}

TEST_F(HttpQueryTest, RedirectsToOtherSchemesAreRefused)
{
    // The settings follow redirects, so it is the scheme of the target that has to stop this one;
    // otherwise an answer could make the query read a local file.
    iServer->control(R"({"redirect": "file:///etc/passwd"})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    EXPECT_EQ(requests(), 1u);
}

// --- TLS ---------------------------------------------------------------------------------------

class HttpQueryTlsTest : public HttpQueryTest
{
protected:
    // Creates a certificate authority and a server certificate in iCa, then starts a second server
    // that uses them. The plain server of the base class keeps running beside it, and mapUrl(),
    // log() and requests() still refer to that one.
    HttpQueryTlsTest()
    {
        EXPECT_EQ(
            TestSupport::run(TestSupport::shellQuote(HttpTestServer::scriptsFolder() + "/make-test-ca.sh") +
                             " " + TestSupport::shellQuote(iCa.path()) + " >/dev/null 2>&1"),
            0);
        iTlsServer = startServer({"--tls", iCa.file("server.pem"), iCa.file("server.key")});
        // Kept for the destructor, because trustTestCa() changes the default of the whole process,
        // which would carry over into later tests.
        iDefault = QSslConfiguration::defaultConfiguration();
    }
    ~HttpQueryTlsTest() override { QSslConfiguration::setDefaultConfiguration(iDefault); }

    // Replaces the list of authorities with the test's own. A test calls it before it starts the
    // query that is to connect; one that leaves it out sees the server's certificate as untrusted.
    void trustTestCa()
    {
        QSslConfiguration trusting = iDefault;
        trusting.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(iCa.file("ca.pem"))));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    TempDir iCa;
    std::unique_ptr<HttpTestServer> iTlsServer;
    QSslConfiguration iDefault;
};

TEST_F(HttpQueryTlsTest, ATrustedCertificateIsAccepted)
{
    trustTestCa();
    QueryRun run(HttpQuery::OperationGet, iTlsServer->baseUrl() + "/maps/map.tar", downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
}

// Over TLS the head's time counts from the connection made, and a head that goes on still ends.
TEST_F(HttpQueryTlsTest, AHeadThatHasNotEndedInItsTimeEndsTheQuery)
{
    trustTestCa();
    iTlsServer->control(R"({"head_flood": 60})");
    QueryRun run(HttpQuery::OperationGet, iTlsServer->baseUrl() + "/maps/map.tar", [](HttpQuery& query) {
        downloadSettings()(query);
        // Overrides the one second of downloadSettings(), so a pause between header lines cannot
        // end the request before the head's deadline does.
        query.SetTimeout(60); // the head goes on within the one request
        query.SetHeadTimeout(3);
    });
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished(3 * kWaitMs));
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
}

TEST_F(HttpQueryTlsTest, AnUntrustedCertificateFailsWithoutRetries)
{
    // The test's authority has not been made trusted here. Retries are switched on, so no lost
    // connection in the count means that the failed handshake was taken as final.
    QueryRun run(HttpQuery::OperationGet, iTlsServer->baseUrl() + "/maps/map.tar", downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    EXPECT_EQ(run.connectionsLost, 0);
    EXPECT_TRUE(run.data.empty());
}

TEST_F(HttpQueryTlsTest, ARedirectFromHttpsToHttpIsRefused)
{
    trustTestCa();
    // The target is the plain server's map, which exists and would be served, so only the change
    // from https to http can be the reason for the error.
    iTlsServer->control("{\"redirect\": \"" + mapUrl() + "\"}");
    QueryRun run(HttpQuery::OperationGet, iTlsServer->baseUrl() + "/maps/map.tar", downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    EXPECT_EQ(requests(), 0u); // the plain server was never asked
}

// --- proxy -------------------------------------------------------------------------------------

TEST_F(HttpQueryTest, HttpsProxyFromTheEnvironmentCarriesTheRequest)
{
    // The plain server plays the proxy. Names below .invalid never resolve, so the request can
    // succeed only by way of the proxy, and the log shows the full address that a proxy request
    // carries.
    qputenv("https_proxy", QByteArray::fromStdString(iServer->baseUrl()));
    // An exception list set on the machine could exempt the host and bypass the proxy.
    qunsetenv("no_proxy");
    QueryRun run(HttpQuery::OperationGet, "http://maps.invalid/maps/map.tar", downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    // An assertion that fails above returns before this line; the fixture's constructor clears the
    // variable for the next test in that case.
    qunsetenv("https_proxy");
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    EXPECT_EQ(log(), std::vector<std::string>{"GET http://maps.invalid/maps/map.tar - 200"});
}

// --- lost connections, time-outs and retries ----------------------------------------------------

TEST_F(HttpQueryTest, ADroppedConnectionIsResumedAfterTheRetryInterval)
{
    // The connection breaks once, after 300000 of the 1048576 bytes. The second request asks for
    // the rest from 300000, and the total reported must stay that of the whole map.
    iServer->control(R"({"drop_after": 300000, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_EQ(run.connectionsLost, 1);
    EXPECT_TRUE(run.data == iMap);
    EXPECT_EQ(log(),
              (std::vector<std::string>{"GET /maps/map.tar - 200", "GET /maps/map.tar bytes=300000- 206"}));
    EXPECT_EQ(run.lastTotal, static_cast<qint64>(iMap.size()));
}

TEST_F(HttpQueryTest, ADroppedConnectionWithoutRetryIsAnError)
{
    iServer->control(R"({"drop_after": 300000, "times": 1})");
    // No settings are applied, and a query left at its defaults does not retry.
    QueryRun run(HttpQuery::OperationGet, mapUrl());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(HttpQueryTest, SilenceBeyondTheTimeoutIsALostConnection)
{
    // The server falls silent for 3 seconds, well over the time-out of 1, and only on the first
    // request.
    iServer->control(R"({"stall": 3, "stall_after": 200000, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_EQ(run.connectionsLost, 1);
    EXPECT_TRUE(run.data == iMap);
    const auto lines = log();
    ASSERT_EQ(lines.size(), 2u);
    // Only the form of the range is checked, since this test does not rely on how far the query
    // had read when it gave up. The comparison of the data above shows that no byte was lost or
    // came twice.
    EXPECT_TRUE(QRegularExpression("^GET /maps/map.tar bytes=\\d+- 206$")
                    .match(QString::fromStdString(lines[1]))
                    .hasMatch())
        << lines[1];
}

TEST_F(HttpQueryTest, ATimeoutWithoutRetryEndsTheQuery)
{
    iServer->control(R"({"hold": true, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) { query.SetTimeout(1); });
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished()); // the server never answers
    EXPECT_EQ(run.results[0], HttpQuery::QueryError);
}

// A head that goes on, as a flood or a byte a second, never reaches the query; within the one
// request (its silence is longer) the head's deadline ends the query.
TEST_F(HttpQueryTest, AHeadThatHasNotEndedInItsTimeEndsTheQuery)
{
    for (const char* faults : {R"({"head_flood": 60})", R"({"head_drip": 1, "header_line_bytes": 200})"}) {
        SCOPED_TRACE(faults);
        iServer->control(R"({"reset": true})");
        iServer->control(faults);
        QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) {
            downloadSettings()(query);
            // With a second's time-out, the line that grows by one byte a second could be taken
            // for silence, and the query would then retry instead of ending at the head's
            // deadline.
            query.SetTimeout(60);
            query.SetHeadTimeout(3);
        });
        run.query().OnStart();
        ASSERT_TRUE(run.waitFinished(3 * kWaitMs));
        EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
        // Retries are on, yet a head that outlasts its deadline ends the query for good and is not
        // counted as a lost connection.
        EXPECT_EQ(run.connectionsLost, 0);
    }
}

// Silence ends a request before its head's deadline; the retry's request has a deadline of its
// own, so requests that are never answered, one after the other, are retried for as long as it
// takes.
TEST_F(HttpQueryTest, EachRequestHasAHeadDeadlineOfItsOwn)
{
    iServer->control(R"({"hold": true})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) {
        downloadSettings()(query);
        // Each request ends after 1 second of silence, below its 2 seconds for the head. Four
        // losses with three waits of a second between them take about 7 seconds, so a single
        // deadline for the whole query would have struck long before.
        query.SetHeadTimeout(2);
    });
    run.query().OnStart();
    // The second condition ends the wait as soon as the query finishes wrongly, without sitting
    // out the full time.
    ASSERT_TRUE(run.waitFor([&] { return run.connectionsLost >= 4 || !run.results.empty(); })) << story(run);
    EXPECT_TRUE(run.results.empty()) << story(run);
    // The server answers again, and the next retry brings the whole map.
    iServer->control(R"({"reset": true})");
    ASSERT_TRUE(run.waitFinished()) << story(run);
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
    EXPECT_TRUE(run.data == iMap);
}

// A byte every 100 ms is never a second of silence, but far below a minimum rate of 1000 bytes
// a second: the connection counts as lost and the transfer is resumed, or ends without retries.
TEST_F(HttpQueryTest, ADripBelowTheMinimumRateIsALostConnection)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "with retries" : "without retries");
        // Only one request in each round drips; the one that resumes it is served at normal speed,
        // so the map still becomes complete.
        iServer->control(R"({"pace": 1, "pace_delay": 0.1, "times": 1})");
        QueryRun run(HttpQuery::OperationGet, mapUrl(), [retry](HttpQuery& query) {
            downloadSettings()(query);
            query.SetRetryInterval(retry ? 1 : 0);
            query.SetMinimumRate(1000, 1);
        });
        run.query().OnStart();
        ASSERT_TRUE(run.waitFinished());
        if (retry) {
            EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
            EXPECT_EQ(run.connectionsLost, 1);
            EXPECT_TRUE(run.data == iMap);
        } else {
            EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
        }
    }
}

TEST_F(HttpQueryTest, ARefusedConnectionIsRetried)
{
    // Fetched now because mapUrl() needs the server object that the next line destroys.
    const std::string url = mapUrl();
    iServer.reset(); // nothing listens on the port now
    QueryRun run(HttpQuery::OperationGet, url, downloadSettings());
    run.query().OnStart();
    // Two losses show that the query keeps trying after a failed retry. It would go on like this,
    // so the test ends it with a stop.
    ASSERT_TRUE(run.waitFor([&] { return run.connectionsLost >= 2; }));
    EXPECT_TRUE(run.results.empty());
    run.query().OnStop();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryStopped});
}

// --- throttling --------------------------------------------------------------------------------

TEST_F(HttpQueryTest, AConsumerThatFallsBehindThrottlesAndTheTransferResumesFromThePosition)
{
    iServer->control(R"({"pace": 16384, "pace_delay": 0.005, "times": 1})");
    // At most 4 chunks may wait. With a consumer that takes none, the pieces of 16384 bytes soon
    // exceed that.
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings(4));
    run.consume = false;
    run.query().OnStart();
    ASSERT_TRUE(run.waitState(HttpQuery::StateChunksLimit));
    // The position counts what has been received, taken or not. The chunks still waiting are
    // delivered later from the query, so the next request has to continue right behind them, which
    // the last check compares.
    const qint64 position = run.query().Position();
    // A start while throttled changes nothing.
    run.query().OnStart(0);
    // Without this the state could be read before the query's thread has dealt with the start, and
    // the check would prove nothing.
    run.sync();
    EXPECT_EQ(run.query().GetState(), HttpQuery::StateChunksLimit);
    EXPECT_TRUE(run.results.empty());
    // Switched on before the chunks are taken, because taking them lets the transfer go on and the
    // new chunks need someone to collect them.
    run.consume = true;
    run.takeAll();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    const auto lines = log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "GET /maps/map.tar bytes=" + std::to_string(position) + "- 206");
}

TEST_F(HttpQueryTest, AConsumerBehindTheHoldBackBoundLeavesTheConnectionWaitingWithoutANewRequest)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) {
        // The limit of 1024 chunks is far off here, so it is the bound in bytes that holds the
        // transfer back.
        downloadSettings(1024)(query); // a time-out of 1 s
        query.SetReadBufferSize(16384);
        query.SetHoldBackBytes(65536);
    });
    run.consume = false;
    run.query().OnStart(0);
    // Longer than the time-out: the query waits for us, which is no lost connection.
    QTest::qWait(1500);
    EXPECT_EQ(run.query().GetState(), HttpQuery::StateInProgress);
    EXPECT_EQ(run.connectionsLost, 0);
    EXPECT_TRUE(run.results.empty());
    // Taken from the network: the bound and at most one read of the network layer beyond it.
    EXPECT_GE(run.query().Position(), 65536);
    // That is 131072 bytes, an eighth of the map; the rest has not been read from the connection.
    EXPECT_LE(run.query().Position(), 65536 + 4 * 16384);
    run.consume = true;
    run.takeAll();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    // One request for the whole map: the same connection went on after the pause, unlike at the
    // chunk limit, where the query asks again from its position.
    EXPECT_EQ(log(), std::vector<std::string>{"GET /maps/map.tar - 200"});
}

TEST_F(HttpQueryTest, TheMapLimitOf1024ChunksThrottlesAtThe1025th)
{
    // Pieces far apart arrive as separate chunks.
    iServer->control(R"({"pace": 64, "pace_delay": 0.001, "times": 1})");
    // Pieces of 64 bytes make up to 16384 chunks of the map, far more than the limit, even if some
    // of them arrive together.
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings(1024));
    run.consume = false;
    run.query().OnStart();
    ASSERT_TRUE(run.waitState(HttpQuery::StateChunksLimit, 30000));
    int chunks = 0;
    while (!run.query().TakeChunk().isEmpty())
        ++chunks;
    // The limit is the number that may wait, and the query stops when one more has come: that
    // chunk, the 1025th, is kept and not thrown away.
    EXPECT_EQ(chunks, 1025);
    // Ends the slow pace, so the rest of the map comes quickly.
    iServer->control(R"({"reset": true})");
    run.consume = true;
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    // The counting loop discarded its chunks, so the data is incomplete and the position has to
    // tell that everything was received.
    EXPECT_EQ(run.query().Position(), static_cast<qint64>(iMap.size()));
}

// --- pause, start and stop in every state --------------------------------------------------------

TEST_F(HttpQueryTest, PauseAndResumeContinueFromThePosition)
{
    // Slows the transfer down so that the pause arrives in the middle of it; at full speed the map
    // could be complete before.
    iServer->control(R"({"pace": 16384, "pace_delay": 0.01, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart();
    ASSERT_TRUE(run.waitFor([&] { return run.data.size() > 100000; }));
    run.query().OnPause();
    ASSERT_TRUE(run.waitState(HttpQuery::StatePaused));
    // Chunks announced before the pause may still be waiting as queued signals. Only once they are
    // collected does the size taken next equal the query's position.
    run.sync();
    const std::size_t received = run.data.size();
    QTest::qWait(1500); // longer than the time-out: a paused query stays paused
    EXPECT_EQ(run.data.size(), received);
    EXPECT_EQ(run.connectionsLost, 0);
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    const auto lines = log();
    ASSERT_EQ(lines.size(), 2u);
    // The resumed request starts exactly where the consumer stood, so the pause neither dropped
    // nor repeated a byte.
    EXPECT_EQ(lines[1], "GET /maps/map.tar bytes=" + std::to_string(received) + "- 206");
}

TEST_F(HttpQueryTest, AStartDuringTheRetryWaitSendsTheRequestAtOnce)
{
    iServer->control(R"({"drop_after": 300000, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) {
        query.SetTimeout(1);
        // With an hour between retries, only the second start can bring the query to its end
        // within the wait.
        query.SetRetryInterval(3600);
    });
    run.query().OnStart();
    ASSERT_TRUE(run.waitState(HttpQuery::StateRetryConnect));
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished()); // long before the retry interval
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    EXPECT_EQ(log(),
              (std::vector<std::string>{"GET /maps/map.tar - 200", "GET /maps/map.tar bytes=300000- 206"}));
}

// The connection is lost through a silence the query notices itself: a connection closed before the
// answer was read may be sent again by the network layer unseen, on a loaded machine.
TEST_F(HttpQueryTest, APauseDuringTheRetryWaitPausesAndAStartThenWaitsNoLonger)
{
    // The server sends 300000 bytes and then keeps the connection open in silence, so the loss
    // comes from the query's own time-out of one second.
    iServer->control(R"({"hold": true, "stall_after": 300000, "times": 1})");
    QueryRun run(HttpQuery::OperationGet, mapUrl(), [](HttpQuery& query) {
        query.SetTimeout(1);
        query.SetRetryInterval(2);
    });
    run.query().OnStart();
    ASSERT_TRUE(run.waitState(HttpQuery::StateRetryConnect)) << story(run);
    EXPECT_EQ(requests(), 1u);
    run.query().OnPause();
    ASSERT_TRUE(run.waitState(HttpQuery::StatePaused));
    // Half a second longer than the retry interval. No second request may have been sent, so the
    // pause has to cancel the waiting retry.
    QTest::qWait(2500); // the retry would have come by now
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(run.query().GetState(), HttpQuery::StatePaused);
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    EXPECT_EQ(run.results[0], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
}

struct StopCase
{
    const char* label;
    const char* faults;                  // server switches before the start
    int chunksLimit;                     // 0: none
    HttpQuery::State reached;            // state in which the stop arrives
    std::function<void(QueryRun&)> then; // brings the query there after the start (optional)
    // Found by GoogleTest, which then prints the label for the parameter instead of its raw bytes.
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.label; }
};

class StopInEveryState : public HttpQueryTest, public testing::WithParamInterface<StopCase>
{};

TEST_P(StopInEveryState, EndsWithQueryStoppedAndNothingFollows)
{
    const StopCase& c = GetParam();
    if (*c.faults)
        iServer->control(c.faults);
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings(c.chunksLimit));
    // With a limit the consumer must hold back, or the chunks would be taken as they come and the
    // throttled state never reached.
    run.consume = c.chunksLimit == 0;
    run.query().OnStart();
    if (c.then)
        c.then(run);
    // The stop may be sent only once the state is there; otherwise the case would test a stop in
    // some other state.
    ASSERT_TRUE(run.waitState(c.reached)) << story(run);
    run.query().OnStop();
    ASSERT_TRUE(run.waitFinished());
    // Counted when the stop has been reported and again after the wait, so a time-out or retry
    // still pending would show up as a further request.
    const std::size_t asked = requests();
    QTest::qWait(2200); // past time-out and retry interval
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryStopped});
    EXPECT_EQ(run.query().GetState(), HttpQuery::StateCompleted);
    EXPECT_EQ(requests(), asked);
}

// Each case needs switches that bring its state about: silence after 1000 bytes leads to the retry
// wait and repeats on every request, and two waiting chunks are soon exceeded. The labels become
// part of the test names, so they must differ and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, StopInEveryState,
    testing::Values(
        StopCase{"in_progress",
                 R"({"stall": 5, "stall_after": 1000, "times": 1})",
                 0,
                 HttpQuery::StateInProgress,
                 {}},
        StopCase{"paused", R"({"stall": 5, "stall_after": 1000, "times": 1})", 0, HttpQuery::StatePaused,
                 [](QueryRun& run) { run.query().OnPause(); }},
        // Silent after 1000 bytes rather than closed (see APauseDuringTheRetryWait...).
        StopCase{"waiting_to_retry",
                 R"({"hold": true, "stall_after": 1000})",
                 0,
                 HttpQuery::StateRetryConnect,
                 {}},
        StopCase{"throttled", R"({"pace": 16384, "pace_delay": 0.005})", 2, HttpQuery::StateChunksLimit, {}}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.label); });

TEST_F(HttpQueryTest, AStopBeforeTheStartOrAfterTheEndEmitsNothing)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    // Leaves the query in its initial state, from which it can still be started, unlike a
    // DocumentQuery, which does not start after an early stop.
    run.query().OnStop();
    run.sync();
    EXPECT_TRUE(run.results.empty());
    EXPECT_EQ(run.query().GetState(), HttpQuery::StateInitial);
    run.query().OnStart();
    ASSERT_TRUE(run.waitFinished());
    run.query().OnStop();
    run.sync();
    // Still the one success: the stop after the end adds no second result.
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
}

TEST_F(HttpQueryTest, ACompletedQueryStartsAfresh)
{
    QueryRun run(HttpQuery::OperationGet, mapUrl(), downloadSettings());
    run.query().OnStart(1000);
    ASSERT_TRUE(run.waitFinished());
    // Removes what the first run delivered from position 1000 on, so the comparison sees the
    // second run alone.
    run.data.clear();
    run.query().OnStart(0);
    // The first result is still in the list, so waitFinished() would return at once.
    ASSERT_TRUE(run.waitFor([&] { return run.results.size() == 2; }));
    EXPECT_EQ(run.results[1], HttpQuery::QuerySuccess);
    EXPECT_TRUE(run.data == iMap);
    // The second request carries no range: the position of the first run is not carried over.
    EXPECT_EQ(log(),
              (std::vector<std::string>{"GET /maps/map.tar bytes=1000- 206", "GET /maps/map.tar - 200"}));
}

} // namespace

// --- small documents ----------------------------------------------------------------------------

namespace {

TEST_F(HttpQueryTest, ADocumentQuerySendsItemsInNameOrderAndReadsTheAnswer)
{
    // Once as the server answers by default and once in chunked encoding, which must give the same
    // body.
    for (const char* faults : {R"({"reset": true})", R"({"chunked": true})"}) {
        SCOPED_TRACE(faults);
        iServer->control(faults);
        DocumentRun run(iServer->baseUrl() + "/package/allrelated");
        run.query.SetRawHeader("Accept", "application/xml");
        ASSERT_TRUE(run.run());
        EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
        EXPECT_EQ(run.query.HttpStatus(), 200);
        EXPECT_EQ(run.query.Body().toStdString(), FullMapDocuments::RelatedPackages({"CP-2", "CP-3"}));
    }
    EXPECT_EQ(log(), (std::vector<std::string>{"GET /package/allrelated?id=CP-1&key=*** - 200",
                                               "GET /package/allrelated?id=CP-1&key=*** - 200"}));
}

TEST_F(HttpQueryTest, ADocumentQueryEndsWithAnErrorForAnErrorStatusOrNoServer)
{
    // Only one request is refused, and the query still ends with an error, since it does not ask
    // again.
    iServer->control(R"({"status": 404, "times": 1})");
    DocumentRun refused(iServer->baseUrl() + "/package/allrelated");
    ASSERT_TRUE(refused.run());
    EXPECT_EQ(refused.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    EXPECT_EQ(refused.query.HttpStatus(), 404);

    const std::string url = iServer->baseUrl() + "/package/allrelated";
    iServer.reset(); // nothing listens on the port now
    DocumentRun absent(url);
    ASSERT_TRUE(absent.run());
    EXPECT_EQ(absent.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    // 0 means that no answer came, which sets this case apart from the error status above.
    EXPECT_EQ(absent.query.HttpStatus(), 0);
}

struct HostileCase
{
    const char* label;
    const char* faults;
    int timeoutSeconds; // the request's silence time-out
    int withinMs;       // the query has ended by then (times GEODRIFT_TEST_TIME_SCALE)
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.label; }
};

class HostileService : public HttpQueryTest, public testing::WithParamInterface<HostileCase>
{};

// No answer holds the query's thread: a flood is refused as it comes, long before the time-out,
// and a trickle ends at the deadline, although it is never silent for a whole time-out.
TEST_P(HostileService, EndsTheDocumentQueryInBoundedTime)
{
    const HostileCase& c = GetParam();
    iServer->control(c.faults);
    DocumentRun run(iServer->baseUrl() + "/package/allrelated", c.timeoutSeconds);
    // Waits longer than the case allows, so a query that ends too late still reports its time and
    // fails at the bound below instead of at this wait.
    ASSERT_TRUE(run.run(TestSupport::scaledMs(c.withinMs) + kWaitMs));
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    EXPECT_LT(run.elapsedMs, TestSupport::scaledMs(c.withinMs));
}

// In the floods an hour's time-out rules out silence as the cause, so an end within 30 seconds
// must come from the refusal itself. The trickles have a time-out of 1 second and should end after
// kDeadlineFactor seconds, to which 10 seconds are added as a margin; a thousand header lines at
// 0.3 seconds each would take 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileService,
    // Bounds with room for a busy machine, far from what the answer would take otherwise: an hour's
    // time-out, trickles that would go on well past the deadline, an answer that never comes.
    testing::Values(HostileCase{"hundred_thousand_header_lines", R"({"header_lines": 100000})", 3600, 30000},
                    HostileCase{"one_header_of_a_megabyte",
                                R"({"header_lines": 1, "header_line_bytes": 1000000})", 3600, 30000},
                    HostileCase{"a_header_line_every_300_ms",
                                R"({"header_lines": 1000, "header_delay": 0.3})", 1,
                                DocumentQuery::kDeadlineFactor * 1000 + 10000},
                    HostileCase{"a_body_byte_every_300_ms", R"({"pace": 1, "pace_delay": 0.3})", 1,
                                DocumentQuery::kDeadlineFactor * 1000 + 10000},
                    HostileCase{"silence", R"({"hold": true})", 1, 30000}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

TEST_F(HttpQueryTest, ADocumentQueryStopsOnceAndNotBeforeItsStart)
{
    // Meant for the second query: the first one sends no request, so it does not use up the single
    // stall.
    iServer->control(R"({"stall": 5, "times": 1})");
    DocumentRun run(iServer->baseUrl() + "/package/allrelated");
    run.query.OnStop(); // before the start: nothing to tell, and no start afterwards
    run.query.OnStart();
    QTest::qWait(200);
    EXPECT_TRUE(run.results.empty());
    // The start after the stop sent nothing at all, so the query was not merely silent about its
    // result.
    EXPECT_TRUE(log().empty());

    // The server stalls for 5 seconds and the time-out is 3, so neither an answer nor a time-out
    // can come before the stop 200 ms after the start.
    DocumentRun stopped(iServer->baseUrl() + "/package/allrelated", 3);
    stopped.query.OnStart();
    QTest::qWait(200);
    stopped.query.OnStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stopped.results.empty(); }, kWaitMs));
    // Leaves time for a second result, which would make the list differ.
    QTest::qWait(200);
    EXPECT_EQ(stopped.results, std::vector<HttpQuery::Result>{HttpQuery::QueryStopped});
}

TEST_F(HttpQueryTest, ADocumentQueryGoesThroughTheProxyOfTheEnvironment)
{
    // As for HttpQuery above, the plain server acts as the proxy for a host name that cannot be
    // resolved.
    qputenv("https_proxy", QByteArray::fromStdString(iServer->baseUrl()));
    qunsetenv("no_proxy");
    DocumentRun run("http://maps.invalid/package/allrelated");
    ASSERT_TRUE(run.run());
    qunsetenv("https_proxy");
    EXPECT_EQ(run.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
    EXPECT_EQ(run.query.Body().toStdString(), FullMapDocuments::RelatedPackages({"CP-2", "CP-3"}));
    EXPECT_EQ(log(),
              std::vector<std::string>{"GET http://maps.invalid/package/allrelated?id=CP-1&key=*** - 200"});
}

TEST_F(HttpQueryTlsTest, ADocumentQueryTrustsOnlyAVerifiedCertificate)
{
    const std::string url = iTlsServer->baseUrl() + "/package/allrelated";
    // Runs before the test's authority is trusted. The same address succeeds after trustTestCa(),
    // so the certificate alone makes the difference.
    DocumentRun untrusted(url);
    ASSERT_TRUE(untrusted.run());
    EXPECT_EQ(untrusted.results, std::vector<HttpQuery::Result>{HttpQuery::QueryError});
    trustTestCa();
    DocumentRun trusted(url);
    ASSERT_TRUE(trusted.run());
    EXPECT_EQ(trusted.results, std::vector<HttpQuery::Result>{HttpQuery::QuerySuccess});
    EXPECT_EQ(trusted.query.Body().toStdString(), FullMapDocuments::RelatedPackages({"CP-2", "CP-3"}));
}

} // namespace
