#pragma once

#include "TempDir.h"

#include <string>
#include <vector>

namespace TestSupport {

// A throw-away certificate authority and a server certificate for 127.0.0.1 signed by it, made by
// the openssl tool (Tests/servers/make-test-ca.sh) at test time; nothing is kept.
class TestCertificateAuthority
{
public:
    TestCertificateAuthority();

    // The CA certificate a client trusts.
    std::string caPath() const { return mFolder.file("ca.pem"); }
    std::string serverCertificatePath() const { return mFolder.file("server.pem"); }
    std::string serverKeyPath() const { return mFolder.file("server.key"); }
    // The arguments that make a test server speak TLS with this authority's certificate.
    std::vector<std::string> serverArguments() const;

private:
    TempDir mFolder;
};

} // namespace TestSupport
