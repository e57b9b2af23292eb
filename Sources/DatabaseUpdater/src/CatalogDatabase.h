#pragma once

#include "CatalogMetadata.h"
#include "Database.h"
#include "Signature.h"
#include "UpdateStep.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <list>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

// A product's update catalog "PRODUCT.NUC", opened read-only. Opening checks that it belongs to the
// product and that this library may read it, and repairs a missing isAvailable column.
class CatalogDatabase
{
public:
    CatalogDatabase(const Product& product, const std::string& path);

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
    Database mDatabase;
    CatalogMetadata mMetadata;
};

} // namespace Veltor::Nds::Update
