/*
 * Runs CatalogTrimmer on a prefetched fetch folder and checks which rows of the catalog's
 * statistics table end up unavailable. Each test first changes fetched files or the catalog, then
 * trims, then reads the catalog back through the sqlite command line, independently of the
 * trimmer. The parameterised cases cover what a missing, swapped or damaged file takes out of the
 * catalog. The other tests cover a failure halfway, a large catalog, and catalogs the constructor
 * must refuse.
 */
#include "fetch/CatalogTrimmer.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include "SqlFixture.h"
#include "TestKeys.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;
using TestSupport::sqliteCli;

namespace {

// Prints one row as, for example, "2>3 R1B-1". The ORDER BY fixes the sequence, so a whole result
// can be compared as one string.
const char* const kUnavailableRows =
    "SELECT fromVersionId || '>' || toVersionId || ' R' || updateRegionId || 'B' || buildingBlockId FROM "
    "statistics "
    "WHERE isAvailable = 0 ORDER BY fromVersionId, toVersionId, updateRegionId, buildingBlockId";

class TrimTest : public testing::Test
{
protected:
    void SetUp() override { mFixture.prefetch(); }

    // Builds a new trimmer per call, so it opens the catalog only after the test has made its
    // changes.
    void trim() { CatalogTrimmer(mConfig, NdsFixture::product()).run(); }

    std::string catalogPath() const { return mFixture.fetchedPath(NdsFixture::catalogRelativePath()); }
    std::string fetched(int from, const std::string& name) const
    {
        return mFixture.fetchedPath(NdsFixture::resourceRelativePath(from, name));
    }
    std::string unavailable() const
    {
        // The tool ends each row with a newline, which becomes a space here; that is why expected
        // strings such as "1>2 R1B1 " end in one.
        std::string rows = sqliteCli(catalogPath(), kUnavailableRows);
        std::replace(rows.begin(), rows.end(), '\n', ' ');
        return rows;
    }

    NdsFixture mFixture;
    // Must stay below mFixture: members are initialised in declaration order and this one is built
    // from the fixture.
    ClientConfig mConfig = mFixture.config();
};

struct TrimCase
{
    const char* name;
    // Damage done before trimming; nullptr means none. It takes the base class because TrimCases
    // is declared later, and the lambdas cast down to it, which holds as the only caller passes a
    // TrimCases.
    std::function<void(TrimTest&)> change;
    const char* unavailable;
    const char* logLine;
};

// The using-declarations make protected members public, so that the case lambdas, which are not
// members, can reach them.
class TrimCases : public TrimTest, public testing::WithParamInterface<TrimCase>
{
public:
    using TrimTest::catalogPath;
    using TrimTest::fetched;
    using TrimTest::mFixture;
};

} // namespace

TEST_P(TrimCases, MarkWhatTheFetchFolderHolds)
{
    const TrimCase& c = GetParam();
    // Availability is recomputed: rows that were unavailable before count for nothing.
    TestSupport::makeDatabase(catalogPath(),
                              "UPDATE statistics SET isAvailable = 0 WHERE fromVersionId = 1;");
    // Calling an empty std::function would throw std::bad_function_call.
    if (c.change)
        c.change(*this);
    RecordingPrinter log;
    trim();
    EXPECT_EQ(unavailable(), c.unavailable) << c.name;
    if (*c.logLine) {
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimCases,
    testing::Values(
        // Region 2's partial delete of 2 -> 3 has no file and never makes its step unavailable.
        TrimCase{"everything present", nullptr, "", ""},
        TrimCase{"summary missing",
                 [](TrimTest& t) {
                     // Without its summary the whole step is lost, product-level row R-1B-1
                     // included, while rows of other steps stay available.
                     std::filesystem::remove(static_cast<TrimCases&>(t).mFixture.fetchedPath(
                         NdsFixture::summaryRelativePath(2, 3)));
                 },
                 "2>3 R-1B-1 2>3 R1B-1 2>3 R1B1 2>3 R2B-1 2>3 R2B1 ",
                 "I Setting all updates from version 2 to 3 unavailable"},
        TrimCase{"summary of another step, signed",
                 [](TrimTest& t) {
                     const NdsFixture& fixture = static_cast<TrimCases&>(t).mFixture;
                     // The prefetched summary of 2 -> 3 is already there, so the copy would fail
                     // without overwrite_existing.
                     std::filesystem::copy_file(fixture.fetchedPath(NdsFixture::summaryRelativePath(1, 2)),
                                                fixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3)),
                                                std::filesystem::copy_options::overwrite_existing);
                     // The signature moves along with the file, so it still matches and only the
                     // step named inside the summary is wrong.
                     TestSupport::makeDatabase(static_cast<TrimCases&>(t).catalogPath(),
                                               "UPDATE catalog SET checksum = (SELECT checksum FROM catalog "
                                               "WHERE fromVersionId = 1) WHERE fromVersionId = 2;");
                 },
                 "2>3 R-1B-1 2>3 R1B-1 2>3 R1B1 2>3 R2B-1 2>3 R2B1 ",
                 "I Setting all updates from version 2 to 3 unavailable"},
        TrimCase{
            "update file missing",
            [](TrimTest& t) { std::filesystem::remove(static_cast<TrimCases&>(t).fetched(1, "R1_BB1.SQL")); },
            "1>2 R1B1 ", "I Setting UR:1 BB:1 updates from version 1 to 2 unavailable"},
        TrimCase{"update file damaged",
                 [](TrimTest& t) {
                     // The file still exists, so finding it is not enough: its content has to be
                     // checked. Only the row of this one file is lost.
                     TestSupport::writeFile(static_cast<TrimCases&>(t).fetched(0, "R2_BB1.NDS"), "x");
                 },
                 "0>3 R2B1 ", "I Setting UR:2 BB:1 updates from version 0 to 3 unavailable"}),
    TestSupport::CaseName());

TEST_F(TrimTest, FailureInTheMiddleLeavesTheCatalogAsItWas)
{
    // A summary that carries a valid signature but is no database.
    const std::string summary = mFixture.fetchedPath(NdsFixture::summaryRelativePath(2, 3));
    TestSupport::writeFile(summary, std::string(4096, 'z'));
    // Signing needs the overwritten file, so this follows the write. The second statement leaves
    // rows of version 1 for the trimmer to turn available again, a change that the failure at 2 ->
    // 3 must undo.
    TestSupport::makeDatabase(
        catalogPath(), "UPDATE catalog SET checksum = '" + TestSupport::TestKeys::shared().sign(summary) +
                           "' WHERE fromVersionId = 2;"
                           "UPDATE statistics SET isAvailable = 0 WHERE fromVersionId = 1;");
    const std::string before = sqliteCli(catalogPath(), ".dump");
    EXPECT_THROW(trim(), Exception::DatabaseError);
    EXPECT_EQ(sqliteCli(catalogPath(), ".dump"), before);
    // A leftover rollback journal would mean that a transaction was neither committed nor rolled
    // back.
    EXPECT_FALSE(TestSupport::exists(catalogPath() + "-journal"));
}

TEST_F(TrimTest, LargeCatalogDoesNotWaitForItself)
{
    // Several MB of statistics: the transaction's changes spill to the file, so any second
    // connection reading the catalog would wait for the busy timeout.
    TestSupport::makeDatabase(
        catalogPath(), "BEGIN;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                       "INSERT INTO statistics SELECT 1, 2, 1000 + i, 1, 1, 1000, 0, 0 FROM n;"
                       "COMMIT;");
    // Guards the premise of the test: the catalog must exceed 3 * 1048576 = 3145728 bytes.
    ASSERT_GT(std::filesystem::file_size(catalogPath()), 3u << 20);
    trim();
    EXPECT_EQ(sqliteCli(catalogPath(), "SELECT count(*) FROM statistics WHERE isAvailable = 0"), "0\n");
}

TEST_F(TrimTest, MissingCatalog)
{
    std::filesystem::remove(catalogPath());
    EXPECT_THROW(CatalogTrimmer(mConfig, NdsFixture::product()), Exception::DatabaseError::OpenDatabaseError);
    // SQLite can create a missing file on opening; a refused catalog must not leave an empty one
    // behind.
    EXPECT_FALSE(TestSupport::exists(catalogPath()));
}

TEST_F(TrimTest, CatalogOfAnotherProductIsRefused)
{
    // Two different refusals: first this product has no catalog file at all, then the file exists
    // at its path but describes the fixture's product.
    EXPECT_THROW(CatalogTrimmer(mConfig, Product(1, 2, 4)), Exception::DatabaseError::OpenDatabaseError);
    const std::string other = mFixture.fetchedPath("00000001/00000002/00000004/PRODUCT.NUC");
    std::filesystem::create_directories(std::filesystem::path(other).parent_path());
    std::filesystem::copy_file(catalogPath(), other);
    EXPECT_THROW(CatalogTrimmer(mConfig, Product(1, 2, 4)), Exception::CatalogNotFoundError);
}
