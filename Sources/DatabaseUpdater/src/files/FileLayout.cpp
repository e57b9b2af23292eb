/*
 * Builds the local paths by joining a configured folder with a relative path. Names that come from
 * outside, such as a resource's or a database's, go through joinSafe(), which throws for unsafe
 * ones; paths derived from catalog and summary requests are only converted to platform form.
 */
#include "files/FileLayout.h"

#include "api/RelativePath.h"
#include "files/FileSystem.h"

namespace Veltor::Nds::Update {

FileLayout::FileLayout(const ClientConfig& config) : FileLayout(config.getFetchDir(), config.getRootDir()) {}

FileLayout::FileLayout(std::string fetchDir, std::string rootDir)
    : mFetchDir(std::move(fetchDir)), mRootDir(std::move(rootDir))
{}

std::string FileLayout::catalogPath(const Product& product) const
{
    return FileSystem::toNativePath(mFetchDir + "/" + RelativePath::of(CatalogRequest(product)));
}

std::string FileLayout::summaryPath(const SummaryRequest& request) const
{
    return FileSystem::toNativePath(mFetchDir + "/" + RelativePath::of(request));
}

std::string FileLayout::resourcePath(const ResourceRequest& request) const
{
    return FileSystem::joinSafe(mFetchDir + "/" + RelativePath::folderOf(request), request.getName());
}

std::string FileLayout::updateFilePath(const SummaryRequest& summary, const std::string& sourceUri) const
{
    // The URI becomes the request's name, so it passes the same joinSafe() check as any other
    // resource.
    return resourcePath(
        ResourceRequest(summary.getProduct(), summary.getFromVersion(), summary.getToVersion(), sourceUri));
}

std::string FileLayout::rootDatabasePath() const
{
    return databasePath("ROOT.NDS");
}

std::string FileLayout::databasePath(const std::string& name) const
{
    return FileSystem::joinSafe(mRootDir, name);
}

void FileLayout::refuseLinks(const std::string& path) const
{
    // Tests against both folders, so callers need not say which one the path belongs to.
    for (const std::string& base :
         {FileSystem::toNativePath(mFetchDir), FileSystem::toNativePath(mRootDir)}) {
        FileSystem::refuseLinks(base, path);
        // Writers fill the ".part" file first, so a link there would redirect the data just as
        // well.
        FileSystem::refuseLinks(base, path + ".part");
    }
}

} // namespace Veltor::Nds::Update
