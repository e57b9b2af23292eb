/*
 * Compiles one SQL statement and steps through its rows, turning SQLite errors into logged
 * exceptions. Both constructors go through prepare(), which also records how much text was used,
 * so that a caller can continue with the next statement. A Row refers to the live statement and
 * follows it on each step.
 */
#include "sqlite/Statement.h"

#include "sqlite/Database.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <sqlite3.h>

namespace Veltor::Nds::Update {

namespace {

std::string errorMessage(sqlite3* handle)
{
    const char* message = sqlite3_errmsg(handle);
    return message && *message ? message : "unknown error";
}

} // namespace

Statement::Statement(Database& database, const std::string& sql) : mConnection(database.handle())
{
    prepare(sql.c_str(), sql.size());
}

Statement::Statement(Database& database, const char* sql, std::size_t length) : mConnection(database.handle())
{
    prepare(sql, length);
}

Statement::Statement(Statement&& other) noexcept
    : mConnection(other.mConnection), mHandle(other.mHandle), mConsumed(other.mConsumed)
{
    other.mHandle = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // Releases the statement held so far; finalizing a null handle does nothing.
        sqlite3_finalize(mHandle);
        mConnection = other.mConnection;
        mHandle = other.mHandle;
        mConsumed = other.mConsumed;
        other.mHandle = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(mHandle);
}

void Statement::prepare(const char* sql, std::size_t length)
{
    const char* tail = nullptr;
    // SQLite sets tail just past the first statement: for "SELECT 1; SELECT 2" consumed() becomes
    // 9.
    const int result = sqlite3_prepare_v2(mConnection, sql, static_cast<int>(length), &mHandle, &tail);
    if (result != SQLITE_OK) {
        const std::string message = errorMessage(mConnection);
        Log::debug() << "Failed to run SQL statement: " << std::string(sql, length);
        Log::error() << "SQLite error: " << message;
        // The low byte is the primary code, so extended I/O errors match as well: 266 & 0xff is
        // 10, SQLITE_IOERR.
        if ((result & 0xff) == SQLITE_IOERR)
            Log::error() << "Failed to access probably encrypted SQLite database";
        throw Exception::DatabaseError(message);
    }
    mConsumed = tail ? static_cast<std::size_t>(tail - sql) : length;
}

bool Statement::step()
{
    // A text that compiled to nothing (blank line, comment) has no handle and yields no row.
    if (!mHandle)
        return false;
    const int result = sqlite3_step(mHandle);
    if (result == SQLITE_ROW)
        return true;
    // Callers should stop here: stepping a finished statement again makes SQLite reset it and run
    // it anew.
    if (result == SQLITE_DONE)
        return false;
    const std::string message = errorMessage(mConnection);
    Log::error() << message << ": " << sqlite3_sql(mHandle);
    throw Exception::DatabaseError(message);
}

Row Statement::row() const
{
    return Row(mHandle);
}

} // namespace Veltor::Nds::Update
