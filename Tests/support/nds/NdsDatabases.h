#pragma once

#include <string>

// Builders of the NDS SQLite files the updater reads, with exactly the tables and columns it
// touches. Each creates the file (and missing folders) with the table layout and then runs the
// given SQL text on it, typically INSERT statements.
namespace TestSupport {

// ROOT.NDS: productDbTable.
extern const char* const kRootSchema;
// A product database: updateRegionTable, updateRegionNameTable, versionTable, languagetable,
// bBlockCompVersionTable, urBuildingBlockVersionTable.
extern const char* const kProductSchema;
// PRODUCT.NUC: metadata, version, statistics, catalog; older catalogs lack statistics.isAvailable.
std::string catalogSchema(bool withIsAvailable = true);
// A summary (.NUS): transactionDefinition.
extern const char* const kSummarySchema;

void makeRootDatabase(const std::string& path, const std::string& sql);
void makeProductDatabase(const std::string& path, const std::string& sql);
void makeCatalog(const std::string& path, const std::string& sql, bool withIsAvailable = true);
void makeSummary(const std::string& path, const std::string& sql);

// The catalog's metadata row for a product.
std::string catalogMetadataSql(int supplierId, int baselineMapId, int productId,
                               int minClientVersion = 20160101);

// An SQL string literal.
std::string sqlText(const std::string& text);

} // namespace TestSupport
