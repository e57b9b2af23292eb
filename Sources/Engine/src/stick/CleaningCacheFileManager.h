#pragma once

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
// temporary file, so a full or pulled stick keeps the previous file.
class CleaningCacheFileManager
{
public:
    static CleaningCacheFileManager& Instance();

    // aCacheFolder ends in a separator: the file is aCacheFolder + "fetched_cache.txt".
    TCachedSelection ReadTheCachedSelection(const std::string& aCacheFolder);
    // The same; aComplete is false when the file exists but could not be read whole (the
    // selection is then empty and tells nothing about what was fetched).
    TCachedSelection ReadTheCachedSelection(const std::string& aCacheFolder, bool& aComplete);
    // Product lines first, then region lines, in vector order.
    bool SaveTheSelection(const std::string& aCacheFolder, const TCachedSelection& aSelection);
    // Adds the entry's line; the file is created when missing.
    bool SaveDownloadedPackageToCache(const std::string& aCacheFolder, const TDownloadedProduct& aEntry);
    bool SaveDownloadedPackageToCache(const std::string& aCacheFolder, const TDownloadedUpdateRegion& aEntry);
    // Removes every line equal to the entry, of its own kind only.
    bool RemoveDownloadedPackageFromCache(const std::string& aCacheFolder, const TDownloadedProduct& aEntry);
    bool RemoveDownloadedPackageFromCache(const std::string& aCacheFolder,
                                          const TDownloadedUpdateRegion& aEntry);

private:
    CleaningCacheFileManager() = default;

    // The unlocked bodies of the operations, for iFilePath.
    void SetFolder(const std::string& aCacheFolder);
    // aComplete, when given, is false when the file exists but could not be read whole.
    TCachedSelection Read(bool* aComplete = nullptr) const;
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
