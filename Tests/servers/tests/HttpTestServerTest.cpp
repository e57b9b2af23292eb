/*
 * Runs the update server script through HttpTestServer, fetches from it with the curl program and
 * compares status, body and exit code. The fixture gives each test its own mirror folder and
 * server; a test changes the server's behaviour with JSON switches sent by control() and can read
 * its request log. The tests outside the fixture start their own server, because they are about
 * starting, stopping or TLS.
 */
#include "HttpTestServer.h"
#include "Files.h"
#include "TempDir.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

using TestSupport::HttpTestServer;
using TestSupport::readFile;
using TestSupport::run;
using TestSupport::shellQuote;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

// Uses only letters, digits and hyphens, so url() can put it into a query without encoding.
const std::string kKey = "k3y-Of-the-T3st";

// A file whose bytes differ by position, so an answer from the wrong offset shows.
std::string sampleContent(std::size_t size)
{
    // The term i * 7 alone would repeat every 256 bytes; i / 251 shifts it. Offset 0 gives 0,
    // while offset 256 gives (1792 + 1) & 0xFF = 1.
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return content;
}

struct CurlResult
{
    int exitCode = 0;
    std::string output; // what -w printed
};

// curl fetching url into file, printing format (-w); extra options before the URL.
CurlResult curl(const std::string& url, const std::string& file, const std::string& format,
                const std::string& options = "")
{
    // The body goes to the file, so the output holds just the -w text. The options are not quoted,
    // so one string can carry several, and callers quote their own paths. They follow the default
    // limit of 30 seconds (before scaling), so a --max-time among them replaces it. --noproxy
    // keeps a proxy set in the environment out of these local requests.
    CurlResult result;
    result.exitCode =
        run("curl -s --noproxy '*' --max-time " + std::to_string(TestSupport::scaledMs(30000) / 1000) + " " +
                options + " -o " + shellQuote(file) + " -w " + shellQuote(format) + " " + shellQuote(url),
            &result.output);
    return result;
}

class UpdateServerTest : public testing::Test
{
protected:
    UpdateServerTest()
    {
        writeFile(iDir.file("mirror/a/b.nup"), iContent);
        // Lies beside the mirror, so the parent cases in ChecksTheKeyAndTheUri name a file that
        // exists: a 400 there comes from the check of the URI, not from a missing file.
        writeFile(iDir.file("secret.txt"), "outside the mirror");
    }

    std::string url(const std::string& uri, const std::string& key = kKey) const
    {
        // The uri goes in as it is, which lets tests send their own escapes, such as %2E%2E or
        // %5C.
        return iServer.baseUrl() + "/updates?key=" + key + "&uri=" + uri;
    }

    std::string body() const { return readFile(iDir.file("body")); }

    TempDir iDir;
    std::string iContent = sampleContent(300000);
    // Declared last because its arguments use iDir; it is also destroyed first, while the folder
    // object still exists. The constructor body, which writes the mirror, runs after the server
    // object is made.
    HttpTestServer iServer{"update_server.py", {"--root", iDir.file("mirror"), "--key", kKey}};
};

TEST_F(UpdateServerTest, ServesTheFileOfTheUri)
{
    EXPECT_GT(iServer.port(), 0);
    EXPECT_EQ(iServer.baseUrl(), "http://127.0.0.1:" + std::to_string(iServer.port()));
    const CurlResult r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code}");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "200");
    // Compared inside EXPECT_TRUE, since a failing EXPECT_EQ would print both 300000-byte strings.
    EXPECT_TRUE(body() == iContent);
}

TEST_F(UpdateServerTest, AnswersAnOpenRangeWith206AndContentRange)
{
    const CurlResult r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code}",
                              "-H 'Range: bytes=1000-' -D " + shellQuote(iDir.file("headers")));
    // The range is open, so it runs to the last byte, 299999, and the body is 299000 bytes long.
    EXPECT_EQ(r.output, "206");
    EXPECT_NE(readFile(iDir.file("headers")).find("Content-Range: bytes 1000-299999/300000\r\n"),
              std::string::npos);
    EXPECT_TRUE(body() == iContent.substr(1000));
}

TEST_F(UpdateServerTest, IgnoreRangeAnswersTheWholeFile)
{
    iServer.control(R"({"ignore_range": true})");
    const CurlResult r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code}", "-H 'Range: bytes=1000-'");
    EXPECT_EQ(r.output, "200");
    EXPECT_TRUE(body() == iContent);
}

TEST_F(UpdateServerTest, DropAfterClosesTheConnectionMidBody)
{
    iServer.control(R"({"drop_after": 1000})");
    const CurlResult r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code} %{size_download}");
    // The status line was sent before the break, so curl still reports 200; the exit code is what
    // shows that the body is short.
    EXPECT_EQ(r.exitCode, 18); // CURLE_PARTIAL_FILE
    EXPECT_EQ(r.output, "200 1000");
    EXPECT_TRUE(body() == iContent.substr(0, 1000));
}

TEST_F(UpdateServerTest, AStatusSwitchHoldsForTheGivenNumberOfRequests)
{
    // Two requests use up the switch and the third is served normally. The status 500 below has no
    // count and is ended by the reset.
    iServer.control(R"({"status": 503, "times": 2})");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}").output, "503");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}").output, "503");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}").output, "200");
    iServer.control(R"({"status": 500})");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}").output, "500");
    iServer.control(R"({"reset": true})");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}").output, "200");
}

TEST_F(UpdateServerTest, StallHoldsTheAnswerBack)
{
    iServer.control(R"({"stall": 3, "times": 1})");
    // The limit must stay below the 3-second stall, or curl would get its answer and exit with 0.
    const CurlResult r = curl(url("a/b.nup"), "/dev/null", "%{http_code}", "--max-time 0.3");
    EXPECT_EQ(r.exitCode, 28); // CURLE_OPERATION_TIMEDOUT
}

TEST_F(UpdateServerTest, StallAfterHoldsTheBodyBack)
{
    iServer.control(R"({"stall": 3, "stall_after": 500, "times": 1})");
    const CurlResult r =
        curl(url("a/b.nup"), iDir.file("body"), "%{http_code} %{size_download}", "--max-time 0.5");
    EXPECT_EQ(r.exitCode, 28);
    // The head and the first 500 bytes arrive before the stall, so curl reports both although it
    // timed out.
    EXPECT_EQ(r.output, "200 500");
}

TEST_F(UpdateServerTest, HoldKeepsTheBodyBackUntilTheReset)
{
    iServer.control(R"({"hold": true, "stall_after": 500, "times": 1})");
    // Atomic because this thread reads it while the fetch runs; r is plain and may be read only
    // after the join.
    std::atomic<bool> done{false};
    CurlResult r;
    std::thread fetch([&] {
        r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code} %{size_download}");
        done = true;
    });
    // The request is logged as its head goes out; the first 500 bytes follow, then nothing.
    const auto deadline = std::chrono::steady_clock::now() + TestSupport::scaled(std::chrono::seconds(30));
    while (iServer.requestLines().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Gives the fetch time to finish wrongly; without this wait, done could be false just because
    // the body was still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done);
    // The reset must come before the join, which otherwise waits on a transfer that is still held.
    iServer.control(R"({"reset": true})");
    fetch.join();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "200 300000");
    EXPECT_TRUE(body() == iContent);
}

TEST_F(UpdateServerTest, RedirectsWhereTold)
{
    const std::string target = iServer.baseUrl() + "/elsewhere";
    // The raw string is split to insert the target. Without -L curl does not follow the redirect,
    // so the 302, its target and its body can be checked.
    iServer.control(R"({"redirect": ")" + target + R"(", "redirect_body": "moved", "times": 1})");
    const CurlResult r = curl(url("a/b.nup"), iDir.file("body"), "%{http_code} %{redirect_url}");
    EXPECT_EQ(r.output, "302 " + target);
    EXPECT_EQ(body(), "moved");

    iServer.control(R"({"redirect_loop": true})");
    EXPECT_EQ(curl(url("a/b.nup"), "/dev/null", "%{http_code}", "-L --max-redirs 3").exitCode,
              47); // CURLE_TOO_MANY_REDIRECTS
}

TEST_F(UpdateServerTest, ChecksTheKeyAndTheUri)
{
    // Key errors give 403, absent files and folders 404, and malformed requests 400. A repeated
    // key is refused even when both values are right.
    struct Case
    {
        const char* name;
        std::string url;
        const char* status;
    };
    const std::string base = iServer.baseUrl() + "/updates";
    const Case cases[] = {
        {"good", url("a/b.nup"), "200"},
        {"wrong key", url("a/b.nup", "other"), "403"},
        {"no key", base + "?uri=a/b.nup", "403"},
        {"key twice", url("a/b.nup") + "&key=" + kKey, "403"},
        {"missing file", url("a/none.nup"), "404"},
        {"folder", url("a"), "404"},
        {"no uri", base + "?key=" + kKey, "400"},
        {"empty uri", url(""), "400"},
        {"parent", url("../secret.txt"), "400"},
        {"encoded parent", url("a/%2E%2E/%2E%2E/secret.txt"), "400"},
        {"absolute", url("/etc/passwd"), "400"},
        {"backslash", url("a%5Cb.nup"), "400"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curl(c.url, "/dev/null", "%{http_code}").output, c.status) << c.name;
}

TEST_F(UpdateServerTest, TheRequestLogHidesTheKey)
{
    curl(url("a/b.nup"), "/dev/null", "%{http_code}", "-H 'Range: bytes=10-'");
    curl(url("a/b.nup", "wrong-key"), "/dev/null", "%{http_code}");
    // Each entry has the method, the address with the key masked, the requested range or a hyphen,
    // and the status. A wrong key is masked as well.
    EXPECT_EQ(iServer.requestLines(), (std::vector<std::string>{
                                          "GET /updates?key=***&uri=a/b.nup bytes=10- 206",
                                          "GET /updates?key=***&uri=a/b.nup - 403",
                                      }));
    EXPECT_EQ(iServer.requestLog().find(kKey), std::string::npos);
}

TEST_F(UpdateServerTest, UnknownSwitchesAreRefused)
{
    // Refusing a misspelt switch makes a typing error fail the test instead of leaving the
    // server's behaviour unchanged.
    EXPECT_THROW(iServer.control(R"({"stal": 1})"), std::runtime_error);
    EXPECT_THROW(iServer.control("not json"), std::runtime_error);
}

TEST(HttpTestServerTest, TheServerStopsWithTheObject)
{
    TempDir dir;
    std::string url;
    {
        HttpTestServer server("update_server.py", {"--root", dir.path(), "--key", kKey});
        url = server.baseUrl() + "/__log";
        // Proves that the address answers while the server lives, so the failed connection after
        // the block is due to its end.
        ASSERT_EQ(curl(url, "/dev/null", "%{http_code}").output, "200");
    }
    EXPECT_EQ(curl(url, "/dev/null", "%{http_code}").exitCode, 7); // CURLE_COULDNT_CONNECT
}

TEST(HttpTestServerTest, AServerThatCannotStartThrows)
{
    // The option lacks its value, and the failure has to surface from the constructor.
    EXPECT_THROW(HttpTestServer("update_server.py", {"--root"}), std::runtime_error);
}

TEST(HttpTestServerTest, ServesTlsWithTheTestCertificateAuthority)
{
    TempDir dir;
    // An assertion, because the server below needs the certificate and key files that this script
    // makes.
    ASSERT_EQ(run(shellQuote(HttpTestServer::scriptsFolder() + "/make-test-ca.sh") + " " +
                  shellQuote(dir.file("ca"))),
              0);
    writeFile(dir.file("mirror/x.bin"), "over tls");
    HttpTestServer server("update_server.py", {"--root", dir.file("mirror"), "--key", kKey, "--tls",
                                               dir.file("ca/server.pem"), dir.file("ca/server.key")});
    EXPECT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
    const std::string url = server.baseUrl() + "/?key=" + kKey + "&uri=x.bin";
    const CurlResult trusted =
        curl(url, dir.file("body"), "%{http_code}", "--cacert " + shellQuote(dir.file("ca/ca.pem")));
    EXPECT_EQ(trusted.output, "200");
    EXPECT_EQ(readFile(dir.file("body")), "over tls");
    // Without --cacert curl does not know the test authority and must reject the certificate,
    // which shows that the success above depended on it.
    EXPECT_EQ(curl(url, "/dev/null", "%{http_code}").exitCode, 60); // CURLE_PEER_FAILED_VERIFICATION
    server.control(R"({"status": 503})");
    EXPECT_NE(server.requestLog().find("GET /?key=***&uri=x.bin - 200"), std::string::npos);
}

} // namespace
