#pragma once

// The engine's fixed names: folders and files on the stick, file-format keys and separators.
namespace NChartfix::NConstants {

// Configuration: derived paths are the roots followed by these.
inline constexpr const char* kMapRootSuffix = "/nds_meta_data";
inline constexpr const char* kGeneralFileSuffix = "/GENERAL.JSON";
inline constexpr const char* kUpdatePackagesSuffix = "/nds_update_packages";

// Catalog trimming.
inline constexpr const char* kCatalogExtension = ".NUC";
inline constexpr const char* kBackupCatalogsFolder = "backup_catalogs";
inline constexpr const char* kTrimmedCatalogsFolder = "trimmed_catalogs";

// The fetched-updates cache.
inline constexpr const char* kCacheFileName = "fetched_cache.txt";
inline constexpr char kCacheSeparator = ':';

// Speed entries of GENERAL.JSON.
inline constexpr const char* kIncrementalKey = "incremental";
inline constexpr const char* kPartialKey = "partial";

// ACTIONS.JSON.
inline constexpr const char* kActionsFileName = "/ACTIONS.JSON";
inline constexpr const char* kActionsKey = "actions";
inline constexpr const char* kVersionKey = "version";
inline constexpr const char* kActionsVersion = "3.3";
inline constexpr const char* kActionsMajorVersion = "3";
inline constexpr const char* kOperationKey = "operation";
inline constexpr const char* kTypeKey = "type";
inline constexpr const char* kForcePartialKey = "force_partial";

// Files read from a stick are refused above this size: they describe a head unit, not a map.
inline constexpr long long kMaxStickFileSize = 16LL * 1024 * 1024;

} // namespace NChartfix::NConstants
