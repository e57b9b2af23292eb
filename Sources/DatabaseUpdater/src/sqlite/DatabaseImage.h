#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

class Database;

// An SQLite database held in memory as one block of bytes that never changes once made. Any
// number of connections on any threads read it at once (the Database image constructor), each
// keeping it alive; no file stays open. Statements given at creation (the indexes its readers
// need) are applied before it is sealed.
class DatabaseImage
{
public:
    // The main database of an open connection.
    static DatabaseImage of(Database& database, const std::vector<std::string>& statements);
    // The database that a file holding these bytes would be; name is for errors and log lines.
    static DatabaseImage of(const std::string& name, const std::string& bytes,
                            const std::vector<std::string>& statements);

    std::size_t size() const { return mSize; }

private:
    friend class Database;
    DatabaseImage(std::shared_ptr<unsigned char> bytes, std::size_t size)
        : mBytes(std::move(bytes)), mSize(size)
    {}

    std::shared_ptr<unsigned char> mBytes;
    std::size_t mSize;
};

} // namespace Veltor::Nds::Update
