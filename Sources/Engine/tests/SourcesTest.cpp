// The update sources that need no server: names, URLs, error mapping, the folder source, the
// exceptions mock, the factory and the source registry.
#include "ErrorCapture.h"
#include "RecordingFetchObserver.h"
#include "RecordingLogger.h"

#include "files/FreeSpace.h"
#include "files/SafePath.h"
#include "sources/CChartfixSourceCloud.h"
#include "sources/CChartfixSourceDir.h"
#include "sources/CChartfixSourceExceptionsMock.h"
#include "sources/CSourceRegistry.h"
#include "sources/CUpdateSourceFactory.h"
#include "sources/CurlErrorMapping.h"
#include "sources/RequestUrl.h"

#include "Files.h"
#include "TempDir.h"

#include <Chartfix/CChartfixConfigurationProvider.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

using namespace NChartfix;
using ChartfixTest::RecordingFetchObserver;
using ChartfixTest::Thrown;

// --- names from outside ---------------------------------------------------------------------------

class HostileResourceName : public testing::TestWithParam<const char*>
{};

// The same names are tried at the check itself, at the URL builder and at the folder source; the
// last two must refuse with the same message.
TEST_P(HostileResourceName, IsRefusedForUrlsAndFolders)
{
    const std::string name = GetParam();
    EXPECT_FALSE(NFiles::IsSafeRelativeName(name));
    // Thrown returns the class and the text of the exception, or "nothing" if there was none. For
    // the empty name the expected text ends right after the colon and the space.
    EXPECT_EQ(Thrown([&] { NRequestUrl::Build("https://service/update", name, ""); }),
              "UpdateSourceError: Refusing unsafe resource name: " + name);

    // The folder and a file in it exist, so the refusal comes from the name and not from a missing
    // folder. The absent progress shows that it happens before any copying begins.
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder.file("mirror/a/x.SQL"), "x");
    RecordingFetchObserver observer;
    std::ostringstream out;
    EXPECT_EQ(Thrown([&] { CChartfixSourceDir(folder.file("mirror/a")).fetch(name, out, observer); }),
              "UpdateSourceError: Refusing unsafe resource name: " + name);
    EXPECT_TRUE(observer.Progress().empty());
}

// The names step up at the start, in the middle and at the end of a path, and include an absolute
// path, a drive letter, backslashes and the empty name.
INSTANTIATE_TEST_SUITE_P(Names, HostileResourceName,
                         testing::Values("../x.SQL", "a/../../x.SQL", "..", "/etc/passwd", "C:x.SQL",
                                         "a\\..\\x.SQL", "a/..", ""));

TEST(RequestUrl, QueryAndEncoding)
{
    struct Case
    {
        const char* uri;
        const char* path;
        const char* key;
        const char* url;
    };
    // The name follows "?", or "&" if the URI already has a query. Slashes stay as they are in the
    // name but become %2F in the key, and other reserved characters are escaped in both. Bytes
    // beyond ASCII are escaped one by one, so the two UTF-8 bytes of one letter give %C3%A4. An
    // empty key adds no parameter.
    const Case cases[] = {
        {"https://s/update", "00000001/00000002/PRODUCT.NUC", "",
         "https://s/update?uri=00000001/00000002/PRODUCT.NUC"},
        {"https://s/update?key=abc", "1/R1_BB1.SQL", "", "https://s/update?key=abc&uri=1/R1_BB1.SQL"},
        {"https://s/update", "a b/c&d=e?.x~_-", "", "https://s/update?uri=a%20b/c%26d%3De%3F.x~_-"},
        {"https://s/update", "\xC3\xA4.NDS", "", "https://s/update?uri=%C3%A4.NDS"},
        {"https://s/update", "f", "k/+=&", "https://s/update?uri=f&key=k%2F%2B%3D%26"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NRequestUrl::Build(c.uri, c.path, c.key), c.url);
}

// --- libcurl result codes and HTTP statuses -------------------------------------------------------

namespace {

// The wording is taken from the libcurl in use, so the expectations do not depend on how it
// phrases its messages.
std::string CurlText(CURLcode aCode)
{
    return std::string("cURL: ") + curl_easy_strerror(aCode);
}

} // namespace

TEST(CurlErrorMapping, ResultCodes)
{
    // The mapping looks at the free space of this folder for a write error. A temporary folder
    // with room left gives the row for CURLE_WRITE_ERROR its "no write access" result.
    TestSupport::TempDir storage;
    struct Case
    {
        CURLcode code;
        std::string expected;
    };
    // Most mapped errors consist of the class, a fixed text and libcurl's own text. The write
    // error lacks the last part, and codes without a class of their own give UpdateSourceError
    // with libcurl's text alone.
    const auto suffixed = [](const char* aClassAndText, CURLcode aCode) {
        return std::string(aClassAndText) + ": " + CurlText(aCode);
    };
    const Case cases[] = {
        {CURLE_OK, "nothing"},
        {CURLE_COULDNT_RESOLVE_PROXY,
         suffixed("NoNetworkConnectionError: No network connection", CURLE_COULDNT_RESOLVE_PROXY)},
        {CURLE_COULDNT_RESOLVE_HOST,
         suffixed("NoNetworkConnectionError: No network connection", CURLE_COULDNT_RESOLVE_HOST)},
        {CURLE_COULDNT_CONNECT,
         suffixed("NoNetworkConnectionError: No network connection", CURLE_COULDNT_CONNECT)},
        {CURLE_OPERATION_TIMEDOUT,
         suffixed("NoNetworkConnectionError: No network connection", CURLE_OPERATION_TIMEDOUT)},
        {CURLE_TOO_MANY_REDIRECTS,
         suffixed("NoNetworkConnectionError: No network connection", CURLE_TOO_MANY_REDIRECTS)},
        {CURLE_GOT_NOTHING, suffixed("NoNetworkConnectionError: No network connection", CURLE_GOT_NOTHING)},
        {CURLE_RECV_ERROR, suffixed("NoNetworkConnectionError: No network connection", CURLE_RECV_ERROR)},
        {CURLE_REMOTE_ACCESS_DENIED, suffixed("AccessDenied: Access denied", CURLE_REMOTE_ACCESS_DENIED)},
        {static_cast<CURLcode>(51), suffixed("AccessDenied: Access denied", static_cast<CURLcode>(51))},
        {CURLE_PEER_FAILED_VERIFICATION,
         suffixed("AccessDenied: Access denied", CURLE_PEER_FAILED_VERIFICATION)},
        {CURLE_SSL_CACERT_BADFILE, suffixed("AccessDenied: Access denied", CURLE_SSL_CACERT_BADFILE)},
        {CURLE_LOGIN_DENIED, suffixed("AccessDenied: Access denied", CURLE_LOGIN_DENIED)},
        {CURLE_WRITE_ERROR, "NoWriteAccessError: Error during file copy"},
        {CURLE_SSL_CONNECT_ERROR,
         suffixed("CommunicationError: Communication error", CURLE_SSL_CONNECT_ERROR)},
        {CURLE_ABORTED_BY_CALLBACK,
         suffixed("UpdateCancel: Transfer aborted by observer", CURLE_ABORTED_BY_CALLBACK)},
        {CURLE_REMOTE_FILE_NOT_FOUND,
         suffixed("ResourceNotFoundError: Resource not found", CURLE_REMOTE_FILE_NOT_FOUND)},
        {CURLE_UNSUPPORTED_PROTOCOL, "UpdateSourceError: " + CurlText(CURLE_UNSUPPORTED_PROTOCOL)},
        {CURLE_PARTIAL_FILE, "UpdateSourceError: " + CurlText(CURLE_PARTIAL_FILE)},
    };
    // CURLE_OK must return without throwing, which Thrown shows as "nothing". The code is added to
    // the failure message because several rows share a class.
    for (const Case& c : cases)
        EXPECT_EQ(Thrown([&] { NCurl::ThrowForResult(c.code, storage.path()); }), c.expected)
            << "code " << c.code;
}

// A write error is a full disk when the fetch folder's volume is full, whatever the current
// folder's volume holds ("/proc" reports no space available).
TEST(CurlErrorMapping, WriteErrorLooksAtTheFetchFoldersVolume)
{
    // The test rests on this condition, so it stops here if the system reports free space for
    // "/proc".
    ASSERT_LT(NFiles::AvailableSpace("/proc"), NCurl::kMinimumFreeBytes);
    EXPECT_EQ(Thrown([] { NCurl::ThrowForResult(CURLE_WRITE_ERROR, "/proc"); }),
              "NoStorageSpaceError: Error: Out of disk space");
    // The folder need not exist yet: the result is the same as for "/proc", the part of the path
    // that does exist.
    EXPECT_EQ(Thrown([] { NCurl::ThrowForResult(CURLE_WRITE_ERROR, "/proc/not/yet/created"); }),
              "NoStorageSpaceError: Error: Out of disk space");
}

TEST(CurlErrorMapping, HttpStatuses)
{
    struct Case
    {
        long status;
        const char* errorClass;
    };
    // Statuses from 200 to 299 pass. 400, 404 and 410 mean a missing resource, and 401, 402, 403
    // and 407 a refused access. The others are communication errors, among them 405, so a 4xx
    // status alone does not decide the class, and 302, so a redirect that arrives here is no
    // success.
    const Case cases[] = {
        {200, nullptr},
        {204, nullptr},
        {299, nullptr},
        {400, "ResourceNotFoundError"},
        {404, "ResourceNotFoundError"},
        {410, "ResourceNotFoundError"},
        {401, "AccessDenied"},
        {402, "AccessDenied"},
        {403, "AccessDenied"},
        {407, "AccessDenied"},
        {0, "CommunicationError"},
        {199, "CommunicationError"},
        {302, "CommunicationError"},
        {405, "CommunicationError"},
        {500, "CommunicationError"},
        {503, "CommunicationError"},
    };
    for (const Case& c : cases) {
        // A row without a class expects no exception. For 404 the text is "ResourceNotFoundError:
        // cURL: fetching data failed with HTTP code: 404".
        const std::string expected =
            c.errorClass ? std::string(c.errorClass) +
                               ": cURL: fetching data failed with HTTP code: " + std::to_string(c.status)
                         : "nothing";
        EXPECT_EQ(Thrown([&] { NCurl::ThrowForHttpStatus(c.status); }), expected);
    }
}

// --- the folder source ---------------------------------------------------------------------------

class DirectorySourceProgress : public testing::TestWithParam<std::pair<std::size_t, std::vector<int>>>
{};

// The parameter pairs a file size with the percentages the observer must receive. The output is
// compared as well, so correct progress over a damaged copy would still fail.
TEST_P(DirectorySourceProgress, ReportsBeforeEachChunkAndAtTheEnd)
{
    TestSupport::TempDir folder;
    std::string content(GetParam().first, '\0');
    // Since 7 is odd, 256 consecutive bytes take on every value, zero and line ends included, so
    // the larger files must be copied as binary data.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    TestSupport::writeFile(folder.file("mirror/1/f.bin"), content);
    RecordingFetchObserver observer;
    std::ostringstream out;
    CChartfixSourceDir source(folder.file("mirror"));
    source.fetch("1/f.bin", out, observer);
    EXPECT_EQ(out.str(), content);
    EXPECT_EQ(observer.Progress(), GetParam().second);
}

// The source copies in chunks of 8192 bytes and reports the rounded share copied so far before
// each one, then 100. For 20000 bytes that is 0, 8192/20000 = 41, 16384/20000 = 82, and 100. With
// 8193 bytes the second report already rounds up to 100, so 100 appears twice. An empty file has
// no chunk and gives only the final 100.
INSTANTIATE_TEST_SUITE_P(Sizes, DirectorySourceProgress,
                         testing::Values(std::make_pair(std::size_t{0}, std::vector<int>{100}),
                                         std::make_pair(std::size_t{1}, std::vector<int>{0, 100}),
                                         std::make_pair(std::size_t{8192}, std::vector<int>{0, 100}),
                                         std::make_pair(std::size_t{8193}, std::vector<int>{0, 100, 100}),
                                         std::make_pair(std::size_t{16384}, std::vector<int>{0, 50, 100}),
                                         std::make_pair(std::size_t{20000},
                                                        std::vector<int>{0, 41, 82, 100})));

TEST(DirectorySource, Failures)
{
    TestSupport::TempDir folder;
    // At 20000 bytes the file takes three chunks, which leaves a second progress report for the
    // cancelling observer below.
    TestSupport::writeFile(folder.file("mirror/1/f.bin"), std::string(20000, 'x'));
    RecordingFetchObserver observer;
    std::ostringstream out;

    const std::string missingFolder = folder.file("nothing");
    // A missing source folder counts as a lost connection, while a missing file in an existing
    // folder is a missing resource.
    EXPECT_EQ(Thrown([&] { CChartfixSourceDir(missingFolder).fetch("1/f.bin", out, observer); }),
              "ConnectivityError: Map update source directory doesn't exist: " + missingFolder);
    EXPECT_EQ(Thrown([&] { CChartfixSourceDir(folder.file("mirror")).fetch("1/g.bin", out, observer); }),
              "ResourceNotFoundError: Failed to open file: " + folder.file("mirror/1/g.bin"));
    // The name leads to a folder, which cannot be read as a file. The slash at the end of the
    // source folder must not appear twice in the message.
    EXPECT_EQ(Thrown([&] { CChartfixSourceDir(folder.file("mirror/")).fetch("1", out, observer); }),
              "ResourceNotFoundError: Failed to open file: " + folder.file("mirror/1"));

    // A stream that refuses bytes: no write access, or no space when the fetch folder's volume is full.
    std::ofstream broken;
    // The stream was never opened, so writing to it fails. The second constructor argument is the
    // folder whose free space decides the class, and here its volume has room.
    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceDir(folder.file("mirror"), folder.path()).fetch("1/f.bin", broken, observer);
              }),
              "NoWriteAccessError: Error during file copy: " + folder.file("mirror/1/f.bin"));
    // The same stream and the same file, but "/proc" reports no free space, so the failure becomes
    // a storage error.
    EXPECT_EQ(Thrown([&] {
                  CChartfixSourceDir(folder.file("mirror"), "/proc").fetch("1/f.bin", broken, observer);
              }),
              "NoStorageSpaceError: Error: Out of storage space while copying: " +
                  folder.file("mirror/1/f.bin"));

    // The observer's own exception passes unchanged.
    RecordingFetchObserver cancelling(2);
    // This observer throws at its second report. The 41 is recorded before the exception, and no
    // chunk is copied after it.
    EXPECT_EQ(Thrown([&] { CChartfixSourceDir(folder.file("mirror")).fetch("1/f.bin", out, cancelling); }),
              "UpdateCancel: Fetch job 1 cancelled");
    EXPECT_EQ(cancelling.Progress(), (std::vector<int>{0, 41}));
}

// --- the exceptions mock -------------------------------------------------------------------------

TEST(ExceptionsMock, RaisesWhatItsNameAsksFor)
{
    struct Case
    {
        const char* name;
        const char* thrown;
    };
    // The word may stand anywhere in the name, as the x on both sides of NoStorageSpace shows. A
    // name that holds none of the words, the empty one included, raises nothing.
    const Case cases[] = {
        {"ResourceNotFound", "ResourceNotFoundError: [CChartfixSourceExceptionsMock] Resource not found"},
        {"xNoStorageSpacex", "NoStorageSpaceError: [CChartfixSourceExceptionsMock] No storage space"},
        {"Connectivity", "ConnectivityError: [CChartfixSourceExceptionsMock] Connectivity error"},
        {"NoWriteAccess", "NoWriteAccessError: [CChartfixSourceExceptionsMock] No write access error"},
        {"Communication", "CommunicationError: [CChartfixSourceExceptionsMock] Communication error"},
        {"AccessDenied", "AccessDenied: [CChartfixSourceExceptionsMock] AccessDenied error"},
        // The first word of the table order wins.
        {"NoWriteAccessConnectivity",
         "ConnectivityError: [CChartfixSourceExceptionsMock] Connectivity error"},
        {"AccessDeniedResourceNotFound",
         "ResourceNotFoundError: [CChartfixSourceExceptionsMock] Resource not found"},
        {"", "nothing"},
        {"Nothing", "nothing"},
    };
    for (const Case& c : cases) {
        ChartfixTest::ScopedRecordingLogger logger;
        const CChartfixSourceExceptionsMock mock(c.name);
        // The URI is the same for every row, so it does not reveal which exception the mock will
        // raise.
        EXPECT_EQ(mock.GetUri(), "exceptions");
        RecordingFetchObserver observer;
        std::ostringstream out;
        EXPECT_EQ(Thrown([&] { mock.fetch("1/PRODUCT.NUC", out, observer); }), c.thrown) << c.name;
        EXPECT_TRUE(out.str().empty());
        // The call is logged before anything is thrown, so the entry is there for the rows that
        // raise an exception and for those that do not.
        EXPECT_TRUE(logger->Contains("I CChartfixSourceExceptionsMock::fetch(aUri=1/PRODUCT.NUC)"));
    }
}

// --- the factory and the registry ----------------------------------------------------------------

TEST(UpdateSourceFactory, PicksTheKindFromTheUri)
{
    const CUpdateSourceFactory factory("/ca.pem", "/fetch");
    const auto folder = factory.Create("file:///srv/mirror");
    ASSERT_TRUE(dynamic_cast<CChartfixSourceDir*>(folder.get()));
    EXPECT_EQ(folder->GetUri(), "/srv/mirror");

    for (const char* uri : {"https://service/update?key=k", "http://x", "FILE:///x", "Test://exceptions/x"}) {
        const auto cloud = factory.Create(uri);
        ASSERT_TRUE(dynamic_cast<CChartfixSourceCloud*>(cloud.get())) << uri;
        EXPECT_EQ(cloud->GetUri(), uri);
    }
    // The part after the host becomes the mock's name and so selects the exception, whatever
    // resource is fetched.
    const auto mock = factory.Create("test://exceptions/NoWriteAccess");
    ASSERT_TRUE(dynamic_cast<CChartfixSourceExceptionsMock*>(mock.get()));
    RecordingFetchObserver observer;
    std::ostringstream out;
    EXPECT_EQ(Thrown([&] { mock->fetch("x", out, observer); }),
              "NoWriteAccessError: [CChartfixSourceExceptionsMock] No write access error");
    EXPECT_TRUE(dynamic_cast<CChartfixSourceExceptionsMock*>(factory.Create("test://exceptions").get()));
    // A test URI with another host, or with none, gives a null pointer rather than a cloud source,
    // so callers have to check the result.
    EXPECT_FALSE(factory.Create("test://elsewhere/NoWriteAccess"));
    EXPECT_FALSE(factory.Create("test://"));
}

namespace {

// A registry with the configuration and the factory it works with. Both are declared before it
// because members are initialised in the order of their declaration, and the registry is
// constructed from them.
struct RegistryFixture
{
    RegistryFixture() : factory("", ""), registry(configuration, factory)
    {
        Configure("https://service/u?key=SECRET");
    }

    // Only the source URI varies between the tests. Calling this again changes the configuration
    // under an existing registry, which must notice the new URI by itself.
    void Configure(const std::string& aUri)
    {
        configuration.Initialise("/m", "/d", "/s", "/c/", aUri, "", "eng", "GBR");
    }

    static std::vector<std::string> Uris(const TSourceList& aSources)
    {
        std::vector<std::string> uris;
        for (const auto& source : aSources)
            uris.push_back(source->GetUri());
        return uris;
    }

    CChartfixConfigurationProvider configuration;
    CUpdateSourceFactory factory;
    CSourceRegistry registry;
};

} // namespace

// Added sources keep the order in which they were first added, and a repeated URI changes nothing.
// While there are any, the configured default is absent from the list; Clear brings it back.
TEST(SourceRegistry, AddedSourcesComeFirstOnceEach)
{
    RegistryFixture f;
    f.registry.AddSource("file:///a");
    f.registry.AddSource("test://exceptions/Connectivity");
    f.registry.AddSource("file:///a");
    EXPECT_EQ(RegistryFixture::Uris(f.registry.GetSources()), (std::vector<std::string>{"/a", "exceptions"}));
    const auto first = f.registry.GetSources();
    // Comparing the pointers shows that GetSources hands out the stored objects and does not
    // create new ones for each call.
    EXPECT_EQ(first[0], f.registry.GetSources()[0]) << "the same source objects";
    f.registry.Clear();
    EXPECT_EQ(RegistryFixture::Uris(f.registry.GetSources()),
              (std::vector<std::string>{"https://service/u?key=SECRET"}));
}

// The default source is created from the configured URI and kept until that URI changes. Lists
// taken earlier share ownership of their sources, so the old source survives the change.
TEST(SourceRegistry, DefaultSourceFollowsTheConfiguredUri)
{
    RegistryFixture f;
    const auto first = f.registry.GetSources();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(f.registry.GetSources()[0], first[0]) << "made once per configured URI";
    f.Configure("file:///mirror");
    const auto second = f.registry.GetSources();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->GetUri(), "/mirror");
    EXPECT_EQ(first[0]->GetUri(), "https://service/u?key=SECRET") << "a job's copy stays alive and unchanged";
    // An empty URI means that there is no default source, so the list is empty rather than holding
    // a source without an address.
    f.Configure("");
    EXPECT_TRUE(f.registry.GetSources().empty());
}

TEST(SourceRegistry, UnknownTestHostIsLeftOutWithoutLoggingTheUri)
{
    ChartfixTest::ScopedRecordingLogger logger;
    RegistryFixture f;
    // No source can be made for this host, so the registry keeps its list as it was and logs an
    // error. The configured URI contains the word SECRET as well, so the last check covers both
    // URIs.
    f.registry.AddSource("test://elsewhere/SECRET");
    EXPECT_EQ(RegistryFixture::Uris(f.registry.GetSources()),
              (std::vector<std::string>{"https://service/u?key=SECRET"}));
    EXPECT_TRUE(logger->Contains("E CSourceRegistry::AddSource"));
    EXPECT_FALSE(logger->Contains("SECRET")) << logger->Dump();
}

// Engine operations change the list while jobs take copies of it on other threads.
TEST(SourceRegistry, UsedFromSeveralThreads)
{
    RegistryFixture f;
    // The flag is written by one thread and read by the other without a lock, so it has to be
    // atomic.
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        // Five different names in turn make the additions a mix of new and known URIs: after the
        // Clear at i = 0, mirror1 is added at i = 1 and found again at i = 6. The Clear at every
        // seventh step lets the default source appear too, while its URI alternates between two
        // values.
        for (int i = 0; i < 300; ++i) {
            f.registry.AddSource("file:///mirror" + std::to_string(i % 5));
            if (i % 7 == 0)
                f.registry.Clear();
            f.Configure(i % 2 ? "file:///one" : "file:///two");
        }
        stop = true;
    });
    while (!stop) {
        // The loop walks over its own copy of the list, so its sources must stay valid while the
        // other thread clears the registry. No URI used here is empty, so an empty one would point
        // to a damaged source.
        for (const auto& source : f.registry.GetSources())
            EXPECT_FALSE(source->GetUri().empty());
    }
    // The thread uses the locals of this function by reference, so it must have ended before they
    // go. Destroying a thread that was not joined would also end the program.
    changer.join();
}
