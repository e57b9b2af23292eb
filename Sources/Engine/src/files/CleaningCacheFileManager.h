#pragma once

#include "files/StickFile.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace NChartfix {

// A fetched product update as the cache file records it (ids only).
struct TDownloadedProduct
{
    TDownloadedProduct(int32_t aFromVersionId, int32_t aToVersionId,
                       const Veltor::Nds::Update::Product& aProduct)
        : fromVersionId(aFromVersionId), toVersionId(aToVersionId), product(aProduct)
    {}

    // Compares exactly what the file holds.
    bool operator==(const TDownloadedProduct& aOther) const;

    int32_t fromVersionId;
    int32_t toVersionId;
    Veltor::Nds::Update::Product product;
};

// A fetched update-region update as the cache file records it (ids only).
struct TDownloadedUpdateRegion
{
    TDownloadedUpdateRegion(int32_t aFromVersionId, int32_t aToVersionId,
                            const Veltor::Nds::Update::UpdateRegion& aUpdateRegion)
        : fromVersionId(aFromVersionId), toVersionId(aToVersionId), updateRegion(aUpdateRegion)
    {}

    bool operator==(const TDownloadedUpdateRegion& aOther) const;

    int32_t fromVersionId;
    int32_t toVersionId;
    Veltor::Nds::Update::UpdateRegion updateRegion;
};

struct TCachedSelection
{
    std::vector<TDownloadedProduct> products;
    std::vector<TDownloadedUpdateRegion> updateRegions;
};

// The stick's record of fetched updates, "fetched_cache.txt" in the cache folder: one line per
// fetch, "P:from:to:supplier:baseline:product:" or "R:from:to:supplier:baseline:product:region:".
//
// One instance per process. iMutex serialises every operation for its whole duration (a removal
// holds it from the read through the rewrite). Every rewrite replaces the file whole through a
// temporary file, so a full or pulled stick keeps the previous file. Only a missing file counts as
// empty: one that cannot be read is never rewritten.
class CleaningCacheFileManager
{
public:
    static CleaningCacheFileManager& Instance();

    // aCacheFolder ends in a separator: the file is aCacheFolder + "fetched_cache.txt".
    TCachedSelection ReadTheCachedSelection(const std::string& aCacheFolder);
    // The same, with how the file was read: only EOk, EEmpty and EMissing give a selection that
    // tells what was fetched; after any other result it is empty and tells nothing.
    TCachedSelection ReadTheCachedSelection(const std::string& aCacheFolder, NFiles::EReadResult& aRead);
    // Product lines first, then region lines, in vector order.
    bool SaveTheSelection(const std::string& aCacheFolder, const TCachedSelection& aSelection);
    // Adds the entry's line unless the file holds it already; the file is created when missing.
    // False, leaving the file as it was, when it exists but cannot be read whole or be rewritten.
    bool SaveDownloadedPackageToCache(const std::string& aCacheFolder, const TDownloadedProduct& aEntry);
    bool SaveDownloadedPackageToCache(const std::string& aCacheFolder, const TDownloadedUpdateRegion& aEntry);
    // Removes the temporaries that killed writes of the file left behind.
    void RemoveLeftovers(const std::string& aCacheFolder);
    // Removes every line equal to the entry, of its own kind only.
    bool RemoveDownloadedPackageFromCache(const std::string& aCacheFolder, const TDownloadedProduct& aEntry);
    bool RemoveDownloadedPackageFromCache(const std::string& aCacheFolder,
                                          const TDownloadedUpdateRegion& aEntry);

private:
    CleaningCacheFileManager() = default;

    // The unlocked bodies of the operations, for iFilePath.
    void SetFolder(const std::string& aCacheFolder);
    TCachedSelection Read(NFiles::EReadResult* aRead = nullptr) const;
    bool Save(const TCachedSelection& aSelection) const;
    bool Append(const std::string& aLine) const;
    template <typename Entry> bool Remove(std::vector<Entry> TCachedSelection::*aList, const Entry& aEntry);

    boost::mutex iMutex;
    std::string iFilePath;
};

// One line of the file, ended by a line feed.
void WriteDownloadedPackageToStream(std::ostream& aStream, const TDownloadedProduct& aEntry);
void WriteDownloadedPackageToStream(std::ostream& aStream, const TDownloadedUpdateRegion& aEntry);

// Takes the next "<decimal>:" field off the front of a line's remainder. Throws
// std::invalid_argument for an empty remainder, a missing delimiter or a field that is not a
// 32-bit decimal integer.
int32_t GetNext(std::string& aRemainder);

} // namespace NChartfix
