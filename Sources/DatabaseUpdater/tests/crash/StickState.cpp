/*
 * Reads a stick's folders and databases into plain strings and maps, so that two states can be
 * compared with ==. The SQL checks go through one query helper that never throws on an SQLite
 * error but returns it as text in angle brackets, which then simply fails to match the expected
 * answer. The folder walks share one sorted file list and tell databases by their header, not by
 * their name. Nothing is cached: each call reads the disk again.
 */
#include "StickState.h"

#include "Files.h"
#include "SqlFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <stdexcept>

namespace CrashTest {

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    // The size check comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every row of a query, columns joined by "|", rows by ";". Opens read-write, as the sqlite3 tool
// does, so that a hot journal is rolled back first.
std::string query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string rows;
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return "<cannot open>";
    }
    sqlite3_busy_timeout(db, 1000);
    char* error = nullptr;
    // The rows (1, A) and (2, NULL) become "1|A;2|NULL;"; no rows give an empty text.
    const int result = sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int count, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            for (int i = 0; i < count; ++i)
                text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
            text += ";";
            return 0;
        },
        &rows, &error);
    // The error replaces the rows gathered so far, so a query that broke off halfway cannot pass
    // for a complete answer.
    if (result != SQLITE_OK)
        rows = std::string("<error: ") + (error ? error : "?") + ">";
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

} // namespace

bool isDatabase(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    // A file shorter than 16 bytes, or one that cannot be opened, fails the read and is no
    // database. Only 15 characters are compared, as the 16th is a zero byte.
    return in && std::string(header, 15) == "SQLite format 3";
}

std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    // The directory iterator promises no order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> StickState::damagedDatabases() const
{
    std::vector<std::string> damaged;
    for (const std::string& folder : {device(), fetch()}) {
        for (const std::string& file : filesBelow(folder)) {
            const std::string path = folder + "/" + file;
            if (endsWith(file, ".part") || endsWith(file, "-journal") || !isDatabase(path))
                continue;
            const std::string answer = query(path, "PRAGMA integrity_check");
            // A sound database answers with the single row "ok", which query ends with ";". Error
            // texts differ from it, so a database that cannot be read counts as damaged.
            if (answer != "ok;")
                damaged.push_back(path + ": " + answer);
        }
    }
    return damaged;
}

// The text is meant only for comparison with that of another stick; a failed query leaves its
// error text in it.
std::string StickState::region(int regionId) const
{
    const std::string id = std::to_string(regionId);
    const std::string product = device() + "/PRODUCT/PRODUCT.NDS";
    std::string text =
        query(device() + "/PRODUCT/R" + id + "/BB1.NDS", "SELECT id, name FROM roadTable ORDER BY id") + " " +
        query(product, "SELECT versionId, isDirty, mapDataReleaseDate FROM updateRegionTable WHERE "
                       "updateRegionId = " +
                           id) +
        " " + query(product, "SELECT versionId FROM bBlockCompVersionTable WHERE updateRegionId = " + id);
    if (regionId == 2)
        text += TestSupport::exists(device() + "/PRODUCT/R2/OBSOLETE.NDS") ? " obsolete" : " -";
    return text;
}

bool StickState::isRegionDirty(int regionId) const
{
    // A missing row gives "" and a failed query an error text, so both read as not dirty.
    return query(device() + "/PRODUCT/PRODUCT.NDS",
                 "SELECT isDirty FROM updateRegionTable WHERE updateRegionId = " +
                     std::to_string(regionId)) == "1;";
}

std::map<std::string, std::string> StickState::contentOf(const std::string& folder,
                                                         bool databasesByContent) const
{
    std::map<std::string, std::string> content;
    for (const std::string& file : filesBelow(folder)) {
        if (endsWith(file, "-journal"))
            continue;
        const std::string path = folder + "/" + file;
        // The .sha3sum covers a database's content, not its page layout, so two files that differ
        // in bytes can still be equal here. Unlike in damagedDatabases, ".part" files are
        // included.
        content[file] = databasesByContent && isDatabase(path)
                            ? "sha3 " + TestSupport::sqliteCli(path, ".sha3sum")
                            : TestSupport::readFile(path);
    }
    return content;
}

} // namespace CrashTest
