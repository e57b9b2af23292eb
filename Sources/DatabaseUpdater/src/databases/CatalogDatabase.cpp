/*
 * Answers which versions a product's catalog offers, which steps may lead from one version to
 * another, and which checksum belongs to a summary. Opening goes through open(), which prefers a
 * cached, indexed image and otherwise reads the file, repairs it if needed and stores an image for
 * later. Both ways read the metadata and compare it with the product before a question can be
 * asked. The queries are assembled from shared text fragments, whose parentheses and GROUP BY
 * clauses have to fit together.
 */
#include "databases/CatalogDatabase.h"

#include "files/FileIdentity.h"
#include "files/FileLayout.h"
#include "files/FileSystem.h"
#include "sqlite/DatabaseImageCache.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>
#include <Veltor/Nds/Update/Version.h>

namespace Veltor::Nds::Update {

namespace {

// Opens a parenthesis that the text after the subquery must close, as kVersionsEnd does. The
// subquery has to deliver fromVersionId, toVersionId and isAvailable. With min(), one unavailable
// row rules out a pair, but one good pair is enough for a version: if 1->3 has the values 1 and 0,
// and 2->3 has 1 and 1, version 3 is listed.
const std::string kVersionsJoin = "SELECT versionId, versionName, creationDateTime FROM version INNER JOIN (";
const std::string kVersionsEnd = "   GROUP BY fromVersionId, toVersionId) ON versionId = toVersionId WHERE "
                                 "isAvailable = 1 GROUP BY toVersionId";
const std::string kByVersion = " ORDER BY versionId";

// The column order is the one readSteps relies on. NATURAL JOIN matches on equally named columns,
// so the subquery from candidateSteps must share updateRegionId and buildingBlockId and no other
// name; its maximum is therefore given a name of its own.
const std::string kStepsSelect =
    "SELECT fromVersionId, toVersionId, updateRegionId, buildingBlockId, numOperations, "
    "dataSize, partialUpdate, isAvailable FROM statistics NATURAL JOIN ";

std::string number(int value)
{
    return std::to_string(value);
}

// The block id of region metadata in the statistics.
const std::string kMetadata = number(kMetadataBlock);

// Catalog images in the cache; any image of a catalog's file is made the same way.
const std::string kImageTag = "catalog";

} // namespace

// The region comes first in the index because region questions compare it for equality. The index
// goes into the image alone; the catalog file is not changed by it.
const std::vector<std::string> CatalogDatabase::kImageIndexes = {
    "CREATE INDEX zelko_statistics_by_block ON statistics "
    "(updateRegionId, buildingBlockId, fromVersionId, toVersionId)"};

CatalogDatabase::CatalogDatabase(const Product& product, const std::string& path) : mDatabase(path, true)
{
    // Checked before the repair, so a catalog of another product is refused without being altered.
    checkProduct(product);
    repairIsAvailable();
}

// The product is checked here too, because the cache finds images by path, file state and tag,
// none of which names the product.
CatalogDatabase::CatalogDatabase(const Product& product, const std::string& path, const DatabaseImage& image)
    : mDatabase(path, image)
{
    // Images are made after the repair.
    checkProduct(product);
}

void CatalogDatabase::checkProduct(const Product& product)
{
    readMetadata();
    // An empty metadata table leaves zeros, which ask for no newer library; such a catalog is then
    // turned away by the comparison of ids below.
    if (LibraryVersion < mMetadata.minClientVersion)
        throw Exception::UnsupportedUpdateError(mMetadata.minClientVersion);
    if (mMetadata.supplierId != product.getSupplierId() ||
        mMetadata.baselineMapId != product.getBaselineMapId() ||
        mMetadata.productId != product.getProductId())
        throw Exception::CatalogNotFoundError(product);
}

std::unique_ptr<CatalogDatabase> CatalogDatabase::open(const Product& product, const std::string& path)
{
    DatabaseImageCache& cache = DatabaseImageCache::shared();
    // Taken before the file state is read, so that the later test for a settled state does not
    // count the time spent on opening.
    const int64_t start = FileIdentity::now();
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    if (identity) {
        if (const std::optional<DatabaseImage> image = cache.find(path, *identity, kImageTag))
            return std::make_unique<CatalogDatabase>(product, path, *image);
    }
    // Opened before the cache conditions are tested, since the caller gets this catalog whether or
    // not an image can be made.
    auto catalog = std::make_unique<CatalogDatabase>(product, path);
    // A catalog changed within the time stamps' granularity could pass for this one later: its
    // image waits until the state has settled.
    if (!identity || !identity->isSettledAt(start) || !cache.accepts(identity->size))
        return catalog;
    try {
        const DatabaseImage image = DatabaseImage::of(catalog->mDatabase, kImageIndexes);
        // Also not when the opening repaired the file, or someone changed it meanwhile.
        if (FileIdentity::of(path) == identity)
            cache.store(path, *identity, kImageTag, image);
    } catch (const Exception& e) {
        // The file itself answers, as it did before images.
        Log::debug() << "No image of " << path << ": " << e.what();
    }
    return catalog;
}

std::unique_ptr<CatalogDatabase> CatalogDatabase::openFetched(const FileLayout& layout,
                                                              const Product& product)
{
    const std::string path = layout.catalogPath(product);
    if (!FileSystem::fileExists(path))
        throw Exception::CatalogNotFoundError(product);
    // Opening may repair the catalog in place.
    layout.refuseLinks(path);
    return open(product, path);
}

void CatalogDatabase::readMetadata()
{
    mDatabase.query(
        "SELECT dataModelVersion, minClientVersion, ndsDbSupplierId, baselineMapId, productId FROM metadata",
        [this](const Row& row) {
            // Filled by position: the SELECT list and the fields of CatalogMetadata must keep the
            // same order. Without a row the callback does not run and the defaults remain.
            mMetadata = CatalogMetadata{row.column(0).toInt(), row.column(1).toInt(), row.column(2).toInt(),
                                        row.column(3).toInt(), row.column(4).toInt()};
        });
}

void CatalogDatabase::repairIsAvailable()
{
    bool present = false;
    // SQLite returns one row per column of the table, with the column's name at index 1; the flag
    // collects over all rows.
    mDatabase.query("PRAGMA table_info(statistics)", [&present](const Row& row) {
        present = present || row.column(1).toText() == "isAvailable";
    });
    if (present)
        return;
    // Catalogs older than availability tracking: every step counts as available. The read-only
    // connection sees the new column on its next statement.
    Log::warning() << "Fixing missing isAvailable column in the catalog";
    // A second, writable connection is needed because mDatabase is read-only. SQLite accepts a new
    // NOT NULL column only with a default that is not null, and that default also gives the
    // existing rows their value.
    Database writer(mDatabase.getPath(), false);
    writer.execute("ALTER TABLE statistics ADD COLUMN isAvailable INTEGER NOT NULL DEFAULT 1");
}

void CatalogDatabase::readVersions(const std::string& sql, std::list<VersionInfo>& versions)
{
    // The order is added here, at the very end, because in a compound SELECT with INTERSECT it may
    // stand only after the last part. Rows are appended, so callers clear the list first.
    mDatabase.query(sql + kByVersion, [&versions](const Row& row) {
        versions.emplace_back(row.column(0).toInt(), row.column(1).toText(), row.column(2).toText());
    });
}

// Without forcePartial, every statistics row of a version pair must be available. With it, the
// strict reading is tried first and a looser one only if the strict one finds nothing. INTERSECT
// compares the three selected version columns, so a version has to come out of both the data and
// the metadata query.
void CatalogDatabase::getAvailableVersions(std::list<VersionInfo>& versions, bool forcePartial)
{
    versions.clear();
    if (!forcePartial) {
        readVersions(kVersionsJoin +
                         "  SELECT fromVersionId, toVersionId, min(isAvailable) isAvailable FROM statistics" +
                         kVersionsEnd,
                     versions);
        return;
    }
    // Data blocks and metadata are judged separately; a version needs both.
    readVersions(kVersionsJoin +
                     "  SELECT fromVersionId, toVersionId, min(isAvailable) isAvailable FROM statistics" +
                     "   WHERE buildingBlockId != " + kMetadata +
                     " GROUP BY fromVersionId, toVersionId) ON versionId = toVersionId "
                     "WHERE isAvailable = 1 GROUP BY versionId INTERSECT " +
                     kVersionsJoin +
                     "   SELECT fromVersionId, toVersionId, min(isAvailable) isAvailable FROM statistics" +
                     "   WHERE buildingBlockId = " + kMetadata + kVersionsEnd,
                 versions);
    if (!versions.empty())
        return;
    // Second reading: one available step per region suffices.
    const auto perRegion = [](const std::string& blockCondition) {
        return kVersionsJoin + "   SELECT fromVersionId, toVersionId, min(isAvailable) isAvailable FROM (" +
               "     SELECT fromVersionId, toVersionId, max(isAvailable) isAvailable FROM statistics" +
               "     WHERE buildingBlockId " + blockCondition +
               " GROUP BY fromVersionId, toVersionId, updateRegionId)" +
               "   GROUP BY fromVersionId, toVersionId) ON versionId = toVersionId WHERE isAvailable = 1";
    };
    readVersions(perRegion("!= " + kMetadata) + " GROUP BY versionId INTERSECT " +
                     perRegion("= " + kMetadata) + " GROUP BY toVersionId",
                 versions);
}

void CatalogDatabase::getRegionAvailableVersions(int regionId, std::list<VersionInfo>& versions,
                                                 bool forcePartial)
{
    versions.clear();
    const std::string region = number(regionId);
    // Ends inside the WHERE clause, so a further AND condition can follow before kVersionsEnd
    // groups the rows and closes the parenthesis.
    const auto pairs = [&region](const std::string& aggregate) {
        return kVersionsJoin + "   SELECT fromVersionId, toVersionId, " + aggregate +
               "(isAvailable) isAvailable FROM statistics   WHERE updateRegionId = " + region;
    };
    if (!forcePartial) {
        readVersions(pairs("min") + kVersionsEnd, versions);
        return;
    }
    const auto dataAndMetadata = [&pairs](const std::string& aggregate) {
        return pairs(aggregate) + " AND buildingBlockId != " + kMetadata + kVersionsEnd + " INTERSECT " +
               pairs(aggregate) + " AND buildingBlockId = " + kMetadata + kVersionsEnd;
    };
    readVersions(dataAndMetadata("min"), versions);
    // Runs only when no version passes the strict test. For a region with data rows 1 and 0, min()
    // gives 0 and rejects the pair, while max() gives 1 and accepts it.
    if (versions.empty())
        readVersions(dataAndMetadata("max"), versions);
}

Signature CatalogDatabase::getChecksum(int fromVersion, int toVersion)
{
    Signature signature;
    mDatabase.query("SELECT checksum, checksumType FROM catalog WHERE fromVersionId = " +
                        number(fromVersion) + " AND toVersionId = " + number(toVersion),
                    [&signature](const Row& row) {
                        // Signature takes the type first, but the query selects the checksum
                        // first, hence the swapped column numbers.
                        signature = Signature{row.column(1).toInt(), row.column(0).toText()};
                    });
    return signature;
}

void CatalogDatabase::readSteps(const std::string& sql, std::vector<UpdateStep>& steps)
{
    steps.clear();
    mDatabase.query(kStepsSelect + sql, [&steps](const Row& row) {
        // Filled by position from kStepsSelect, so the two must change together. The data size is
        // read as 64 bits because it can exceed the range of an int.
        steps.push_back(UpdateStep{row.column(0).toInt(), row.column(1).toInt(), row.column(2).toInt(),
                                   row.column(3).toInt(), row.column(4).toInt(), row.column(5).toInt64(),
                                   row.column(6).toInt(), row.column(7).toInt()});
    });
}

void CatalogDatabase::getUpdateSteps(int fromVersion, int toVersion, std::vector<UpdateStep>& steps)
{
    readSteps(candidateSteps("", fromVersion, toVersion), steps);
}

void CatalogDatabase::getRegionUpdateSteps(int regionId, int fromVersion, int toVersion,
                                           std::vector<UpdateStep>& steps)
{
    // The condition is put in front of others and therefore has to bring its own trailing AND; the
    // product-wide query passes an empty text instead.
    readSteps(candidateSteps("updateRegionId = " + number(regionId) + " AND ", fromVersion, toVersion),
              steps);
}

// Going from 5 to 9, a block with 0->9, 1->3, 3->6 and 6->9 has start version 3, so 1->3 is
// dropped and the rest are candidates. A block with no row starting at or below 5 finds no partner
// in the join and yields nothing.
std::string CatalogDatabase::candidateSteps(const std::string& regionCondition, int fromVersion,
                                            int toVersion)
{
    // Forward: per block, the steps from the last version at or below the start (or full
    // installations) up to the target. Backward: full installations and steps back that end at or
    // above the last version at or below the target.
    if (fromVersion < toVersion)
        return " (SELECT updateRegionId, buildingBlockId, max(fromVersionId) AS startVersionId FROM "
               "statistics "
               "WHERE fromVersionId <= " +
               number(fromVersion) + " GROUP BY updateRegionId, buildingBlockId) WHERE " + regionCondition +
               "fromVersionId < toVersionId AND (fromVersionId = 0 OR fromVersionId >= startVersionId) AND "
               "toVersionId <= " +
               number(toVersion);
    // Also taken when both versions are equal. Going from 9 to 5, a block with 0->4, 0->6, 6->4
    // and 9->6 has end version 4: 0->6 is dropped because it ends above 4, and the others are
    // candidates.
    return " (SELECT updateRegionId, buildingBlockId, max(toVersionId) AS endVersionId  FROM statistics "
           "WHERE toVersionId <= " +
           number(toVersion) + " GROUP BY updateRegionId, buildingBlockId) WHERE " + regionCondition +
           "((fromVersionId = 0 AND toVersionId <= endVersionId) OR (fromVersionId > toVersionId AND "
           "fromVersionId <= " +
           number(fromVersion) + " AND toVersionId >= endVersionId))";
}

bool CatalogDatabase::hasVersions(int versionA, int versionB)
{
    const int rows = mDatabase.execute("SELECT versionId FROM version WHERE versionId IN (" +
                                       number(versionA) + "," + number(versionB) + ")");
    // The same id given twice matches a single row, so 4 and 4 need one row, while 4 and 5 need
    // two.
    return versionA == versionB ? rows == 1 : rows == 2;
}

} // namespace Veltor::Nds::Update
