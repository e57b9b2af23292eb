/*
 * Makes an RSA key pair and signs files by running openssl through the shell, keeping the results
 * as base64 without line ends. The private key file is written first, and both the public key and
 * later signatures are derived from it, so it must stay in place while the object is used.
 */
#include "TestKeys.h"

#include "Files.h"
#include "TempDir.h"

#include <stdexcept>

namespace TestSupport {

namespace {

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string check(const std::string& command)
{
    std::string output;
    if (run(command, &output) != 0)
        throw std::runtime_error("command failed: " + command);
    return output;
}

} // namespace

const TestKeys& TestKeys::shared()
{
    // The folder is declared before the keys because the key file is written into it and must
    // outlast them; statics are destroyed in reverse order.
    static TempDir folder;
    static TestKeys keys(folder.path());
    return keys;
}

TestKeys::TestKeys(const std::string& folder, int bits) : mPrivateKeyPath(folder + "/signing-key.pem")
{
    check("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " +
          shellQuote(mPrivateKeyPath) + " 2>/dev/null");
    mPublicKey = trimmed(check("openssl pkey -in " + shellQuote(mPrivateKeyPath) +
                               " -pubout -outform DER 2>/dev/null | openssl base64 -A"));
}

std::string TestKeys::sign(const std::string& path, int type) const
{
    static const char* const digests[] = {"-md5", "-sha1", "-sha256"};
    // The type indexes the table above, so other values are refused before the lookup.
    if (type < 0 || type > 2)
        throw std::invalid_argument("signature type");
    return trimmed(check(std::string("openssl dgst ") + digests[type] + " -sign " +
                         shellQuote(mPrivateKeyPath) + " " + shellQuote(path) + " | openssl base64 -A"));
}

} // namespace TestSupport
