/*
 * Holds the table layouts as SQL text and creates databases by putting a layout before the
 * caller's rows and handing both to makeDatabase. The make functions differ only in the layout
 * they choose; catalogMetadataSql and sqlText produce pieces for the rows. The layouts use plain
 * CREATE TABLE, so a file that already has one of the tables makes the call throw.
 */
#include "NdsDatabases.h"

#include "SqlFixture.h"

namespace TestSupport {

const char* const kRootSchema =
    "CREATE TABLE productDbTable (ndsDbSupplierId INTEGER, baselineMapId INTEGER, productId INTEGER, "
    "internalName TEXT, productTypeMask INTEGER, productGroupId INTEGER, versionId INTEGER, isDirty INTEGER, "
    "uri TEXT);\n";

const char* const kProductSchema =
    "CREATE TABLE updateRegionTable (updateRegionId INTEGER PRIMARY KEY, versionId INTEGER, isDirty INTEGER, "
    "mapDataReleaseDate TEXT);\n"
    "CREATE TABLE updateRegionNameTable (updateRegionId INTEGER, languageCode INTEGER, nameString TEXT);\n"
    "CREATE TABLE versionTable (versionId INTEGER PRIMARY KEY, versionName TEXT, creationDateTime TEXT);\n"
    "CREATE TABLE languagetable (languageCode INTEGER, isoCountryCode TEXT, isoLanguageCode TEXT);\n"
    "CREATE TABLE bBlockCompVersionTable (updateRegionId INTEGER, versionId INTEGER);\n"
    "CREATE TABLE urBuildingBlockVersionTable (uri TEXT, encryptionKeyId INTEGER);\n";

std::string catalogSchema(bool withIsAvailable)
{
    // The optional column comes last, so an INSERT without column names needs eight values with it
    // and seven without. Its default of 1 applies when an INSERT names its columns and leaves it
    // out.
    return "CREATE TABLE metadata (dataModelVersion INTEGER, minClientVersion INTEGER, ndsDbSupplierId "
           "INTEGER, "
           "baselineMapId INTEGER, productId INTEGER);\n"
           "CREATE TABLE version (versionId INTEGER PRIMARY KEY, versionName TEXT, creationDateTime TEXT);\n"
           "CREATE TABLE catalog (fromVersionId INTEGER, toVersionId INTEGER, checksum TEXT, checksumType "
           "INTEGER);\n"
           "CREATE TABLE statistics (fromVersionId INTEGER, toVersionId INTEGER, updateRegionId INTEGER, "
           "buildingBlockId INTEGER, numOperations INTEGER, dataSize INTEGER, partialUpdate INTEGER" +
           std::string(withIsAvailable ? ", isAvailable INTEGER NOT NULL DEFAULT 1" : "") + ");\n";
}

const char* const kSummarySchema =
    "CREATE TABLE transactionDefinition (sourceUri TEXT, checksum TEXT, checksumType INTEGER, dataSize "
    "INTEGER, "
    "numOperations INTEGER, fromVersionId INTEGER, toVersionId INTEGER, updateRegionId INTEGER, "
    "buildingBlockId INTEGER, destinationUri TEXT, transactionType INTEGER, compressionType INTEGER);\n";

namespace {

// One transaction: a commit (and its sync) per row would make the fixtures slow.
void makeInOneTransaction(const std::string& path, const std::string& schema, const std::string& sql)
{
    // The caller's text must end its last statement with a semicolon, or COMMIT becomes part of
    // that statement, and it must not contain a BEGIN, because SQLite does not nest transactions.
    // Empty text gives just the tables. When a statement fails, makeDatabase closes the connection
    // before COMMIT, so neither tables nor rows are kept.
    makeDatabase(path, "BEGIN;\n" + schema + sql + "\nCOMMIT;\n");
}

} // namespace

void makeRootDatabase(const std::string& path, const std::string& sql)
{
    makeInOneTransaction(path, kRootSchema, sql);
}

void makeProductDatabase(const std::string& path, const std::string& sql)
{
    makeInOneTransaction(path, kProductSchema, sql);
}

void makeCatalog(const std::string& path, const std::string& sql, bool withIsAvailable)
{
    makeInOneTransaction(path, catalogSchema(withIsAvailable), sql);
}

void makeSummary(const std::string& path, const std::string& sql)
{
    makeInOneTransaction(path, kSummarySchema, sql);
}

std::string catalogMetadataSql(int supplierId, int baselineMapId, int productId, int minClientVersion)
{
    // The values follow the column order of the metadata table, not the order of the arguments:
    // minClientVersion is the last argument but the second column. The data model version is fixed
    // at 1.
    return "INSERT INTO metadata VALUES (1, " + std::to_string(minClientVersion) + ", " +
           std::to_string(supplierId) + ", " + std::to_string(baselineMapId) + ", " +
           std::to_string(productId) + ");\n";
}

std::string sqlText(const std::string& text)
{
    // Inside an SQL literal only the single quote needs care, and it is doubled: it's becomes
    // 'it''s'.
    std::string literal = "'";
    for (char c : text)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

} // namespace TestSupport
