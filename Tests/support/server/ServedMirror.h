#pragma once

#include "HttpTestServer.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// An update service mirror folder (NdsFixture::mirrorDir(), a MirrorBuilder's folder, or any folder
// laid out by relative path) served by Tests/servers/update_server.py on 127.0.0.1, behind an
// access key, over HTTP or, with serverArguments from a TestCertificateAuthority, HTTPS.
class ServedMirror
{
public:
    static constexpr const char* kAccessKey = "t3st-Access-K3y";

    explicit ServedMirror(const std::string& mirrorDir, const std::vector<std::string>& serverArguments = {},
                          const std::string& accessKey = kAccessKey);

    HttpTestServer& server() { return *mServer; }
    const HttpTestServer& server() const { return *mServer; }
    // The service endpoint: baseUrl() + "/update".
    std::string serviceUrl() const;
    // The update source URI as the application forms it: the endpoint, "?key=" and the key.
    std::string sourceUri() const;
    const std::string& accessKey() const { return mAccessKey; }

private:
    std::string mAccessKey;
    std::unique_ptr<HttpTestServer> mServer;
};

} // namespace TestSupport
