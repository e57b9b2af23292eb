#pragma once

#include "databases/CatalogMetadata.h"
#include "databases/UpdateStep.h"
#include "sqlite/Database.h"
#include "sqlite/DatabaseImage.h"
#include "verify/Signature.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

class FileLayout;

// A product's update catalog "PRODUCT.NUC", opened read-only. Opening checks that it belongs to the
// product and that this library may read it, and repairs a missing isAvailable column.
//
// The catalog carries no index, so a question about one region would read all of it. open() and
// openFetched() therefore read from an indexed image of the file kept by DatabaseImageCache as long
// as the file stays in the state the image was made from; a catalog fetched or trimmed since is
// read anew.
class CatalogDatabase
{
public:
    // The file itself.
    CatalogDatabase(const Product& product, const std::string& path);
    // An image of the file at path, made with kImageIndexes.
    CatalogDatabase(const Product& product, const std::string& path, const DatabaseImage& image);

    // The catalog at path, from the image cache when it holds the file's present state.
    static std::unique_ptr<CatalogDatabase> open(const Product& product, const std::string& path);
    // The product's fetched catalog; Exception::CatalogNotFoundError when it has not been fetched.
    static std::unique_ptr<CatalogDatabase> openFetched(const FileLayout& layout, const Product& product);

    // What an image of a catalog adds, so that a question about one region reads only its rows.
    static const std::vector<std::string> kImageIndexes;

    // Versions in ascending order; the list is cleared first.
    void getAvailableVersions(std::list<VersionInfo>& versions, bool forcePartial);
    void getRegionAvailableVersions(int regionId, std::list<VersionInfo>& versions, bool forcePartial);
    // Type 0 with an empty text when the catalog has no row.
    Signature getChecksum(int fromVersion, int toVersion);
    // Candidate steps; the vector is cleared first.
    void getUpdateSteps(int fromVersion, int toVersion, std::vector<UpdateStep>& steps);
    void getRegionUpdateSteps(int regionId, int fromVersion, int toVersion, std::vector<UpdateStep>& steps);
    bool hasVersions(int versionA, int versionB);

    const CatalogMetadata& getMetadata() const { return mMetadata; }

private:
    void checkProduct(const Product& product);
    void readMetadata();
    void repairIsAvailable();
    void readVersions(const std::string& sql, std::list<VersionInfo>& versions);
    void readSteps(const std::string& sql, std::vector<UpdateStep>& steps);
    static std::string candidateSteps(const std::string& regionCondition, int fromVersion, int toVersion);

    Database mDatabase;
    CatalogMetadata mMetadata;
};

} // namespace Veltor::Nds::Update
