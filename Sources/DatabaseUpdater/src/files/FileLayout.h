#pragma once

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/ResourceRequest.h>
#include <Veltor/Nds/Update/SummaryRequest.h>

#include <string>

namespace Veltor::Nds::Update {

// Local paths, in platform form, of the fetch folder (a mirror of the update service's tree) and
// of the device's map databases below the root folder. Names from summaries and the root database
// are refused when they would leave their folder.
class FileLayout
{
public:
    explicit FileLayout(const ClientConfig& config);
    FileLayout(std::string fetchDir, std::string rootDir);

    std::string catalogPath(const Product& product) const;
    std::string summaryPath(const SummaryRequest& request) const;
    std::string resourcePath(const ResourceRequest& request) const;
    // The update file named in a summary: in the folder of the summary's own versions.
    std::string updateFilePath(const SummaryRequest& summary, const std::string& sourceUri) const;
    std::string rootDatabasePath() const;
    std::string databasePath(const std::string& name) const;

    // Throws Exception::SanityError when the path below the fetch or root folder, or its ".part"
    // file, passes through a symbolic link. For every path that is about to be changed.
    void refuseLinks(const std::string& path) const;

    const std::string& getFetchDir() const { return mFetchDir; }
    const std::string& getRootDir() const { return mRootDir; }

private:
    std::string mFetchDir;
    std::string mRootDir;
};

} // namespace Veltor::Nds::Update
