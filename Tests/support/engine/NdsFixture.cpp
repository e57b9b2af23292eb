#include "NdsFixture.h"

#include "Files.h"
#include "MirrorBuilder.h"
#include "NdsDatabases.h"
#include "SqlFixture.h"

#include "api/RelativePath.h"

#include <filesystem>

namespace TestSupport {

using namespace Veltor::Nds::Update;

namespace {

const char* const kProductRows =
    "INSERT INTO languagetable VALUES (22, 'GBR', 'eng'), (5, 'DEU', 'ger');\n"
    "INSERT INTO versionTable VALUES (1, '2016.Q1', '2016-01-15 00:00:00');\n"
    "INSERT INTO updateRegionTable VALUES (1, 1, 0, '2016-01'), (2, 1, 0, '2016-01');\n"
    "INSERT INTO updateRegionNameTable VALUES (1, 22, 'Bavaria'), (1, 5, 'Bayern'), "
    "(2, 22, 'Saxony');\n"
    "INSERT INTO bBlockCompVersionTable VALUES (1, 1), (2, 1), (-1, 1);\n"
    "INSERT INTO urBuildingBlockVersionTable VALUES ('R1/BB1.NDS', -1), "
    "('R2/BB1.NDS', -1);\n";

const char* const kBlockSchema = "CREATE TABLE roadTable (id INTEGER PRIMARY KEY, name TEXT);\n";

const char* const kVersionNames[] = {"", "2016.Q1", "2016.Q2", "2016.Q3"};
const char* const kVersionDates[] = {"", "2016-01-15 00:00:00", "2016-04-15 00:00:00", "2016-07-15 00:00:00"};
const char* const kReleaseDates[] = {"", "2016-01", "2016-04", "2016-07"};

std::string region(int regionId)
{
    return std::to_string(regionId);
}
std::string prefix(int regionId)
{
    return "R" + region(regionId);
}

std::string addVersionSql(int version)
{
    return "INSERT OR IGNORE INTO versionTable VALUES (" + std::to_string(version) + ", " +
           sqlText(kVersionNames[version]) + ", " + sqlText(kVersionDates[version]) + ");\n";
}

std::string regionMetadataSql(int regionId, int version)
{
    const std::string to = std::to_string(version);
    return addVersionSql(version) + "UPDATE bBlockCompVersionTable SET versionId = " + to +
           " WHERE updateRegionId = " + region(regionId) + ";\n" +
           "UPDATE updateRegionTable SET versionId = " + to +
           ", isDirty = 0, mapDataReleaseDate = " + sqlText(kReleaseDates[version]) +
           " WHERE updateRegionId = " + region(regionId) + ";\n";
}

std::string productMetadataSql(int version)
{
    return addVersionSql(version) +
           "UPDATE bBlockCompVersionTable SET versionId = " + std::to_string(version) +
           " WHERE updateRegionId = -1;\n";
}

// The version 3 block database, as bytes.
std::string blockDatabaseV3(const std::string& scratchPath)
{
    makeDatabase(scratchPath,
                 std::string(kBlockSchema) +
                     "INSERT INTO roadTable VALUES (1, 'Main Street 3'), (2, 'Ring Road'), (3, 'Bypass');\n");
    const std::string bytes = readFile(scratchPath);
    std::filesystem::remove(scratchPath);
    return bytes;
}

} // namespace

Product NdsFixture::product()
{
    return Product(kSupplierId, kBaselineMapId, kProductId, "EUROPE", 1, 7);
}

UpdateRegion NdsFixture::region(int regionId)
{
    return UpdateRegion(product(), regionId);
}

NdsFixture::NdsFixture() : NdsFixture(Tamper()) {}

NdsFixture::NdsFixture(Tamper tamper, std::vector<MirrorTransaction> extra)
    : mSource(mFolder.file("mirror")), mTamper(std::move(tamper)), mExtra(std::move(extra))
{
    std::filesystem::create_directories(fetchDir());
    buildDevice();
    mSource.prepareBeforeFirstFetch([this] { ensureMirror(); });
}

std::string NdsFixture::mirrorDir() const
{
    ensureMirror();
    return mFolder.file("mirror");
}

void NdsFixture::ensureMirror() const
{
    if (mMirrorBuilt)
        return;
    mMirrorBuilt = true;
    buildMirror();
}

ClientConfig NdsFixture::config(const std::string& isoLanguageCode, const std::string& isoCountryCode) const
{
    ClientConfig config(fetchDir(), deviceDir(), isoLanguageCode, isoCountryCode);
    config.setUpdateSource(mSource);
    config.setKeyProvider(mKeyProvider);
    return config;
}

std::string NdsFixture::blockDatabasePath(int regionId) const
{
    return deviceDir() + "/PRODUCT/" + prefix(regionId) + "/BB1.NDS";
}

std::string NdsFixture::catalogRelativePath()
{
    return RelativePath::of(CatalogRequest(product()));
}

std::string NdsFixture::summaryRelativePath(int fromVersion, int toVersion)
{
    return RelativePath::of(SummaryRequest(product(), fromVersion, toVersion));
}

std::string NdsFixture::resourceRelativePath(int fromVersion, const std::string& name)
{
    return RelativePath::of(ResourceRequest(product(), fromVersion, 0, name));
}

void NdsFixture::prefetch() const
{
    std::filesystem::copy(mirrorDir(), fetchDir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

void NdsFixture::buildDevice() const
{
    makeRootDatabase(
        rootDatabasePath(),
        "INSERT INTO productDbTable VALUES (1, 2, 3, 'EUROPE', 1, 7, 1, 0, 'PRODUCT/PRODUCT.NDS');\n");
    makeProductDatabase(productDatabasePath(), kProductRows);
    for (int regionId : {1, 2})
        makeDatabase(blockDatabasePath(regionId),
                     std::string(kBlockSchema) +
                         "INSERT INTO roadTable VALUES (1, 'Main Street'), (4, 'Old Lane');\n");
    writeFile(deviceDir() + "/PRODUCT/R2/OBSOLETE.NDS", "obsolete");
}

void NdsFixture::add(MirrorBuilder& mirror, MirrorTransaction transaction) const
{
    if (mTamper)
        mTamper(transaction);
    mirror.addTransaction(transaction);
}

void NdsFixture::buildMirror() const
{
    MirrorBuilder mirror(mFolder.file("mirror"), product(), mKeyProvider.keys());
    for (int version = 1; version <= 3; ++version)
        mirror.addVersion(version, kVersionNames[version], kVersionDates[version]);

    const std::string productDatabase = "PRODUCT/PRODUCT.NDS";
    const std::string blockV3 = blockDatabaseV3(mFolder.file("scratch.NDS"));
    for (int regionId : {1, 2}) {
        const std::string name = prefix(regionId);
        const std::string block = "PRODUCT/" + name + "/BB1.NDS";
        // Written as real map updates are: every statement sets absolute values, so applying it
        // a second time (after an interrupted installation) changes nothing further.
        add(mirror, makeTransaction(1, 2, regionId, 1, name + "_BB1.SQL",
                                    "UPDATE roadTable SET name = 'Main Street 2' WHERE id = 1;\n"
                                    "REPLACE INTO roadTable (id, name) VALUES (2, 'Ring Road');\n"
                                    "DELETE FROM roadTable WHERE id = 4;\n",
                                    block, 2, 3));
        add(mirror, makeTransaction(1, 2, regionId, -1, name + "_META.SQL", regionMetadataSql(regionId, 2),
                                    productDatabase, 2, 3));
        add(mirror, makeTransaction(2, 3, regionId, 1, name + "_BB1.NDS", blockV3, block, 0, 1));
        if (regionId == 2)
            add(mirror, makeTransaction(2, 3, regionId, 1, "", "", "PRODUCT/R2/OBSOLETE.NDS", 0, 1));
        add(mirror, makeTransaction(2, 3, regionId, -1, name + "_META.SQL", regionMetadataSql(regionId, 3),
                                    productDatabase, 2, 3));
        add(mirror, makeTransaction(0, 3, regionId, 1, name + "_BB1.NDS", blockV3, block, 0, 1));
    }
    add(mirror, makeTransaction(1, 2, -1, -1, "PL_META.SQL", productMetadataSql(2), productDatabase, 2, 2));
    add(mirror, makeTransaction(2, 3, -1, -1, "PL_META.SQL", productMetadataSql(3), productDatabase, 2, 2));
    for (const MirrorTransaction& extra : mExtra)
        add(mirror, extra);
    mirror.build();
}

} // namespace TestSupport
