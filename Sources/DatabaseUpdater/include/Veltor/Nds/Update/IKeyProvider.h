#pragma once

#include <Veltor/Nds/Update/UpdateRegion.h>

#include <string>

namespace Veltor::Nds::Update {

// Key material of the caller: the signing public key and the passwords of encrypted databases.
// Called on the thread that runs the Client operation, synchronously, from inside it.
class ZELKO_API IKeyProvider
{
public:
    IKeyProvider() = default;
    IKeyProvider(const IKeyProvider&) = default;
    IKeyProvider& operator=(const IKeyProvider&) = default;
    virtual ~IKeyProvider();

    // Base64 of the DER X.509 SubjectPublicKeyInfo of the RSA key that signs update files.
    virtual std::string getPublicKey() const = 0;
    // Base64 of a database password; empty when unknown.
    virtual std::string getDatabasePassword(int keyId) const = 0;
    virtual std::string getDatabasePassword(const UpdateRegion& region) const = 0;
    // Negative when there is no key store.
    virtual int getKeyStoreId() const = 0;
    virtual std::string getKeyStorePath() const = 0;
    virtual std::string getKeyStorePassword() const = 0;
};

} // namespace Veltor::Nds::Update
