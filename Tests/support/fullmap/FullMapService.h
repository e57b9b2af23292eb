#pragma once

#include "FullMapDocuments.h"
#include "HttpTestServer.h"
#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// The full-map service of the tests (Tests/servers/fullmap_server.py) on a folder of its own,
// with helpers that write its documents and archives, and the stick of a head unit.
//
//   FullMapService service;
//   FullMapService::writeStick(stick, FullMapDocuments::Group{});     // installed CP-VL-ZEPH.NAM.NDS-1.0.0
//   service.related("CP-VL-ZEPH.NAM.NDS-1.0.0", {"CP-VL-ZEPH.NAM.NDS-2.0.0"});
//   service.offer(FullMapDocuments::Package{}, service.map("map.tar", archive), "North America");
//
// Documents are read by the server at every request, so they may change while it runs.
class FullMapService
{
public:
    static constexpr const char* kKey = "fullmap-test-key";

    // On a free port, or on the given one (a test that first finds the service missing).
    explicit FullMapService(int port = 0);

    HttpTestServer& server() { return *iServer; }
    std::string baseUrl() const { return iServer->baseUrl(); }
    const std::string& root() const { return iRoot.path(); }

    void related(const std::string& id, const std::vector<std::string>& ids) const;
    void metadata(const std::string& id, const std::string& document) const;
    void downloadInfo(const std::string& id, const std::string& document) const;
    void localeData(const std::string& id, const std::string& language, const std::string& document) const;

    // Serves the archive as /maps/<name> (a hard link when possible) and answers its URL.
    std::string map(const std::string& name, const std::string& archive) const;
    // Offers the package: its metadata, the download information of the archive at the URL with
    // the MD5 that md5sum computes of the served file, and its name in "en-GB".
    void offer(const FullMapDocuments::Package& package, const std::string& archiveUrl,
               const std::string& name) const;

    // The MD5 of a file as md5sum prints it.
    static std::string md5sum(const std::string& path);
    // The stick's content metadata, as a head unit writes it into "VeltorNDSUpdate/meta_data".
    static void writeStick(const std::string& stickRoot, const FullMapDocuments::Group& installed,
                           const std::string& fileName = "ZEPH_CONTENT.xml");

private:
    TempDir iRoot;
    std::unique_ptr<HttpTestServer> iServer;
};

} // namespace TestSupport
