#pragma once

#include <Chartfix/CUpdateClientConfig.h>

#include <boost/filesystem/path.hpp>

#include <functional>
#include <map>

namespace NChartfix {

// Trims the catalogs fetched onto the stick (every product's "PRODUCT.NUC" below the fetch
// folder): the database updater marks every catalog update whose files are not on the stick as
// unavailable. With copy catalogs the originals stay: each is backed up into "backup_catalogs"
// below the disk location first, the trimmed ones are copied into "trimmed_catalogs" (at the same
// paths relative to the disk location), and each backup is renamed back over its original, also
// when trimming or copying failed.
//
// Copies go only below the disk location: a catalog or a copy that would lie outside it (through
// a link, say) is refused with std::runtime_error, and linked catalog files are left out. The
// updater's failures are logged and never stop the other products; file-system failures throw.
// Lives for one job step, on its thread.
class CCatalogTrimWorker
{
public:
    explicit CCatalogTrimWorker(const CUpdateClientConfig& aConfig);

    void Trim(bool aCopyCatalogs);

private:
    using TPath = boost::filesystem::path;

    void BackupCatalogs();
    void TrimProductCatalogs();
    void SaveTrimmedCatalogs();
    void RestoreOriginalCatalogs();
    void ForEachCatalogFile(const std::function<void(const TPath&)>& aCallback) const;
    // Copies the file to the same place below root/folder as it has below root; the copy's path.
    TPath CopyIntoFolder(const TPath& aRoot, const TPath& aFile, const char* aFolder) const;

    const CUpdateClientConfig iConfig;
    const TPath iDiskLocation;
    // Backup to original, in ascending order of the backup.
    std::map<TPath, TPath> iBackups;
};

} // namespace NChartfix
