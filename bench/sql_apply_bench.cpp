// Applying a large SQL update, plain and XZ-compressed, through IncrementalUpdateSql and
// IncrementalUpdateSxz inside a DatabaseUpdate, against the sqlite3 tool running the same text
// between BEGIN and COMMIT. Both results must be equal by the tool's .sha3sum.
// Usage: sql_apply_bench [rows, default 1000000] [statements, default 300000] [runs, default 3]
#include "api/APIAdapter.h"
#include "formats/IncrementalUpdateSql.h"
#include "formats/IncrementalUpdateSxz.h"
#include "install/DatabaseUpdate.h"

#include <Veltor/Nds/Update/ClientConfig.h>

#include "Files.h"
#include "SqlFixture.h"
#include "TempDir.h"

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Veltor::Nds::Update;
using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

namespace {

// A xorshift generator with a fixed seed, so the same arguments give the same update file on every
// run. The state must never be zero, since shifts and XORs would keep it there; from a nonzero
// seed it cannot become zero.
class Random
{
public:
    uint64_t next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        return mState;
    }
    // Yields 0 to bound - 1. The bound must not be 0, as the remainder would then be undefined.
    uint64_t below(uint64_t bound) { return next() % bound; }

private:
    uint64_t mState = 0x9E3779B97F4A7C15ull;
};

// Mixed REPLACE, UPDATE and DELETE statements on random rows, one per line.
void writeUpdate(const std::string& path, uint64_t rows, uint64_t statements)
{
    std::ofstream out(path, std::ios::binary);
    Random random;
    // Each pass writes exactly one statement, so the file holds as many as the count later handed
    // to the update parts.
    for (uint64_t i = 0; i < statements; ++i) {
        // Ids run a tenth past the table: with 1000000 rows they are 1 to 1100000. About one in
        // eleven therefore starts out without a row, where REPLACE inserts and UPDATE or DELETE
        // changes nothing.
        const uint64_t id = random.below(rows + rows / 10) + 1;
        const uint64_t value = random.next() % 1000000007ull;
        switch (random.below(3)) {
        case 0:
            // The doubled quote is SQL's escape for one quote inside a literal, so the parser
            // under test meets it too. A value of 123456789 gives k = 56789 and the text
            // r123456789's.
            out << "REPLACE INTO T (id,k,v) VALUES (" << id << "," << value % 100000 << ",'r" << value
                << "''s');\n";
            break;
        case 1:
            out << "UPDATE T SET k = " << value % 100000 << ",v = 'u" << value << "' WHERE id = " << id
                << ";\n";
            break;
        default:
            out << "DELETE FROM T WHERE id = " << id << ";\n";
        }
    }
    check(static_cast<bool>(out), "writing the update file");
}

// The tool hashes the database's content, not the file's bytes, so two files with a different page
// layout still compare equal.
std::string sha3(const std::string& database)
{
    return TestSupport::sqliteCli(database, ".sha3sum");
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
        const uint64_t statements = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 300000;
        const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

        TestSupport::TempDir dir;
        const std::string base = dir.file("base.db");
        const std::string ours = dir.file("ours.db");
        const std::string theirs = dir.file("theirs.db");
        const std::string plain = dir.file("upd.sql");
        const std::string packed = plain + ".xz";

        // The recursive query counts i from 1 to rows. Row 20 gets k = 158380 % 100000 = 58380 and
        // the text 'row 20'. Because of the index on k, statements that change k or remove a row
        // have index entries to maintain as well.
        TestSupport::makeDatabase(
            base, "CREATE TABLE T (id INTEGER PRIMARY KEY, k INTEGER, v TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(rows) +
                      ") INSERT INTO T SELECT i, (i * 7919) % 100000, 'row ' || i FROM n;"
                      "CREATE INDEX TK ON T (k);");
        writeUpdate(plain, rows, statements);
        // -k keeps upd.sql, which the plain comparison still reads; -f replaces an archive that is
        // already there.
        check(TestSupport::run("xz -k -f " + shellQuote(plain)) == 0, "xz");

        ClientConfig config(dir.file("fetch"), dir.path(), "eng", "GBR");
        const APIAdapter::KeyProvider keyProvider(config);
        // One whole update of ours.db, commit included, to match the COMMIT that the sqlite3 side
        // runs. The part is moved into the update, so each call needs a new one.
        const auto apply = [&](std::unique_ptr<DatabaseUpdate::Part> part) {
            DatabaseUpdate update(ours, BuildingBlock(UpdateRegion(Product(1, 2, 3), 1), 1), -1, keyProvider);
            update.addPart(std::move(part));
            update.execute(NullProgressObserver::instance());
            update.commit();
        };
        // Every run starts from the untouched base; on a database already updated, the deletes
        // would find their rows gone and the work would differ. Later runs find the previous copy
        // in place, hence the overwriting.
        const auto fresh = [&](const std::string& copy) {
            std::filesystem::copy_file(base, copy, std::filesystem::copy_options::overwrite_existing);
            // Writing back the copy must not fall into the timed part.
            ::sync();
        };
        // Times both sides on fresh copies of the base and checks that they end equal.
        const auto compare = [&](const std::function<std::unique_ptr<DatabaseUpdate::Part>()>& part,
                                 const std::string& text) {
            // The echoes put the whole text into one transaction; without them sqlite3 would
            // commit each statement on its own. The pipeline's status is that of sqlite3, its last
            // command.
            const std::string command =
                "(echo 'BEGIN;'; " + text + "; echo 'COMMIT;') | sqlite3 " + shellQuote(theirs);
            // The first callback prepares a run outside the timing, the second is timed. The part
            // is created inside the timed one, so its construction counts.
            const double oursSeconds = bestSeconds(
                runs, [&] { fresh(ours); }, [&] { apply(part()); });
            const double theirsSeconds = bestSeconds(
                runs, [&] { fresh(theirs); }, [&] { check(TestSupport::run(command) == 0, "sqlite3"); });
            // Compares what the last run of each side left behind.
            check(sha3(ours) == sha3(theirs), "equal results");
            // Two sides that both did nothing would be equal as well; this rules that out.
            check(sha3(ours) != sha3(base), "a change to the database");
            return std::make_pair(oursSeconds, theirsSeconds);
        };
        const auto [oursPlain, theirsPlain] =
            compare([&] { return std::make_unique<IncrementalUpdateSql>(plain, statements); },
                    "cat " + shellQuote(plain));
        // Both sides unpack the archive within their timed part, so these figures include
        // decompression.
        const auto [oursPacked, theirsPacked] =
            compare([&] { return std::make_unique<IncrementalUpdateSxz>(packed, statements); },
                    "xz -dc " + shellQuote(packed));

        // The casts make the arguments fit %llu whichever integer type uint64_t is on the
        // platform.
        std::printf("%llu rows with an index, %llu statements (%.1f MiB SQL, %.1f MiB xz), best of %d runs\n",
                    static_cast<unsigned long long>(rows), static_cast<unsigned long long>(statements),
                    static_cast<double>(std::filesystem::file_size(plain)) / 1048576.0,
                    static_cast<double>(std::filesystem::file_size(packed)) / 1048576.0, runs);
        std::printf("IncrementalUpdateSql             : %8.3f s\n", oursPlain);
        std::printf("sqlite3 < upd.sql                : %8.3f s\n", theirsPlain);
        std::printf("ratio ours/sqlite3, plain        : %8.2f\n", oursPlain / theirsPlain);
        std::printf("IncrementalUpdateSxz             : %8.3f s\n", oursPacked);
        std::printf("xz -dc upd.sql.xz | sqlite3      : %8.3f s\n", theirsPacked);
        std::printf("ratio ours/sqlite3, xz           : %8.2f\n", oursPacked / theirsPacked);
        // Fixed text: it rests on the hash checks in compare, which have run for both formats by
        // now.
        std::printf("results equal by .sha3sum        : yes\n");
    });
}
