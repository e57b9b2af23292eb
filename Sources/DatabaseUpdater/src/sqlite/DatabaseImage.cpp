/*
 * Builds immutable database images. Both factories copy the source into SQLite-allocated memory,
 * load it into a private writable Workspace, run the given statements there and serialize the
 * result into a new block that the image shares with its readers. The source itself is not changed
 * by the statements.
 */
#include "sqlite/DatabaseImage.h"

#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <cstring>
#include <new>
#include <sqlite3.h>
#include <utility>

namespace Veltor::Nds::Update {

namespace {

// A writable in-memory connection; closed by its destructor.
class Workspace
{
public:
    explicit Workspace(const std::string& name) : mName(name)
    {
        if (sqlite3_open_v2(":memory:", &mHandle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("Failed to open a database in memory");
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() { sqlite3_close(mHandle); }

    // Takes over bytes allocated by sqlite3_malloc64, also when it fails.
    void load(unsigned char* bytes, sqlite3_int64 size)
    {
        // SQLite owns the bytes from here and frees them on close or on failure, so the caller
        // must not. Resizeable lets the statements grow the database, for instance when they add
        // an index; both flags need memory from SQLite's allocator.
        const unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE;
        if (sqlite3_deserialize(mHandle, "main", bytes, size, size, flags) != SQLITE_OK)
            fail("Failed to load " + mName + " into memory");
    }

    void run(const std::vector<std::string>& statements)
    {
        // Runs in the given order and throws at the first failure, so a partly prepared copy is
        // never sealed.
        for (const std::string& sql : statements)
            if (sqlite3_exec(mHandle, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                fail("Failed to prepare the copy of " + mName + " in memory");
    }

    // The database as it now stands, in a block of its own.
    std::pair<std::shared_ptr<unsigned char>, std::size_t> seal()
    {
        sqlite3_int64 size = 0;
        // With no flags SQLite returns a fresh allocation, which therefore outlives this workspace
        // and must be released with sqlite3_free.
        unsigned char* bytes = sqlite3_serialize(mHandle, "main", &size, 0);
        if (!bytes)
            fail("Failed to copy " + mName + " in memory");
        return {std::shared_ptr<unsigned char>(bytes, sqlite3_free), static_cast<std::size_t>(size)};
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        const char* message = mHandle ? sqlite3_errmsg(mHandle) : nullptr;
        const std::string text = what + ": " + (message && *message ? message : "unknown error");
        Log::debug() << text;
        throw Exception::DatabaseError(text);
    }

    std::string mName;
    sqlite3* mHandle = nullptr;
};

} // namespace

DatabaseImage DatabaseImage::of(Database& database, const std::vector<std::string>& statements)
{
    // Created before the bytes are: if opening it throws, there is no raw block to release.
    Workspace workspace(database.getPath());
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(database.handle(), "main", &size, 0);
    if (!bytes)
        throw Exception::DatabaseError("Failed to copy " + database.getPath() + " into memory");
    workspace.load(bytes, size);
    workspace.run(statements);
    auto [sealed, sealedSize] = workspace.seal();
    return DatabaseImage(std::move(sealed), sealedSize);
}

DatabaseImage DatabaseImage::of(const std::string& name, const std::string& bytes,
                                const std::vector<std::string>& statements)
{
    Workspace workspace(name);
    // A request for 0 bytes would return null and look like exhausted memory, so at least 1 is
    // asked for. The copy is needed because SQLite may resize or free the block, which it cannot
    // do with a string's buffer.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, bytes.data(), bytes.size());
    workspace.load(copy, static_cast<sqlite3_int64>(bytes.size()));
    workspace.run(statements);
    auto [sealed, sealedSize] = workspace.seal();
    return DatabaseImage(std::move(sealed), sealedSize);
}

} // namespace Veltor::Nds::Update
