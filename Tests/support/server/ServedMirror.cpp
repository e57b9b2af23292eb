#include "ServedMirror.h"

#include <cstdlib>

namespace TestSupport {

ServedMirror::ServedMirror(const std::string& mirrorDir, const std::vector<std::string>& serverArguments,
                           const std::string& accessKey)
    : mAccessKey(accessKey)
{
    // A proxy of the machine must not come between the tests and their local server.
    ::setenv("no_proxy", "127.0.0.1,localhost", 0);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 0);
    std::vector<std::string> args{"--root", mirrorDir, "--key", accessKey};
    args.insert(args.end(), serverArguments.begin(), serverArguments.end());
    mServer = std::make_unique<HttpTestServer>("update_server.py", args);
}

std::string ServedMirror::serviceUrl() const
{
    return mServer->baseUrl() + "/update";
}

std::string ServedMirror::sourceUri() const
{
    return serviceUrl() + "?key=" + mAccessKey;
}

} // namespace TestSupport
