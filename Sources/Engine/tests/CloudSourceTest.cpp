// The HTTP update source against a real update service on 127.0.0.1, with curl as the reference
// client.
#include "ErrorCapture.h"
#include "RecordingFetchObserver.h"
#include "RecordingLogger.h"

#include "sources/CChartfixSourceCloud.h"

#include "Files.h"
#include "ServedMirror.h"
#include "TempDir.h"
#include "TestCertificateAuthority.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ChartfixTest::RecordingFetchObserver;
using ChartfixTest::Thrown;
using TestSupport::ServedMirror;

namespace {

// Builds the same bytes on each run, so a body can be compared exactly. The i / 997 term shifts
// the pattern, which would otherwise repeat every 256 bytes: index 997 gives 188 instead of 187.
// Misplaced blocks therefore show up as a difference.
std::string SampleContent(std::size_t aSize)
{
    std::string content(aSize, '\0');
    for (std::size_t i = 0; i < aSize; ++i)
        content[i] = static_cast<char>((i * 31 + i / 997) & 0xFF);
    return content;
}

// Takes the wording from the linked libcurl, so the expected texts hold when its messages change.
std::string CurlText(CURLcode aCode)
{
    return std::string("cURL: ") + curl_easy_strerror(aCode);
}

// Gives each test its own folder and its own service over that folder's mirror. The order of the
// members matters: iServed is built from iFolder, so it must be declared after it, and it is
// destroyed first. The files are written in the constructor body, when the service object already
// exists.
class CloudSource : public testing::Test
{
protected:
    CloudSource()
    {
        TestSupport::writeFile(iFolder.file("mirror/00000001/00000002/00000003/PRODUCT.NUC"), iContent);
        TestSupport::writeFile(iFolder.file("mirror/1/a b+c.SQL"), "spaces and plus");
    }

    // What the source writes for one path, or the class and text of its failure.
    std::string Fetch(const CChartfixSourceCloud& aSource, const std::string& aPath,
                      Veltor::Nds::Update::IFetchObserver& aObserver)
    {
        std::ostringstream out;
        const std::string thrown = Thrown([&] { aSource.fetch(aPath, out, aObserver); });
        // The body is kept even when the fetch failed, so a test can check how much was written
        // before the error.
        iBody = out.str();
        return thrown;
    }

    // Builds a new source for each call, with the key carried inside the URI and no separate key
    // argument. A result of "nothing" means that no exception was thrown.
    std::string Fetch(const std::string& aPath)
    {
        RecordingFetchObserver observer;
        return Fetch(CChartfixSourceCloud(iServed.sourceUri(), "", "", iFolder.path()), aPath, observer);
    }

    TestSupport::TempDir iFolder;
    // At 3145745 bytes the file is large enough to be cut off or cancelled partway, which the
    // tests of broken and cancelled transfers rely on.
    const std::string iContent = SampleContent(3 * 1024 * 1024 + 17);
    ServedMirror iServed{iFolder.file("mirror")};
    std::string iBody;
    const std::string iCatalog = "00000001/00000002/00000003/PRODUCT.NUC";
};

} // namespace

TEST_F(CloudSource, FetchesAFileAsCurlDoes)
{
    ChartfixTest::ScopedRecordingLogger logger;
    RecordingFetchObserver observer;
    const CChartfixSourceCloud source(iServed.sourceUri(), "", "", iFolder.path());
    EXPECT_EQ(Fetch(source, iCatalog, observer), "nothing");
    EXPECT_EQ(iBody, iContent);
    ASSERT_FALSE(observer.Progress().empty());
    // Progress must end at exactly 100 and may repeat a value on the way, but not fall back.
    EXPECT_EQ(observer.Progress().back(), 100);
    EXPECT_TRUE(std::is_sorted(observer.Progress().begin(), observer.Progress().end()));

    // The reference client on the same request gets the same bytes.
    const std::string url = iServed.sourceUri() + "&uri=" + iCatalog;
    // The noproxy option keeps a proxy set in the environment from coming between curl and the
    // local service.
    ASSERT_EQ(TestSupport::run("curl -s --noproxy '*' -o " +
                               TestSupport::shellQuote(iFolder.file("curl.out")) + " " +
                               TestSupport::shellQuote(url)),
              0);
    EXPECT_EQ(TestSupport::readFile(iFolder.file("curl.out")), iBody);

    EXPECT_EQ(iServed.server().requestLines().front(), "GET /update?key=***&uri=" + iCatalog + " - 200");
    EXPECT_TRUE(logger->Contains("I CChartfixSourceCloud::fetch(aUri=" + iCatalog + ")"));
    EXPECT_FALSE(logger->Contains(iServed.accessKey())) << "the access key is never logged";
}

TEST_F(CloudSource, NamesArePercentEncoded)
{
    // A bare plus in a query can be read as a space, so it has to become %2B, while the space
    // becomes %20. The slash stays as it is, because it separates the parts of the path.
    EXPECT_EQ(Fetch("1/a b+c.SQL"), "nothing");
    EXPECT_EQ(iBody, "spaces and plus");
    EXPECT_EQ(iServed.server().requestLines().front(), "GET /update?key=***&uri=1/a%20b%2Bc.SQL - 200");
}

TEST_F(CloudSource, KeyGivenApartFromTheUri)
{
    RecordingFetchObserver observer;
    // The service URL has no query yet, so uri opens it and the key is appended last. With a URI
    // that already holds the key, as in the other tests, the order is reversed.
    const CChartfixSourceCloud source(iServed.serviceUrl(), "", iServed.accessKey(), iFolder.path());
    EXPECT_EQ(Fetch(source, iCatalog, observer), "nothing");
    EXPECT_EQ(iServed.server().requestLines().front(), "GET /update?uri=" + iCatalog + "&key=*** - 200");
}

TEST_F(CloudSource, UnsafeNamesAreRefusedBeforeAnyRequest)
{
    EXPECT_EQ(Fetch("../secret"), "UpdateSourceError: Refusing unsafe resource name: ../secret");
    EXPECT_EQ(Fetch("/etc/passwd"), "UpdateSourceError: Refusing unsafe resource name: /etc/passwd");
    // An empty request list proves that the name is checked before the service is contacted.
    EXPECT_TRUE(iServed.server().requestLines().empty());
}

TEST_F(CloudSource, HttpErrors)
{
    const std::string prefix = ": cURL: fetching data failed with HTTP code: ";
    EXPECT_EQ(Fetch("1/missing.SQL"), "ResourceNotFoundError" + prefix + "404");
    RecordingFetchObserver observer;
    EXPECT_EQ(Fetch(CChartfixSourceCloud(iServed.serviceUrl() + "?key=wrong", "", "", iFolder.path()),
                    iCatalog, observer),
              "AccessDenied" + prefix + "403");
    struct Case
    {
        int status;
        const char* errorClass;
    };
    for (const Case& c :
         {Case{410, "ResourceNotFoundError"}, Case{401, "AccessDenied"}, Case{407, "AccessDenied"},
          Case{500, "CommunicationError"}, Case{503, "CommunicationError"}}) {
        // The answer is set for one request only, so each case starts from a service that behaves
        // normally again.
        iServed.server().control(R"({"status": )" + std::to_string(c.status) + R"(, "times": 1})");
        EXPECT_EQ(Fetch(iCatalog), c.errorClass + prefix + std::to_string(c.status));
        // The error page lands in the output too, for example "410" and a line break. A caller
        // must therefore go by the exception and not by whether bytes were written.
        EXPECT_EQ(iBody, std::to_string(c.status) + "\n") << "the body is written as it arrives";
    }
}

TEST_F(CloudSource, BrokenTransfers)
{
    iServed.server().control(R"({"drop_after": 100000, "times": 1})");
    EXPECT_EQ(Fetch(iCatalog), "UpdateSourceError: " + CurlText(CURLE_PARTIAL_FILE));
    // The bytes that came before the connection dropped have already been written when the error
    // is thrown.
    EXPECT_EQ(iBody.size(), 100000u);

    // A server that sends nothing: the low-speed limit ends the transfer.
    iServed.server().control(R"({"stall": 3, "times": 1})");
    RecordingFetchObserver observer;
    CChartfixSourceCloud impatient(iServed.sourceUri(), "", "", iFolder.path());
    // The limit of 1 lies below the stall of 3, so the timeout is reached before the service
    // answers.
    impatient.SetLowSpeedTime(1);
    EXPECT_EQ(Fetch(impatient, iCatalog, observer),
              "NoNetworkConnectionError: No network connection: " + CurlText(CURLE_OPERATION_TIMEDOUT));

    const CChartfixSourceCloud nobody("http://127.0.0.1:1/update?key=k", "", "", iFolder.path());
    EXPECT_EQ(Fetch(nobody, iCatalog, observer),
              "NoNetworkConnectionError: No network connection: " + CurlText(CURLE_COULDNT_CONNECT));
}

// A hostile service announces a length and goes on sending: the answer is cut off where its
// length ends, with libcurl's error for it.
TEST_F(CloudSource, AnswerLongerThanItsContentLengthIsCutOff)
{
    // Unlike the other faults this one has no "times" entry. The 1048576 extra bytes must not
    // reach the output, so the body may be no longer than the real file.
    iServed.server().control(R"({"overlong": 1048576})");
    EXPECT_EQ(Fetch(iCatalog), "UpdateSourceError: " + CurlText(CURLE_FILESIZE_EXCEEDED));
    EXPECT_LE(iBody.size(), iContent.size());
}

TEST_F(CloudSource, RedirectsAreBoundedAndStayOnHttp)
{
    // Followed within the service.
    iServed.server().control(R"({"redirect": ")" + iServed.sourceUri() + "&uri=1/a%20b%2Bc.SQL" +
                             R"(", "times": 1})");
    // The catalog is asked for but the small file arrives, which shows that the redirect was
    // really followed.
    EXPECT_EQ(Fetch(iCatalog), "nothing");
    EXPECT_EQ(iBody, "spaces and plus");

    iServed.server().control(R"({"redirect_loop": true})");
    EXPECT_EQ(Fetch(iCatalog),
              "NoNetworkConnectionError: No network connection: " + CurlText(CURLE_TOO_MANY_REDIRECTS));
    // The reset ends the loop but keeps the request list, which is read next.
    iServed.server().control(R"({"reset": true})");
    const auto lines = iServed.server().requestLines();
    // Two requests come from the redirect that was followed, one starts the loop, and each
    // permitted redirect adds one more.
    EXPECT_EQ(lines.size(), 2u + 1u + CChartfixSourceCloud::kMaxRedirects);

    // The schemes are refused by libcurl itself, so nothing of the target is read into the output.
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
        iServed.server().control(R"({"redirect": ")" + std::string(target) + R"(", "times": 1})");
        EXPECT_EQ(Fetch(iCatalog), "UpdateSourceError: " + CurlText(CURLE_UNSUPPORTED_PROTOCOL)) << target;
        EXPECT_TRUE(iBody.empty()) << target;
    }
}

TEST_F(CloudSource, ObserverThatThrowsCancelsTheTransfer)
{
    RecordingFetchObserver cancelling(2);
    const CChartfixSourceCloud source(iServed.sourceUri(), "", "", iFolder.path());
    // The observer's exception ends the transfer through libcurl's callback, and the caller sees
    // UpdateCancel with libcurl's text attached.
    EXPECT_EQ(Fetch(source, iCatalog, cancelling),
              "UpdateCancel: Transfer aborted by observer: " + CurlText(CURLE_ABORTED_BY_CALLBACK));
    EXPECT_LT(iBody.size(), iContent.size());
}

TEST_F(CloudSource, WriteFailures)
{
    RecordingFetchObserver observer;
    // A stream that was not opened fails on its first write, which stands in for a target that
    // can't be written.
    std::ofstream broken;
    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceCloud(iServed.sourceUri(), "", "", iFolder.path())
                      .fetch(iCatalog, broken, observer);
              }),
              "NoWriteAccessError: Error during file copy");
    EXPECT_EQ(
        Thrown([&] {
            // The stream fails in the same way, but the folder is now /proc, which reports no free
            // space. The folder given to the constructor thus decides which of the two errors a
            // failed write becomes.
            CChartfixSourceCloud(iServed.sourceUri(), "", "", "/proc").fetch(iCatalog, broken, observer);
        }),
        "NoStorageSpaceError: Error: Out of disk space");
}

// HTTPS with a certificate authority made by openssl: the right CA passes, another is refused.
TEST(CloudSourceTls, PeerIsVerifiedAgainstTheBundle)
{
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("mirror/1/f.bin"), "over tls");
    const TestSupport::TestCertificateAuthority authority;
    // This authority did not sign the server's certificate, so its bundle must lead to a refusal.
    const TestSupport::TestCertificateAuthority stranger;
    ServedMirror served(folder.file("mirror"), authority.serverArguments());
    // Confirms that the service really speaks HTTPS, as the checks below would mean little over
    // plain HTTP. Searching backwards from position 0 matches only at the start.
    ASSERT_EQ(served.sourceUri().rfind("https://", 0), 0u);
    RecordingFetchObserver observer;
    std::ostringstream out;

    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceCloud(served.sourceUri(), authority.caPath(), "", folder.path())
                      .fetch("1/f.bin", out, observer);
              }),
              "nothing");
    EXPECT_EQ(out.str(), "over tls");
    EXPECT_EQ(TestSupport::run("curl -s --noproxy '*' --cacert " +
                               TestSupport::shellQuote(authority.caPath()) + " -o /dev/null " +
                               TestSupport::shellQuote(served.sourceUri() + "&uri=1/f.bin")),
              0);

    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceCloud(served.sourceUri(), stranger.caPath(), "", folder.path())
                      .fetch("1/f.bin", out, observer);
              }),
              "AccessDenied: Access denied: " + CurlText(CURLE_PEER_FAILED_VERIFICATION));
    EXPECT_NE(TestSupport::run("curl -s --noproxy '*' --cacert " +
                               TestSupport::shellQuote(stranger.caPath()) + " -o /dev/null " +
                               TestSupport::shellQuote(served.sourceUri() + "&uri=1/f.bin")),
              0);
    // A bundle that can't be read must end the fetch and not fall back to other certificates. The
    // error class is the same as for an unknown authority, and only libcurl's text tells them
    // apart.
    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceCloud(served.sourceUri(), folder.file("missing.pem"), "", folder.path())
                      .fetch("1/f.bin", out, observer);
              }),
              "AccessDenied: Access denied: " + CurlText(CURLE_SSL_CACERT_BADFILE));
}
