#pragma once

// The update folder on the stick, for the whole application: S/VeltorNDSUpdate with meta_data
// (written by the head unit), packages (ACTIONS.JSON and the fetched updates, with the cache
// folder downloaded_packages_info) and CHECKSUMS.MD5.
namespace LodestarStickLayout {

inline constexpr const char* kUpdateFolder = "VeltorNDSUpdate";
inline constexpr const char* kMetaDataFolder = "meta_data";
inline constexpr const char* kPackagesFolder = "packages";
inline constexpr const char* kFetchedCacheFolder = "downloaded_packages_info";
inline constexpr const char* kActionsFile = "ACTIONS.JSON";
inline constexpr const char* kActionsFileBelowUpdateFolder = "packages/ACTIONS.JSON";
inline constexpr const char* kChecksumFile = "CHECKSUMS.MD5";
inline constexpr const char* kCatalogFilePattern = "*.NUC";

} // namespace LodestarStickLayout
