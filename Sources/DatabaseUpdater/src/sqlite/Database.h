#pragma once

#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace Veltor::Nds::Update {

class DatabaseImage;
class Row;

// One open SQLite connection, opened through a "file:" URI (never created) with a 30 s busy
// timeout. Key parameters of encrypted NDS databases pass through to SQLite and are never stored
// or logged. A read-only open first rolls back the hot journal of an interrupted commit.
// Belongs to the thread that uses it.
class Database
{
public:
    using RowHandler = std::function<void(const Row&)>;

    Database(const std::string& path, bool readOnly);
    Database(const std::string& path, const std::string& password, bool readOnly);
    Database(const std::string& path, const std::string& keyStore, const std::string& password, int keyId,
             bool readOnly);
    Database(const std::string& path, int supplierId, int keyStoreId, int keyId, bool readOnly);
    // A read-only connection of its own on an image in memory; path names it in errors and logs.
    Database(const std::string& path, const DatabaseImage& image);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // The connection moves along; a moved-from Database holds none and closes nothing.
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Runs the first statement of the text, calling the handler per row; answers the row count.
    int query(const std::string& sql, const RowHandler& handler);
    // Runs the first statement of the text to its end; answers the number of rows it produced.
    int execute(const std::string& sql);
    // Assigns column 0 of every row to out (the last row wins); answers the row count.
    int queryText(const std::string& sql, std::string& out);
    // Runs every statement of the text in turn; text that compiles to nothing is skipped.
    void executeAll(const std::string& sql);
    // True while a transaction is open on this connection.
    bool inTransaction() const;
    // While refused, a statement that would begin, commit or roll back a transaction fails when it
    // is prepared (SAVEPOINT and RELEASE still work). For running update files inside a transaction
    // that must stay the caller's.
    void refuseTransactionControl(bool refuse);

    const std::string& getPath() const { return mPath; }
    sqlite3* handle() const { return mHandle; }

    // "file:" name of a path; "?", "#" and "%" are percent-encoded so they stay part of the path.
    static std::string uriOf(const std::string& path);
    // Percent-encodes every byte but ASCII letters, digits and "-._~".
    static std::string encodeUriValue(const std::string& value);

private:
    void open(const std::string& uri, bool readOnly);
    void recoverInterruptedCommit(const std::string& uri);
    void close();

    std::string mPath;
    sqlite3* mHandle = nullptr;
    // The bytes of an image connection, kept alive while it reads them.
    std::shared_ptr<const unsigned char> mImage;
};

namespace detail {
// Test seam: while it lives, the open check reads this SQLite version instead of the library's.
class SqliteVersionOverride
{
public:
    SqliteVersionOverride(int (*number)(), const char* (*text)());
    SqliteVersionOverride(const SqliteVersionOverride&) = delete;
    SqliteVersionOverride& operator=(const SqliteVersionOverride&) = delete;
    ~SqliteVersionOverride();
};
} // namespace detail

} // namespace Veltor::Nds::Update
