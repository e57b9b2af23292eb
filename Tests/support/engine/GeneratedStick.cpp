/*
 * Generates a complete update scenario of any size: a device with its databases, and a mirror with
 * the versions and transactions that lead on from it. The constructor does all the building; the
 * prefetch methods then copy the mirror, or just its catalogs, into the fetch folder. Device and
 * mirror are written separately but must agree on folder names, region ids and version names,
 * which is why both use the small naming helpers.
 */
#include "GeneratedStick.h"

#include "MirrorBuilder.h"
#include "NdsDatabases.h"

#include <filesystem>

namespace TestSupport {

using namespace Veltor::Nds::Update;

namespace {

std::string number(int value)
{
    return std::to_string(value);
}

std::string versionName(int version)
{
    // Version 0 has no name; version 3 becomes "2016.Q3".
    return version == 0 ? std::string() : "2016.Q" + number(version);
}

std::string productFolder(int productId)
{
    return "P" + number(productId);
}

} // namespace

GeneratedStick::GeneratedStick(int products, int regions, int versions, const TestKeys& keys)
    : mProducts(products), mRegions(regions), mVersions(versions), mKeys(keys)
{
    // Made up front, so the folder exists, though empty, even if nothing is prefetched.
    std::filesystem::create_directories(fetchDir());
    buildDevice();
    for (int productId = 1; productId <= mProducts; ++productId)
        buildMirror(productId);
}

Product GeneratedStick::product(int productId)
{
    // The name has to equal the one buildDevice() puts into ROOT.NDS, such as PRODUCT3 for id 3.
    return Product(kSupplierId, kBaselineMapId, productId, "PRODUCT" + number(productId), 1, kGroupId);
}

UpdateRegion GeneratedStick::region(int productId, int regionId)
{
    return UpdateRegion(product(productId), regionId);
}

void GeneratedStick::prefetch() const
{
    // Overwriting allows repeated calls; files that exist only in the fetch folder stay.
    std::filesystem::copy(mirrorDir(), fetchDir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

void GeneratedStick::prefetchCatalogs() const
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mirrorDir())) {
        if (entry.path().filename() != "PRODUCT.NUC")
            continue;
        // Keeps the path below the mirror, so each catalog lands where a full prefetch would put
        // it.
        const auto target = fetchDir() / std::filesystem::relative(entry.path(), mirrorDir());
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
    }
}

void GeneratedStick::buildDevice() const
{
    std::string products;
    // The last column is relative to the device folder and must lead to the database created at
    // the end of this method, P1/PRODUCT.NDS for product 1.
    for (int productId = 1; productId <= mProducts; ++productId)
        products += "INSERT INTO productDbTable VALUES (1, 2, " + number(productId) + ", 'PRODUCT" +
                    number(productId) + "', 1, 7, 1, 0, '" + productFolder(productId) + "/PRODUCT.NDS');\n";
    makeRootDatabase(deviceDir() + "/ROOT.NDS", products);

    // One text serves all products, so they start out with the same regions, each at version 1.
    // Block paths in it are relative to the product folder: R1/BB1.NDS here is P1/R1/BB1.NDS in
    // buildMirror().
    std::string regions = "INSERT INTO languagetable VALUES (22, 'GBR', 'eng');\n"
                          "INSERT INTO versionTable VALUES (1, '2016.Q1', '2016-01-15 00:00:00');\n"
                          "INSERT INTO bBlockCompVersionTable VALUES (-1, 1);\n";
    for (int regionId = 1; regionId <= mRegions; ++regionId) {
        const std::string r = number(regionId);
        regions += "INSERT INTO updateRegionTable VALUES (" + r +
                   ", 1, 0, '2016-01');\n"
                   "INSERT INTO updateRegionNameTable VALUES (" +
                   r + ", 22, 'Region " + r +
                   "');\n"
                   "INSERT INTO bBlockCompVersionTable VALUES (" +
                   r +
                   ", 1);\n"
                   "INSERT INTO urBuildingBlockVersionTable VALUES ('R" +
                   r + "/BB1.NDS', -1);\n";
    }
    for (int productId = 1; productId <= mProducts; ++productId)
        makeProductDatabase(deviceDir() + "/" + productFolder(productId) + "/PRODUCT.NDS", regions);
}

void GeneratedStick::buildMirror(int productId) const
{
    MirrorBuilder mirror(mirrorDir(), product(productId), mKeys);
    // Includes version 0, which the transactions below use as the state without data, so there is
    // one entry more than mVersions.
    for (int version = 0; version <= mVersions; ++version)
        mirror.addVersion(version, versionName(version), version == 0 ? "" : "2016-01-15 00:00:00");
    const std::string productDatabase = productFolder(productId) + "/PRODUCT.NDS";
    for (int regionId = 1; regionId <= mRegions; ++regionId) {
        const std::string block = productFolder(productId) + "/R" + number(regionId) + "/BB1.NDS";
        // For mVersions = 3 a region gets 0 to 1 with the full database, 1 to 2 and 2 to 3 with
        // SQL, and 1 to 0 and 3 to 0 without content.
        mirror.addTransaction(
            makeTransaction(0, 1, regionId, 1, "FULL_BB1.NDS", "full block database", block, 0));
        for (int version = 1; version < mVersions; ++version)
            mirror.addTransaction(makeTransaction(version, version + 1, regionId, 1, "BB1.SQL",
                                                  "UPDATE roadTable SET name = 'Main Street' WHERE id = 1;\n",
                                                  block, 2));
        mirror.addTransaction(makeTransaction(1, 0, regionId, 1, "", "", block, 0));
        // With a single version this would repeat the 1 to 0 transaction just added.
        if (mVersions > 1)
            mirror.addTransaction(makeTransaction(mVersions, 0, regionId, 1, "", "", block, 0));
    }
    // These belong to no region, hence -1, and change the product database. They add versions 2
    // and up, as buildDevice() has already entered version 1.
    for (int version = 1; version < mVersions; ++version)
        mirror.addTransaction(makeTransaction(version, version + 1, -1, -1, "PL_META.SQL",
                                              "INSERT OR IGNORE INTO versionTable VALUES (" +
                                                  number(version + 1) + ", '" + versionName(version + 1) +
                                                  "', '2016-01-15 00:00:00');\n",
                                              productDatabase, 2));
    // Comes last, once all versions and transactions are registered.
    mirror.build();
}

} // namespace TestSupport
