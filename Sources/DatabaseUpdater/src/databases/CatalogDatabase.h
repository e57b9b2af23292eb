#pragma once

#include "databases/CatalogMetadata.h"
#include "databases/UpdateStep.h"
#include "sqlite/Database.h"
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
class CatalogDatabase
{
public:
    CatalogDatabase(const Product& product, const std::string& path);

    // The product's fetched catalog; Exception::CatalogNotFoundError when it has not been fetched.
    static std::unique_ptr<CatalogDatabase> openFetched(const FileLayout& layout, const Product& product);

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
    void readMetadata();
    void repairIsAvailable();
    void readVersions(const std::string& sql, std::list<VersionInfo>& versions);
    void readSteps(const std::string& sql, std::vector<UpdateStep>& steps);
    static std::string candidateSteps(const std::string& regionCondition, int fromVersion, int toVersion);

    Database mDatabase;
    CatalogMetadata mMetadata;
};

} // namespace Veltor::Nds::Update
