#pragma once

#include "files/FileIdentity.h"

#include <cstddef>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Veltor::Nds::Update {

// What was learnt from reading a file (an indexed image of a database, the verdict of a signature
// check), kept with the state of the file it was learnt from (FileIdentity) and a tag that says
// what was checked on the way (the signature and key it passed, for instance), so that another
// question about the same file in the same state is answered without reading it again. A file in
// any other state (replaced, changed, touched, removed and made anew) is read anew. One value per
// path; the least recently used go first when the budget is spent. The cost of a value is what
// the caller says it is (the bytes it holds).
//
// Any thread may call it; mMutex guards mEntries, mByPath, mCost and mHits. Values are copied out
// and used outside the lock, so they should be cheap to copy (shared bytes, flags).
template <typename Value> class FileStateCache
{
public:
    explicit FileStateCache(std::size_t budget) : mBudget(budget) {}
    FileStateCache(const FileStateCache&) = delete;
    FileStateCache& operator=(const FileStateCache&) = delete;

    // Whether a value of this cost would be kept (at most half the budget).
    bool accepts(std::size_t cost) const { return cost <= mBudget / 2; }

    // The value learnt from the file at path in this state under this tag, if one is kept. A
    // value of another state of the file is dropped.
    std::optional<Value> find(const std::string& path, const FileIdentity& identity, const std::string& tag)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mByPath.find(path);
        if (found == mByPath.end())
            return std::nullopt;
        const typename Entries::iterator entry = found->second;
        if (entry->identity != identity) {
            // The file has changed since: what was learnt is of no further use.
            erase(entry);
            return std::nullopt;
        }
        if (entry->tag != tag)
            return std::nullopt;
        mEntries.splice(mEntries.begin(), mEntries, entry);
        ++mHits;
        return entry->value;
    }

    // Keeps the value in place of any earlier one of the file. The caller vouches that the state
    // is settled (FileIdentity::isSettledAt) and that the value was learnt from it.
    void store(const std::string& path, const FileIdentity& identity, const std::string& tag, Value value,
               std::size_t cost)
    {
        if (!accepts(cost))
            return;
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mByPath.find(path);
        if (found != mByPath.end())
            erase(found->second);
        mEntries.push_front(Entry{path, identity, tag, std::move(value), cost});
        mByPath.emplace(path, mEntries.begin());
        mCost += cost;
        while (mCost > mBudget)
            erase(std::prev(mEntries.end()));
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
        mByPath.clear();
        mCost = 0;
        mHits = 0;
    }

    // Questions answered from a kept value since the last clear().
    std::size_t hits() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mHits;
    }

    // The cost of everything kept.
    std::size_t cost() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mCost;
    }

private:
    struct Entry
    {
        std::string path;
        FileIdentity identity;
        std::string tag;
        Value value;
        std::size_t cost;
    };
    // Most recently used first.
    using Entries = std::list<Entry>;

    void erase(typename Entries::iterator entry)
    {
        mCost -= entry->cost;
        mByPath.erase(entry->path);
        mEntries.erase(entry);
    }

    const std::size_t mBudget;
    mutable std::mutex mMutex;
    Entries mEntries;
    std::unordered_map<std::string, typename Entries::iterator> mByPath;
    std::size_t mCost = 0;
    std::size_t mHits = 0;
};

} // namespace Veltor::Nds::Update
