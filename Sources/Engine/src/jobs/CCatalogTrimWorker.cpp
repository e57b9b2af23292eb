#include "CCatalogTrimWorker.h"

#include "common/Constants.h"
#include "files/PathBelow.h"
#include "jobs/ReadingErrors.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/Exception.h>

#include <boost/filesystem/operations.hpp>

#include <stdexcept>
#include <vector>

namespace NChartfix {

namespace fs = boost::filesystem;

namespace {

// Call only inside a catch block: the log line for a failed trim of one product.
std::string CaughtTrimError()
{
    const std::string prefix = "ZELKO error: TrimCatalogs threw ";
    try {
        throw;
    } catch (const Veltor::Nds::Update::Exception::DatabaseError& exception) {
        return prefix + "a DatabaseError exception: " + exception.what();
    } catch (const NoWriteAccessError& exception) {
        return prefix + "a NoWriteAccess exception: " + exception.what();
    } catch (const AccessDenied& exception) {
        return prefix + "a AccessDenied exception: " + exception.what();
    } catch (const std::exception& exception) {
        return prefix + "an unknown exception: " + exception.what();
    } catch (...) {
        return prefix + "an unknown exception";
    }
}

// The place of the path below the root; throws when it lies elsewhere.
fs::path RequireBelow(const fs::path& aRoot, const fs::path& aPath)
{
    const auto relative = NFiles::PathBelow(aRoot.string(), aPath.string());
    if (!relative)
        throw std::runtime_error("Refusing a catalog path outside the disk location " + aRoot.string() +
                                 ": " + aPath.string());
    return *relative;
}

} // namespace

namespace {

// Absolute against the current folder; empty stays empty, so nothing is copied next to the process.
fs::path AbsoluteFolder(const std::string& aFolder)
{
    if (aFolder.empty())
        return fs::path();
    fs::path folder = fs::absolute(aFolder).lexically_normal();
    if (folder.filename() == ".")
        folder = folder.parent_path();
    return folder;
}

} // namespace

CCatalogTrimWorker::CCatalogTrimWorker(const CUpdateClientConfig& aConfig)
    : iConfig(aConfig), iDiskLocation(AbsoluteFolder(aConfig.DiskLocationPath()))
{}

void CCatalogTrimWorker::Trim(bool aCopyCatalogs)
{
    if (!aCopyCatalogs) {
        TrimProductCatalogs();
        return;
    }
    BackupCatalogs();
    try {
        TrimProductCatalogs();
        SaveTrimmedCatalogs();
    } catch (...) {
        // The originals go back whatever happened to the trimmed ones.
        RestoreOriginalCatalogs();
        throw;
    }
    RestoreOriginalCatalogs();
}

void CCatalogTrimWorker::ForEachCatalogFile(const std::function<void(const TPath&)>& aCallback) const
{
    std::vector<TPath> catalogs;
    for (fs::recursive_directory_iterator entry(iConfig.FetchDirectoryPath()), end; entry != end; ++entry) {
        // Links are left out: a catalog is a file of the stick itself.
        if (fs::is_regular_file(entry->symlink_status()) &&
            entry->path().extension().string() == NConstants::kCatalogExtension)
            catalogs.push_back(entry->path());
    }
    for (const TPath& catalog : catalogs)
        aCallback(catalog);
}

fs::path CCatalogTrimWorker::CopyIntoFolder(const TPath& aRoot, const TPath& aFile, const char* aFolder) const
{
    const TPath destination = aRoot / aFolder / RequireBelow(aRoot, aFile);
    // The folders on the stick may be links of their own: the copy must still land on the stick,
    // and no folder is made elsewhere.
    RequireBelow(aRoot, destination);
    fs::create_directories(destination.parent_path());
    fs::copy_file(aFile, destination, fs::copy_options::overwrite_existing);
    return destination;
}

void CCatalogTrimWorker::BackupCatalogs()
{
    ForEachCatalogFile([this](const TPath& aCatalog) {
        const TPath backup = CopyIntoFolder(iDiskLocation, aCatalog, NConstants::kBackupCatalogsFolder);
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Backup Catalog backup: %s; original: %s",
                                                       backup.string().c_str(), aCatalog.string().c_str()));
        iBackups.emplace(backup, aCatalog);
    });
}

void CCatalogTrimWorker::TrimProductCatalogs()
{
    std::list<Veltor::Nds::Update::ProductInfo> products;
    std::unique_ptr<CUpdateClient> client;
    try {
        client = CUpdateClient::Create(iConfig);
        client->getInstalledProducts(products);
    } catch (...) {
        std::string text;
        CaughtReadingError(text);
        ChartfixLog::LogError(text);
        products.clear();
    }
    for (const auto& product : products) {
        const auto& ids = product.getProduct();
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Trim catalog for product: %d", ids.getProductId()));
        try {
            client->trimCatalog(ids);
        } catch (...) {
            ChartfixLog::LogError(CaughtTrimError());
        }
    }
}

void CCatalogTrimWorker::SaveTrimmedCatalogs()
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Disk location: %s", iDiskLocation.string().c_str()));
    ForEachCatalogFile([this](const TPath& aCatalog) {
        CopyIntoFolder(iDiskLocation, aCatalog, NConstants::kTrimmedCatalogsFolder);
    });
}

void CCatalogTrimWorker::RestoreOriginalCatalogs()
{
    for (const auto& [backup, original] : iBackups) {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Restore original catalog: copy %s to %s",
                                                       backup.string().c_str(), original.string().c_str()));
        // One step: the original is replaced, never missing.
        fs::rename(backup, original);
    }
    iBackups.clear();
}

} // namespace NChartfix
