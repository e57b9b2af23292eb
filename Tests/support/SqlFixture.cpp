/*
 * Builds SQLite files for tests through the library and queries them through the separate sqlite3
 * tool, which must be on the PATH.
 */
#include "SqlFixture.h"

#include "Files.h"

#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>

namespace TestSupport {

void makeDatabase(const std::string& path, const std::string& sql)
{
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path);
    }
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases the text; error stays null when the SQL succeeds.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK)
        throw std::runtime_error("fixture SQL failed on " + path + ": " + message);
}

std::string sqliteCli(const std::string& path, const std::string& sql)
{
    std::string output;
    // Both texts are quoted, so that spaces and quotes in the SQL reach the tool as one argument.
    const int status = run("sqlite3 " + shellQuote(path) + " " + shellQuote(sql), &output);
    if (status != 0)
        throw std::runtime_error("sqlite3 failed: " + sql);
    return output;
}

} // namespace TestSupport
