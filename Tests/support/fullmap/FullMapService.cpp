/*
 * Writes documents and archives into a temporary folder that a test HTTP server was started on.
 * The folder layout is the interface between the two: one subfolder for each kind of document,
 * with the package id as the file name. Because offer() computes a checksum of the served archive,
 * map() has to come before it.
 */
#include "FullMapService.h"

#include "Files.h"

#include <filesystem>
#include <stdexcept>

namespace TestSupport {

// iRoot is declared before iServer, so the folder exists when its path goes to the server, and on
// destruction the server goes first.
FullMapService::FullMapService(int port)
    : iServer(std::make_unique<HttpTestServer>(
          "fullmap_server.py",
          std::vector<std::string>{"--root", iRoot.path(), "--key", kKey, "--port", std::to_string(port)}))
{
    std::filesystem::create_directories(iRoot.file("maps"));
}

void FullMapService::related(const std::string& id, const std::vector<std::string>& ids) const
{
    writeFile(iRoot.file("allrelated/" + id + ".xml"), FullMapDocuments::RelatedPackages(ids));
}

void FullMapService::metadata(const std::string& id, const std::string& document) const
{
    writeFile(iRoot.file("metadata/" + id + ".xml"), document);
}

void FullMapService::downloadInfo(const std::string& id, const std::string& document) const
{
    writeFile(iRoot.file("downloadinfo/" + id + ".xml"), document);
}

void FullMapService::localeData(const std::string& id, const std::string& language,
                                const std::string& document) const
{
    writeFile(iRoot.file("localedata/" + id + "/" + language + ".xml"), document);
}

std::string FullMapService::map(const std::string& name, const std::string& archive) const
{
    const std::string served = iRoot.file("maps/" + name);
    // An existing entry would make the link fail. Removing it drops just that name, so an archive
    // linked there earlier keeps its content.
    std::filesystem::remove(served);
    std::error_code error;
    std::filesystem::create_hard_link(archive, served, error);
    // Hard links do not work across file systems, so the archive is copied in that case.
    if (error)
        std::filesystem::copy_file(archive, served);
    return baseUrl() + "/maps/" + name;
}

void FullMapService::offer(const FullMapDocuments::Package& package, const std::string& archiveUrl,
                           const std::string& name) const
{
    // Takes what follows the last slash: a URL ending in "/maps/map.tar" gives "map.tar", the name
    // that map() served it under.
    const std::string file = archiveUrl.substr(archiveUrl.find_last_of('/') + 1);
    metadata(package.identifier, FullMapDocuments::ContentMetadata(package));
    downloadInfo(package.identifier,
                 FullMapDocuments::DownloadInfo(archiveUrl, md5sum(iRoot.file("maps/" + file))));
    localeData(package.identifier, "en-GB", FullMapDocuments::LocaleData(name, std::nullopt, std::nullopt));
}

std::string FullMapService::md5sum(const std::string& path)
{
    std::string output;
    // The digest is the first 32 characters of the output and the file name follows it, so shorter
    // output cannot hold one.
    if (run("md5sum " + shellQuote(path), &output) != 0 || output.size() < 32)
        throw std::runtime_error("md5sum failed on " + path);
    return output.substr(0, 32);
}

void FullMapService::writeStick(const std::string& stickRoot, const FullMapDocuments::Group& installed,
                                const std::string& fileName)
{
    writeFile(stickRoot + "/VeltorNDSUpdate/meta_data/" + fileName,
              FullMapDocuments::ContentMetadata(installed));
}

} // namespace TestSupport
