/*
 * Brings database files into a wanted state in three ways: through the SQLite library, through the
 * command-line tool, and through a child process that leaves a transaction unfinished. Each
 * reports failure by throwing std::runtime_error.
 */
#include "SqlFixture.h"

#include "Files.h"

#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

void makeDatabase(const std::string& path, const std::string& sql)
{
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here as well;
        // closing null does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path);
    }
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before its buffer is freed, and the database closed before the throw.
    // Statements that committed before the failing one remain in the file.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK)
        throw std::runtime_error("fixture SQL failed on " + path + ": " + message);
}

std::string sqliteCli(const std::string& path, const std::string& sql)
{
    std::string output;
    const int status = run("sqlite3 " + shellQuote(path) + " " + shellQuote(sql), &output);
    if (status != 0)
        throw std::runtime_error("sqlite3 failed: " + sql);
    return output;
}

void interruptTransaction(const std::string& path, const std::string& sql)
{
    // The child opens its own connection, as SQLite connections must not be carried across a fork.
    // It leaves through _exit, which skips the exit handlers and static destructors copied from
    // the test process.
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // The 64 rows of 2000 random bytes make about 128000 bytes, far more than two pages of the
        // usual 4096.
        sqlite3* db = nullptr;
        // The filler dirties more pages than the cache holds: SQLite then syncs the journal, which
        // makes it hot, and writes changed pages into the file.
        const std::string text = "PRAGMA cache_size = 2; BEGIN; " + sql +
                                 "; CREATE TABLE interruptedFiller(x); WITH RECURSIVE n(i) AS (SELECT 1 "
                                 "UNION ALL SELECT i + 1 FROM n WHERE i < 64) INSERT INTO interruptedFiller "
                                 "SELECT randomblob(2000) FROM n;";
        const bool ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        ::_exit(ran ? 0 : 1); // no COMMIT, no close: the locks die with the process
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("interrupted transaction failed on " + path);
    // A database in WAL mode, for instance, leaves no such journal and ends here.
    if (!exists(path + "-journal"))
        throw std::runtime_error("no journal left beside " + path);
}

} // namespace TestSupport
