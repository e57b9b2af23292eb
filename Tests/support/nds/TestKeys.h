#pragma once

#include <string>

namespace TestSupport {

// An RSA key pair made by the openssl command-line tool at test time, and signatures made with it
// by the same tool, so our verification is checked against an independent implementation.
class TestKeys
{
public:
    // One 2048-bit pair per test process, shared by all tests.
    static const TestKeys& shared();
    explicit TestKeys(const std::string& folder, int bits = 2048);

    // Base64 of the DER SubjectPublicKeyInfo.
    const std::string& publicKeyBase64() const { return mPublicKey; }
    const std::string& privateKeyPath() const { return mPrivateKeyPath; }

    // Base64 of the raw PKCS#1 v1.5 signature; type 0 MD5, 1 SHA-1, 2 SHA-256.
    std::string sign(const std::string& path, int type = 2) const;

private:
    std::string mPrivateKeyPath;
    std::string mPublicKey;
};

} // namespace TestSupport
