#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Veltor::Nds::Update {

class Database;
class Row;

// One prepared statement; finalized by its destructor. Only the first statement of the text is
// compiled; text that compiles to nothing (blank, comment) gives a statement that yields no row.
// Never outlives the Database it was prepared on.
class Statement
{
public:
    Statement(Database& database, const std::string& sql);
    // Prepares the first statement of sql[0, length); consumed() tells where the next one starts.
    Statement(Database& database, const char* sql, std::size_t length);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // The prepared statement moves along; a moved-from Statement yields no row.
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // True when a row is available, false when the statement is done.
    bool step();
    Row row() const;
    bool isEmpty() const { return mHandle == nullptr; }
    // Characters of the text consumed by this statement.
    std::size_t consumed() const { return mConsumed; }

private:
    void prepare(const char* sql, std::size_t length);

    sqlite3* mConnection;
    sqlite3_stmt* mHandle = nullptr;
    std::size_t mConsumed = 0;
};

} // namespace Veltor::Nds::Update
