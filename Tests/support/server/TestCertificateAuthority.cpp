/*
 * Runs a bash script that fills the object's own temporary folder, from which the class's path
 * getters then serve the certificates; a non-zero result makes the constructor throw, so no
 * half-made authority exists.
 */
#include "TestCertificateAuthority.h"

#include "Files.h"
#include "HttpTestServer.h"

#include <stdexcept>

namespace TestSupport {

TestCertificateAuthority::TestCertificateAuthority()
{
    const std::string script = HttpTestServer::scriptsFolder() + "/make-test-ca.sh";
    if (run("bash " + shellQuote(script) + " " + shellQuote(mFolder.path())) != 0)
        throw std::runtime_error("cannot make the test certificate authority with " + script);
}

std::vector<std::string> TestCertificateAuthority::serverArguments() const
{
    return {"--tls", serverCertificatePath(), serverKeyPath()};
}

} // namespace TestSupport
