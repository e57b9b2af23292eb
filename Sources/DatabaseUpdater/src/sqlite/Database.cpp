/*
 * Opens SQLite connections and runs SQL on them. The file constructors build a URI from path and
 * key parameters and pass it to open(), which checks the library version, rolls back an
 * interrupted commit if needed and only then connects; the image constructor attaches shared bytes
 * to an in-memory connection instead. The query methods each drive a short-lived Statement, whose
 * errors reach the caller as exceptions. Statements must be destroyed before their connection
 * closes.
 */
#include "sqlite/Database.h"

#include "files/FileSystem.h"
#include "sqlite/DatabaseImage.h"
#include "sqlite/Row.h"
#include "sqlite/Statement.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <cctype>
#include <cstdio>
#include <sqlite3.h>

namespace Veltor::Nds::Update {

namespace {

// SQLite numbers a version as major * 1000000 + minor * 1000 + patch, so 3.8.11 gives 3008011.
constexpr int kMinimalVersionNumber = 3008011;
constexpr const char* kMinimalVersionText = "3.8.11.1";
constexpr int kBusyTimeoutMs = 30000;

// Pointers rather than direct calls, so that SqliteVersionOverride can swap them; they are shared
// by the whole process.
int (*gVersionNumber)() = &sqlite3_libversion_number;
const char* (*gVersionText)() = &sqlite3_libversion;

void checkVersion()
{
    if (gVersionNumber() < kMinimalVersionNumber)
        throw Exception::DatabaseError::SqliteVersionError(gVersionText(), kMinimalVersionText);
}

void closeHandle(sqlite3* handle, const std::string& path)
{
    // SQLite answers SQLITE_BUSY and keeps the connection open while a prepared statement is not
    // finalized. The failure is only logged, because destructors come through here.
    const int result = sqlite3_close(handle);
    if (result != SQLITE_OK)
        Log::error() << "Failed to close database " << path << ": " << sqlite3_errstr(result);
    else
        Log::debug() << "Database closed " << path;
}

// Closes a connection that failed to open and throws why it failed.
[[noreturn]] void refuseOpen(sqlite3* handle, int result, const std::string& path)
{
    // The message belongs to the connection, so it is copied before the handle is closed. SQLite
    // can leave the handle null when it has no memory for one; then only the result code can
    // explain the failure.
    std::string error;
    if (handle) {
        const char* message = sqlite3_errmsg(handle);
        error = message && *message ? message : "unknown error";
    } else {
        error = sqlite3_errstr(result);
    }
    Log::error() << "Failed to open database " << path << ": " << error;
    if (handle)
        closeHandle(handle, path);
    throw Exception::DatabaseError::OpenDatabaseError(error, path);
}

std::string percentByte(unsigned char byte)
{
    // Room for the percent sign, two hex digits and the terminating zero: "?" becomes "%3f".
    char text[4];
    std::snprintf(text, sizeof text, "%%%02x", byte);
    return text;
}

} // namespace

namespace detail {

SqliteVersionOverride::SqliteVersionOverride(int (*number)(), const char* (*text)())
{
    gVersionNumber = number;
    gVersionText = text;
}

SqliteVersionOverride::~SqliteVersionOverride()
{
    gVersionNumber = &sqlite3_libversion_number;
    gVersionText = &sqlite3_libversion;
}

} // namespace detail

Database::Database(const std::string& path, bool readOnly) : mPath(path)
{
    open(uriOf(path), readOnly);
}

Database::Database(const std::string& path, const std::string& password, bool readOnly) : mPath(path)
{
    std::string uri = uriOf(path);
    if (!password.empty())
        uri += "?password=" + encodeUriValue(password);
    open(uri, readOnly);
}

Database::Database(const std::string& path, const std::string& keyStore, const std::string& password,
                   int keyId, bool readOnly)
    : mPath(path)
{
    // Characters that would end or escape the parameter are encoded; all others pass unchanged.
    std::string store;
    for (char c : keyStore)
        store += (c == '&' || c == '?' || c == '#' || c == '%') ? percentByte(static_cast<unsigned char>(c))
                                                                : std::string(1, c);
    open(uriOf(path) + "?keyStore=" + store + "&password=" + encodeUriValue(password) +
             "&keyId=" + std::to_string(keyId),
         readOnly);
}

Database::Database(const std::string& path, int supplierId, int keyStoreId, int keyId, bool readOnly)
    : mPath(path)
{
    open(uriOf(path) + "?ndsSupplierId=" + std::to_string(supplierId) +
             "&keyStoreId=" + std::to_string(keyStoreId) + "&keyId=" + std::to_string(keyId),
         readOnly);
}

Database::Database(const std::string& path, const DatabaseImage& image) : mPath(path), mImage(image.mBytes)
{
    // This constructor does not go through open(), so it makes the version check itself.
    checkVersion();
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr);
    // Read only: the bytes are shared and never change.
    if (result == SQLITE_OK)
        result =
            sqlite3_deserialize(handle, "main", image.mBytes.get(), static_cast<sqlite3_int64>(image.mSize),
                                static_cast<sqlite3_int64>(image.mSize), SQLITE_DESERIALIZE_READONLY);
    if (result != SQLITE_OK)
        refuseOpen(handle, result, mPath);
    // Set only on success. A constructor that throws runs no destructor, which is why refuseOpen
    // closes the handle itself. SQLite is not told to free the bytes on close; mImage owns a share
    // of them.
    mHandle = handle;
    Log::debug() << "Database opened (ro, memory copy): " << mPath;
}

Database::Database(Database&& other) noexcept
    : mPath(std::move(other.mPath)), mHandle(other.mHandle), mImage(std::move(other.mImage))
{
    other.mHandle = nullptr;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // Closes the old connection while mPath still names it for the log, and before its image
        // bytes are replaced.
        close();
        mPath = std::move(other.mPath);
        mHandle = other.mHandle;
        mImage = std::move(other.mImage);
        other.mHandle = nullptr;
    }
    return *this;
}

Database::~Database()
{
    close();
}

// The connection goes first and the image bytes after it, since the connection reads from them
// until it is closed. A second call finds a null handle and closes nothing.
void Database::close()
{
    if (mHandle)
        closeHandle(mHandle, mPath);
    mHandle = nullptr;
    mImage.reset();
}

void Database::open(const std::string& uri, bool readOnly)
{
    checkVersion();
    // A writer killed during a commit leaves a hot journal, which only a read-write connection may
    // roll back; a read-only one would answer every later read with "attempt to write a readonly
    // database".
    if (readOnly && FileSystem::fileExists(mPath + "-journal"))
        recoverInterruptedCommit(uri);
    // A connection that may write never opens a database through a symbolic link.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW) | SQLITE_OPEN_URI;
    // SQLite may hand back a handle even when opening fails, so refuseOpen gets it to read the
    // message and close it.
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(uri.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK)
        refuseOpen(handle, result, mPath);
    mHandle = handle;
    // Makes SQLite wait for another connection's lock for up to 30 seconds before it reports the
    // database as busy.
    sqlite3_busy_timeout(mHandle, kBusyTimeoutMs);
    Log::debug() << "Database opened (" << (readOnly ? "ro" : "rw") << "): " << mPath;
}

// Opens a temporary read-write connection on the same URI, so that key parameters apply here too.
// A failure is logged but not thrown: open() goes on to its read-only connection either way.
void Database::recoverInterruptedCommit(const std::string& uri)
{
    Log::warning() << "Rolling back an interrupted commit of " << mPath;
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(uri.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        // The first read of a connection that may write plays the journal back.
        result = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // The message must be read before the handle is closed below.
    if (result != SQLITE_OK)
        Log::warning() << "Failed to roll back the interrupted commit of " << mPath << ": "
                       << (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
    if (handle)
        closeHandle(handle, mPath);
}

int Database::query(const std::string& sql, const RowHandler& handler)
{
    // Finalized on leaving the method, also when the handler throws. The Row passed to the handler
    // shows the statement's current position, so it must not be kept after the handler returns.
    Statement statement(*this, sql);
    int rows = 0;
    while (statement.step()) {
        ++rows;
        handler(statement.row());
    }
    return rows;
}

int Database::execute(const std::string& sql)
{
    // The answer counts result rows, not changed ones: an UPDATE without RETURNING gives 0 however
    // many rows it changes.
    Statement statement(*this, sql);
    int rows = 0;
    while (statement.step())
        ++rows;
    return rows;
}

int Database::queryText(const std::string& sql, std::string& out)
{
    // With no rows, out keeps its earlier value; the returned 0 tells this apart from an empty
    // text.
    return query(sql, [&out](const Row& row) { out = row.column(0).toText(); });
}

void Database::executeAll(const std::string& sql)
{
    const char* text = sql.c_str();
    std::size_t remaining = sql.size();
    while (remaining > 0) {
        // Each statement is compiled only after the one before it has run, so it can use a table
        // that one created. For "BEGIN;COMMIT;" the first pass consumes 6 characters and leaves 7
        // for the second.
        Statement statement(*this, text, remaining);
        while (statement.step()) {
        }
        // Without progress the same text would be compiled again forever.
        if (statement.consumed() == 0)
            break;
        text += statement.consumed();
        remaining -= statement.consumed();
    }
}

bool Database::inTransaction() const
{
    // SQLite switches autocommit off while a transaction is open, so 0 means one is.
    return mHandle && sqlite3_get_autocommit(mHandle) == 0;
}

void Database::refuseTransactionControl(bool refuse)
{
    // SQLite calls this while compiling; a denial makes the prepare fail, which Statement reports
    // as a DatabaseError. A Transaction sends its BEGIN, COMMIT and ROLLBACK through the same
    // path, so the refusal must be lifted before one commits or rolls back.
    const auto authorize = [](void*, int action, const char*, const char*, const char*, const char*) {
        return action == SQLITE_TRANSACTION ? SQLITE_DENY : SQLITE_OK;
    };
    if (refuse)
        sqlite3_set_authorizer(mHandle, authorize, nullptr);
    else
        sqlite3_set_authorizer(mHandle, nullptr, nullptr);
}

std::string Database::uriOf(const std::string& path)
{
    std::string uri = "file:";
    // For example, "maps/a#1" becomes "file:maps/a%231"; a bare "#" would start the URI's fragment
    // and cut the path short.
    for (char c : path)
        uri += (c == '?' || c == '#' || c == '%') ? percentByte(static_cast<unsigned char>(c))
                                                  : std::string(1, c);
    return uri;
}

std::string Database::encodeUriValue(const std::string& value)
{
    std::string encoded;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // isalnum depends on the locale and may accept bytes above 0x7f, hence the ASCII check
        // first. The cast to unsigned matters too, as isalnum is undefined for negative values. "a
        // b" becomes "a%20b".
        const bool plain =
            (byte < 0x80 && std::isalnum(byte)) || c == '-' || c == '.' || c == '_' || c == '~';
        encoded += plain ? std::string(1, c) : percentByte(byte);
    }
    return encoded;
}

} // namespace Veltor::Nds::Update
