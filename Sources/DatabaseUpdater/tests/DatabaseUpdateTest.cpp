#include "install/DatabaseUpdate.h"
#include "api/APIAdapter.h"
#include "formats/IncrementalUpdateSql.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Exception.h>

#include "FakeKeyProvider.h"
#include "Files.h"
#include "RecordingPrinter.h"
#include "RecordingVfs.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

namespace {

// A block database of region 4 of product (1, 2, 3), opened through a file-system layer that
// shows which URI parameters and pragmas reach SQLite.
class DatabaseUpdateTest : public ::testing::Test
{
protected:
    // The body runs after mKeyProvider has been built from mConfig, so the fake provider has to be
    // reached through the configuration at the time of use.
    DatabaseUpdateTest() { mConfig.setKeyProvider(mKeys); }

    void SetUp() override { makeDatabase(mPath, "CREATE TABLE T (a INTEGER PRIMARY KEY);"); }

    DatabaseUpdate makeUpdate(int keyId)
    {
        return DatabaseUpdate(mPath, BuildingBlock(UpdateRegion(Product(1, 2, 3), 4), 5), keyId,
                              mKeyProvider);
    }

    // URI parameters of the last time the block database was opened.
    std::map<std::string, std::string> lastOpenParameters() const
    {
        const auto opened = mVfs.opened();
        // Searches from the newest entry backwards, because one test opens the same path several
        // times. The path check skips other databases.
        const auto last =
            std::find_if(opened.rbegin(), opened.rend(),
                         [&](const RecordingVfs::OpenedDatabase& d) { return d.path == mPath; });
        EXPECT_NE(last, opened.rend()) << "never opened";
        // EXPECT_NE lets the function go on, so rend must be ruled out again before last is
        // dereferenced.
        return last == opened.rend() ? std::map<std::string, std::string>() : last->parameters;
    }

    RecordingVfs mVfs;
    // The order of the members matters: mPath and mConfig take paths from mDir, and mKeyProvider
    // needs mConfig.
    TempDir mDir;
    std::string mPath = mDir.file("0/BLOCK.NDS");
    FakeKeyProvider mKeys;
    ClientConfig mConfig{mDir.file("fetch"), mDir.path(), "eng", "GBR"};
    APIAdapter::KeyProvider mKeyProvider{mConfig};
};

// Base64 of "store pw", "key&id pw" and "region pw/1".
const std::string kStorePassword = "c3RvcmUgcHc=";
// An unescaped & would end the URI parameter, so this password arrives whole only if it is escaped
// on its way into the URI.
const std::string kKeyIdPassword = "a2V5JmlkIHB3";
const std::string kRegionPassword = "cmWbkQ3rYWI7EcI=";

// The cases show the order of the questions: key store id, key store path, password of the key,
// password of the region. Asking stops at the first source that answers. A key store id of 0 is a
// valid answer while -1 means none, and an empty path or password moves on to the next source. A
// key id of -1 asks nothing.
TEST_F(DatabaseUpdateTest, OpensWithTheKeyMaterialTheProviderOffers)
{
    using Parameters = std::map<std::string, std::string>;
    using Asked = std::vector<std::string>;
    const struct
    {
        const char* name;
        int keyId;
        int keyStoreId;
        std::string keyStorePath;
        std::string keyIdPassword;
        std::string regionPassword;
        Parameters parameters;
        Asked asked;
    } cases[] = {
        {"not encrypted", -1, 0, "/keys/store", kKeyIdPassword, kRegionPassword, {}, {}},
        {"key store id",
         7,
         0,
         "/keys/store",
         kKeyIdPassword,
         kRegionPassword,
         {{"ndsSupplierId", "1"}, {"keyStoreId", "0"}, {"keyId", "7"}},
         {"key store id"}},
        {"key store file",
         7,
         -1,
         "/keys/my store.ks",
         kKeyIdPassword,
         kRegionPassword,
         {{"keyStore", "/keys/my store.ks"}, {"password", "store pw"}, {"keyId", "7"}},
         {"key store id", "key store path", "key store password"}},
        {"key id password",
         7,
         -1,
         "",
         kKeyIdPassword,
         kRegionPassword,
         {{"password", "key&id pw"}},
         {"key store id", "key store path", "password for key 7"}},
        {"region password",
         7,
         -1,
         "",
         "",
         kRegionPassword,
         {{"password", "region pw/1"}},
         {"key store id", "key store path", "password for key 7", "password for region 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mKeys.keyStoreId = c.keyStoreId;
        mKeys.keyStorePath = c.keyStorePath;
        mKeys.keyStorePassword = kStorePassword;
        mKeys.keyIdPassword = c.keyIdPassword;
        mKeys.regionPassword = c.regionPassword;
        mKeys.asked.clear();
        RecordingPrinter printer;
        {
            DatabaseUpdate update = makeUpdate(c.keyId);
            update.execute(NullProgressObserver::instance());
            update.commit();
        }
        EXPECT_EQ(lastOpenParameters(), c.parameters);
        EXPECT_EQ(mKeys.asked, c.asked);
        // Looks for the secrets in plain, percent-encoded and Base64 form, since a printed URI or
        // provider answer could show them in any of these.
        for (const char* secret : {"store pw", "store%20pw", "key&id", "key%26id", "region pw", "region%20pw",
                                   kStorePassword.c_str(), kKeyIdPassword.c_str(), kRegionPassword.c_str()})
            EXPECT_FALSE(printer.contains(secret)) << secret;
    }
}

// The key store id is ruled out and no password has been set yet, so key 7 cannot be resolved. The
// same object succeeds once the region password exists.
TEST_F(DatabaseUpdateTest, EncryptedDatabaseWithoutAnyPasswordIsAConfigurationError)
{
    mKeys.keyStoreId = -1;
    DatabaseUpdate update = makeUpdate(7);
    TestSupport::expectThrow<Exception::ConfigError>(
        [&] { update.execute(NullProgressObserver::instance()); }, "Invalid Key Provider configuration");
    // Nothing stays open: the next attempt starts again from the key provider.
    mKeys.regionPassword = kRegionPassword;
    update.execute(NullProgressObserver::instance());
    update.commit();
    EXPECT_EQ(lastOpenParameters(), (std::map<std::string, std::string>{{"password", "region pw/1"}}));
}

TEST_F(DatabaseUpdateTest, ZipvfsJournalIsSwitchedOffUnlessAlreadyOff)
{
    const struct
    {
        const char* answer;
        bool switchedOff;
    } cases[] = {{"delete", true}, {"Wal", true}, {"off", false}, {"OFF", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        mVfs.setZipvfsJournalMode(c.answer);
        const auto pragmasBefore = mVfs.pragmas().size();
        RecordingPrinter printer;
        {
            DatabaseUpdate update = makeUpdate(-1);
            update.execute(NullProgressObserver::instance());
            update.commit();
        }
        const auto pragmas = mVfs.pragmas();
        const bool sawJournalOff =
            std::find(pragmas.begin() + pragmasBefore, pragmas.end(), "journal_mode=OFF") != pragmas.end();
        EXPECT_EQ(sawJournalOff, c.switchedOff);
        EXPECT_EQ(printer.contains("Detected zipvfs journal mode"), c.switchedOff);
        if (c.switchedOff) {
            std::string upper = c.answer;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            EXPECT_TRUE(printer.contains("I Detected zipvfs journal mode " + upper +
                                         ", deactivating upper pager for " + mPath));
        }
    }
}

TEST_F(DatabaseUpdateTest, OpenFailureLeavesNoConnectionBehind)
{
    const std::string missing = mDir.file("0/MISSING.NDS");
    DatabaseUpdate update(missing, BuildingBlock(UpdateRegion(Product(1, 2, 3), 4), 5), -1, mKeyProvider);
    EXPECT_THROW(update.execute(NullProgressObserver::instance()),
                 Exception::DatabaseError::OpenDatabaseError);
    EXPECT_FALSE(exists(missing));

    makeDatabase(missing, "CREATE TABLE T (a INTEGER PRIMARY KEY);");
    const std::string file = mDir.file("fetch/one.sql");
    writeFile(file, "INSERT INTO T VALUES (1);\n");
    update.addPart(std::make_unique<IncrementalUpdateSql>(file, 1));
    update.execute(NullProgressObserver::instance());
    update.commit();
    EXPECT_EQ(sqliteCli(missing, "SELECT a FROM T"), "1\n");
}

// The part inserts primary key 1, so running it twice would violate the key. The second execute
// has to leave applied parts alone, and the weight stays at the part's one operation.
TEST_F(DatabaseUpdateTest, SecondExecuteDoesNotApplyThePartsAgain)
{
    const std::string file = mDir.file("fetch/one.sql");
    writeFile(file, "INSERT INTO T VALUES (1);\n");
    DatabaseUpdate update = makeUpdate(-1);
    update.addPart(std::make_unique<IncrementalUpdateSql>(file, 1));
    update.execute(NullProgressObserver::instance());
    update.execute(NullProgressObserver::instance());
    EXPECT_EQ(update.weight(), 1u);
    update.commit();
    EXPECT_EQ(sqliteCli(mPath, "SELECT a FROM T"), "1\n");
    update.cleanup();
    EXPECT_FALSE(exists(file));
}

} // namespace
