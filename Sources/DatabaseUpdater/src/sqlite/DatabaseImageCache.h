#pragma once

#include "files/FileIdentity.h"
#include "sqlite/DatabaseImage.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Veltor::Nds::Update {

// Images of database files, each kept with the state of the file it was made from and a tag that
// says what was checked on the way (the signature and key a summary passed, for instance), so
// that another question about the same file in the same state is answered without reading it
// again. A file in any other state (replaced, changed, touched) is read anew. The least recently
// used images go first when the byte budget is spent.
//
// One cache serves every Client of the process (callers make a Client per job, or per question):
// any thread may call it; mMutex guards mEntries, mByPath and mBytes. Images are only read, so
// they are handed out and used outside the lock.
class DatabaseImageCache
{
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit DatabaseImageCache(std::size_t budget = kDefaultBudget) : mBudget(budget) {}
    DatabaseImageCache(const DatabaseImageCache&) = delete;
    DatabaseImageCache& operator=(const DatabaseImageCache&) = delete;

    static DatabaseImageCache& shared();

    // Whether an image of a file of this size would be kept (at most half the budget).
    bool accepts(int64_t fileSize) const;
    // The image made from the file at path in this state under this tag, if one is kept. An
    // image of another state of the file is dropped.
    std::optional<DatabaseImage> find(const std::string& path, const FileIdentity& identity,
                                      const std::string& tag);
    // Keeps the image in place of any earlier one of the file. The caller vouches that the state
    // is settled and that the image was made from it.
    void store(const std::string& path, const FileIdentity& identity, const std::string& tag,
               const DatabaseImage& image);
    void clear();

    std::size_t hits() const;
    std::size_t bytes() const;

private:
    struct Entry
    {
        std::string path;
        FileIdentity identity;
        std::string tag;
        DatabaseImage image;
    };
    using Entries = std::list<Entry>;

    void erase(Entries::iterator entry);

    const std::size_t mBudget;
    mutable std::mutex mMutex;
    // Most recently used first.
    Entries mEntries;
    std::unordered_map<std::string, Entries::iterator> mByPath;
    std::size_t mBytes = 0;
    std::size_t mHits = 0;
};

} // namespace Veltor::Nds::Update
