#include "sqlite/DatabaseImageCache.h"

namespace Veltor::Nds::Update {

DatabaseImageCache& DatabaseImageCache::shared()
{
    static DatabaseImageCache cache;
    return cache;
}

bool DatabaseImageCache::accepts(int64_t fileSize) const
{
    return fileSize >= 0 && static_cast<uint64_t>(fileSize) <= mBudget / 2;
}

std::optional<DatabaseImage> DatabaseImageCache::find(const std::string& path, const FileIdentity& identity,
                                                      const std::string& tag)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mByPath.find(path);
    if (found == mByPath.end())
        return std::nullopt;
    const Entries::iterator entry = found->second;
    if (entry->identity != identity) {
        // The file has changed since: its image is of no further use.
        erase(entry);
        return std::nullopt;
    }
    if (entry->tag != tag)
        return std::nullopt;
    mEntries.splice(mEntries.begin(), mEntries, entry);
    ++mHits;
    return entry->image;
}

void DatabaseImageCache::store(const std::string& path, const FileIdentity& identity, const std::string& tag,
                               const DatabaseImage& image)
{
    if (image.size() > mBudget / 2)
        return;
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mByPath.find(path);
    if (found != mByPath.end())
        erase(found->second);
    mEntries.push_front(Entry{path, identity, tag, image});
    mByPath.emplace(path, mEntries.begin());
    mBytes += image.size();
    while (mBytes > mBudget)
        erase(std::prev(mEntries.end()));
}

void DatabaseImageCache::clear()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mEntries.clear();
    mByPath.clear();
    mBytes = 0;
    mHits = 0;
}

std::size_t DatabaseImageCache::hits() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mHits;
}

std::size_t DatabaseImageCache::bytes() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mBytes;
}

void DatabaseImageCache::erase(Entries::iterator entry)
{
    mBytes -= entry->image.size();
    mByPath.erase(entry->path);
    mEntries.erase(entry);
}

} // namespace Veltor::Nds::Update
