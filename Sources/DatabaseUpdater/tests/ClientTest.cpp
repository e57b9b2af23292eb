/*
 * Exercises the update client end to end against a fixture that supplies a fetch folder, a device
 * folder, an update source and a key provider. A typical test takes or replaces the fixture's
 * configuration, builds a Client from it and fetches what the case needs. The outcome is then
 * checked through typed exceptions, recorded log lines, the requests that reached the source, or
 * the files on disk. Version queries need a fetched catalog, so most tests fetch one first. The
 * allocation test works in a forked child because it lowers a limit that holds for a whole
 * process.
 */
#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Exception.h>

#include "api/ClientConfigAccess.h"

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"
#include <Veltor/Nds/Update/ClientConfig.h>

#include "ExpectThrow.h"
#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/resource.h>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;

namespace {

// GoogleTest constructs a new instance for each test, so every test starts with its own
// NdsFixture.
class ClientTest : public ::testing::Test
{
protected:
    NdsFixture mFixture;
};

// Checks the type of the error and also that it carries the region that was passed in, so an error
// raised for some other region does not satisfy the test.
template <typename Call> void expectRegionNotFound(Call call, const UpdateRegion& region)
{
    TestSupport::expectThrow<Exception::UpdateRegionNotFoundError>(
        call, [&](const Exception::UpdateRegionNotFoundError& e) { EXPECT_EQ(e.getUpdateRegion(), region); });
}

} // namespace

TEST_F(ClientTest, RefusesNewerClientApiVersions)
{
    // Declared before the clients so that it records what their constructors and destructors log.
    RecordingPrinter printer;
    ClientConfig config = mFixture.config();
    // Set before the client is built, because the constructor is where the version is refused.
    detail::overrideApiVersion(config, 20161112);
    TestSupport::expectThrow<Exception::ApiVersionError>(
        [&] { Client client(config); },
        [&](const Exception::ApiVersionError& e) { EXPECT_EQ(e.getApiVersion(), 20161112); });
    EXPECT_TRUE(printer.contains("E Required client API version not supported: 20161112"));
    // The temporary client is destroyed at the end of this statement, which is why the
    // "uninitialized" line can be expected further down.
    EXPECT_NO_THROW(Client{mFixture.config()});
    EXPECT_TRUE(printer.contains("I Zelko initialized Ver: 20170123"));
    EXPECT_TRUE(printer.contains("I Zelko uninitialized"));
    EXPECT_EQ(Client::getVersion(), 20170123);
}

TEST_F(ClientTest, VersionsNeedAFetchedCatalog)
{
    // No catalog is fetched here on purpose: the error must name the product whose catalog is
    // absent.
    const Client client(mFixture.config());
    std::list<VersionInfo> versions;
    TestSupport::expectThrow<Exception::CatalogNotFoundError>(
        [&] { client.getAvailableVersions(NdsFixture::product(), versions); },
        [&](const Exception::CatalogNotFoundError& e) { EXPECT_EQ(e.getProduct(), NdsFixture::product()); });
}

TEST_F(ClientTest, RegionOperationsRefuseTheNoRegionId)
{
    // Puts the catalog in place first, so that a missing catalog cannot be what makes the calls
    // below fail.
    mFixture.prefetch();
    const Client client(mFixture.config());
    const UpdateRegion none(NdsFixture::product(), -1);
    std::list<VersionInfo> versions;
    UpdateInfo info;
    // Overloads with and without a starting version are called separately, since each one has to
    // reject the id -1 itself.
    expectRegionNotFound([&] { client.getAvailableVersions(none, versions); }, none);
    expectRegionNotFound([&] { client.getUpdateInfo(none, 2, info); }, none);
    expectRegionNotFound([&] { client.getUpdateInfo(none, 1, 2, info); }, none);
    expectRegionNotFound([&] { client.fetchUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.fetchUpdate(none, 1, 2); }, none);
    expectRegionNotFound([&] { client.installUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.deleteUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.deleteUpdate(none, 1, 2); }, none);
}

TEST_F(ClientTest, InstallingAnUnfetchedUpdateIsNotFound)
{
    ClientConfig config = mFixture.config();
    const Client client(config);
    // Fetching just the catalog gets past the catalog check and leaves the update itself absent,
    // which separates UpdateNotFoundError from CatalogNotFoundError.
    client.fetchCatalog(NdsFixture::product());
    TestSupport::expectThrow<Exception::UpdateNotFoundError>(
        [&] { client.installUpdate(NdsFixture::product(), 3); },
        [&](const Exception::UpdateNotFoundError& e) {
            // The call names just a target version; the error reports the starting version as 0.
            EXPECT_EQ(e.getFromVersion(), 0);
            EXPECT_EQ(e.getToVersion(), 3);
        });
}

TEST_F(ClientTest, DeprecatedFetchIgnoresTheForceFlag)
{
    const Client client(mFixture.config());
    client.fetchCatalog(NdsFixture::product());
    client.fetchUpdate(NdsFixture::product(), 2);
    // A copy, taken before clearRequests() empties the record. The final check that it is not
    // empty proves the source does record requests, so the empty lists inside the loop mean that
    // nothing was fetched again.
    const auto plain = mFixture.source().requests();
    for (bool force : {true, false}) {
        mFixture.source().clearRequests();
        // Created anew in each pass, so the count of 1 applies to that pass alone.
        RecordingPrinter printer(Log::LevelWarning);
        client.fetchUpdate(NdsFixture::product(), 2, force);
        EXPECT_EQ(printer.count("Fetching updates with force flag is deprecated, ignoring force flag"), 1);
        EXPECT_TRUE(mFixture.source().requests().empty()); // everything is fetched and valid already
    }
    EXPECT_FALSE(plain.empty());
}

TEST_F(ClientTest, SetConfigRedirectsTheNextFetch)
{
    Client client(mFixture.config());
    TestSupport::TempDir other;
    // This configuration is built from scratch, so the source and the key provider have to be set
    // on it again; without a key provider fetchCatalog ends in a ConfigError.
    ClientConfig moved(other.path(), mFixture.deviceDir(), "eng", "GBR");
    moved.setUpdateSource(mFixture.source());
    moved.setKeyProvider(mFixture.keyProvider());
    client.setConfig(moved);
    client.fetchCatalog(NdsFixture::product());
    EXPECT_TRUE(TestSupport::exists(other.file(NdsFixture::catalogRelativePath())));
    // The old folder must stay without a catalog, otherwise the client would still be writing
    // through its first configuration.
    EXPECT_FALSE(TestSupport::exists(mFixture.fetchedPath(NdsFixture::catalogRelativePath())));
}

// A process killed while ROOT.NDS, a product database or the catalog commits leaves SQLite's hot
// journal. The reading operations open those databases read-only, and must still read them.
TEST_F(ClientTest, ReadingOperationsRecoverFromAnInterruptedCommit)
{
    // Each case pairs a statement that is interrupted before it commits with a read that would
    // reveal its effect. The expected text is the state from before that statement.
    const struct
    {
        const char* name;
        std::string path;
        const char* sql;
        std::function<std::string(const Client&)> read;
        const char* expected;
    } cases[] = {
        {"root database", mFixture.rootDatabasePath(), "UPDATE productDbTable SET versionId = 9, isDirty = 1",
         [](const Client& client) {
             std::list<ProductInfo> products;
             client.getInstalledProducts(products);
             // Joins version and dirty flag in one text: the interrupted update would read as
             // "9d", the recovered state reads as "1".
             return std::to_string(products.front().getVersion()) + (products.front().isDirty() ? "d" : "");
         },
         "1"},
        {"product database", mFixture.productDatabasePath(), "UPDATE updateRegionTable SET versionId = 9",
         [](const Client& client) {
             std::list<UpdateRegionInfo> regions;
             client.getInstalledUpdateRegions(NdsFixture::product(), regions);
             return std::to_string(regions.front().getVersion().getId());
         },
         "1"},
        {"catalog", mFixture.fetchedPath(NdsFixture::catalogRelativePath()), "DELETE FROM version",
         [](const Client& client) {
             std::list<VersionInfo> versions;
             client.getAvailableVersions(NdsFixture::product(), versions);
             // The interrupted DELETE would leave "0" here; the catalog lists two versions once it
             // is rolled back.
             return std::to_string(versions.size());
         },
         "2"},
    };
    const Client client(mFixture.config());
    // The catalog file has to exist before the loop, since the last case interrupts a transaction
    // inside it.
    client.fetchCatalog(NdsFixture::product());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::interruptTransaction(c.path, c.sql);
        std::string result;
        EXPECT_NO_THROW(result = c.read(client));
        EXPECT_EQ(result, c.expected);
        // SQLite removes a hot journal after rolling it back, so its absence shows that recovery
        // took place and the journal was not merely ignored.
        EXPECT_FALSE(TestSupport::exists(c.path + "-journal"));
    }
}

namespace {

// The address space this process has mapped, in bytes.
uint64_t mappedBytes()
{
    // Looks for the VmSize entry, which Linux gives in units of 1024 bytes. The result is 0 if the
    // file cannot be read or has no such entry.
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmSize:" && status >> kilobytes)
            return kilobytes * 1024;
        // Drops the rest of the line, so the next extraction starts at the key of the following
        // line.
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace

// Under an address-space limit a failed allocation must still end as an error of the library.
TEST(ClientLimits, AllocationFailureIsAnException)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit allows";
#endif
    // One statement of 48 MiB, XZ-compressed: below the line limit, above what the child may allocate.
    TestSupport::TempDir folder;
    // The pipeline produces the text outside this process, which later reads just the compressed
    // file. One repeated character compresses to very little: 48 * 1048576 = 50331648 bytes of "a"
    // inside a string literal.
    ASSERT_EQ(
        TestSupport::run("(printf \"SELECT '\"; head -c 50331648 /dev/zero | tr '\\0' a; echo \"';\") | "
                         "xz -0 > " +
                         TestSupport::shellQuote(folder.file("long.sxz"))),
        0);
    const std::string packed = TestSupport::readFile(folder.file("long.sxz"));
    // Swaps the content of a single transaction, the one for R1_BB1.SQL from version 1, and sets
    // the compression type to go with it. The lambda holds a reference to packed, which is
    // declared earlier and so outlives the fixture.
    NdsFixture fixture([&packed](TestSupport::MirrorTransaction& t) {
        if (t.sourceUri == "R1_BB1.SQL" && t.fromVersion == 1) {
            t.content = packed;
            t.compressionType = 1;
        }
    });
    // Fetching happens in the parent, before any limit applies, so the child is left with the
    // installation alone.
    fixture.prefetch();
    const ClientConfig config = fixture.config();
    const int status = TestSupport::runForked([&config] {
        // Allows 40 MiB (41943040 bytes) beyond what is mapped already. That leaves room for
        // ordinary work, but a new block for the 50331648-byte literal does not fit.
        const rlim_t limit = mappedBytes() + (40u << 20);
        const rlimit address{limit, limit};
        ::setrlimit(RLIMIT_AS, &address);
        try {
            Client(config).installUpdate(NdsFixture::region(1), 2);
        } catch (const Exception&) {
            return 0;
        } catch (const std::bad_alloc&) {
            return 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: installed, 2: std::bad_alloc escaped, 100: another exception";
}

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder)
{
    // Keyed by full path, so comparing two results with == reveals added, removed, renamed and
    // altered files. Folders are not recorded, so a new empty folder would go unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = TestSupport::readFile(entry.path().string());
    return files;
}

} // namespace

// Each operation that checks signatures builds its validator from the key provider's public key
// before it touches a file; the others work without a key provider.
TEST_F(ClientTest, WhichOperationsNeedAKeyProvider)
{
    // needsKeys selects the expectation: a ConfigError for the operations that check signatures,
    // no exception for the plain queries.
    const struct
    {
        const char* name;
        bool needsKeys;
        std::function<void(const Client&)> call;
    } cases[] = {
        {"fetchCatalog", true, [](const Client& c) { c.fetchCatalog(NdsFixture::product()); }},
        {"fetchUpdate of the product", true,
         [](const Client& c) { c.fetchUpdate(NdsFixture::product(), 3); }},
        {"fetchUpdate of a region", true, [](const Client& c) { c.fetchUpdate(NdsFixture::region(1), 3); }},
        {"getUpdateInfo", true,
         [](const Client& c) {
             UpdateInfo info;
             c.getUpdateInfo(NdsFixture::product(), 3, info);
         }},
        {"installUpdate", true, [](const Client& c) { c.installUpdate(NdsFixture::product(), 3); }},
        {"deleteUpdate", true, [](const Client& c) { c.deleteUpdate(NdsFixture::product(), 1, 3); }},
        {"trimCatalog", true, [](const Client& c) { c.trimCatalog(NdsFixture::product()); }},
        {"getInstalledProducts", false,
         [](const Client& c) {
             std::list<ProductInfo> products;
             c.getInstalledProducts(products);
         }},
        {"getAvailableVersions", false,
         [](const Client& c) {
             std::list<VersionInfo> versions;
             c.getAvailableVersions(NdsFixture::product(), versions);
         }},
    };
    mFixture.prefetch();
    // A damaged file gives the operations something to replace or remove, so one that started work
    // before asking for the key would show up as a request or a changed folder.
    TestSupport::writeFile(mFixture.fetchedPath(NdsFixture::resourceRelativePath(1, "R1_BB1.SQL")),
                           "damaged");
    // Built by hand instead of taken from the fixture, so that it has an update source but no key
    // provider.
    ClientConfig config(mFixture.fetchDir(), mFixture.deviceDir(), "eng", "GBR");
    config.setUpdateSource(mFixture.source());
    const Client client(config);
    // Taken after the damage is done, so the damaged file belongs to the state that must be
    // preserved.
    const auto fetched = filesOf(mFixture.fetchDir());
    const auto device = filesOf(mFixture.deviceDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a request found afterwards belongs to the operation just
        // called.
        mFixture.source().clearRequests();
        if (c.needsKeys)
            TestSupport::expectThrow<Exception::ConfigError>([&] { c.call(client); },
                                                             "Key provider not defined");
        else
            EXPECT_NO_THROW(c.call(client));
        EXPECT_TRUE(mFixture.source().requests().empty());
        EXPECT_TRUE(filesOf(mFixture.fetchDir()) == fetched) << "the fetch folder changed";
        EXPECT_TRUE(filesOf(mFixture.deviceDir()) == device) << "the stick's maps changed";
    }
}
