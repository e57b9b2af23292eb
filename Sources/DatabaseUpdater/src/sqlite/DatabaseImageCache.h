#pragma once

#include "files/FileStateCache.h"
#include "sqlite/DatabaseImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Veltor::Nds::Update {

// Images of database files, each kept with the state of the file it was made from and a tag that
// says what was checked on the way (the signature and key a summary passed, for instance), so
// that another question about the same file in the same state is answered without reading it
// again (the rules of FileStateCache). Budgeted by the images' bytes.
//
// One cache serves every Client of the process (callers make a Client per job, or per question):
// any thread may call it. Images are only read, so they are handed out and used outside the lock.
class DatabaseImageCache
{
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit DatabaseImageCache(std::size_t budget = kDefaultBudget) : mImages(budget) {}

    static DatabaseImageCache& shared();

    // Whether an image of a file of this size would be kept (at most half the budget).
    bool accepts(int64_t fileSize) const
    {
        return fileSize >= 0 && mImages.accepts(static_cast<std::size_t>(fileSize));
    }
    // The image made from the file at path in this state under this tag, if one is kept. An
    // image of another state of the file is dropped.
    std::optional<DatabaseImage> find(const std::string& path, const FileIdentity& identity,
                                      const std::string& tag)
    {
        return mImages.find(path, identity, tag);
    }
    // Keeps the image in place of any earlier one of the file. The caller vouches that the state
    // is settled and that the image was made from it.
    void store(const std::string& path, const FileIdentity& identity, const std::string& tag,
               const DatabaseImage& image)
    {
        mImages.store(path, identity, tag, image, image.size());
    }
    void clear() { mImages.clear(); }

    std::size_t hits() const { return mImages.hits(); }
    std::size_t bytes() const { return mImages.cost(); }

private:
    FileStateCache<DatabaseImage> mImages;
};

} // namespace Veltor::Nds::Update
