/*
 * Stands in for a real key provider: the getters return the public fields as the test has set
 * them, and all but the public key getter first add an entry to asked.
 */
#include "FakeKeyProvider.h"

#include <Veltor/Nds/Update/UpdateRegion.h>

namespace TestSupport {

std::string FakeKeyProvider::getPublicKey() const
{
    return publicKey;
}

// The id is only recorded; the same password answers for every key.
std::string FakeKeyProvider::getDatabasePassword(int keyId) const
{
    asked.push_back("password for key " + std::to_string(keyId));
    return keyIdPassword;
}

// Has its own password field, so a test can tell which overload was used.
std::string FakeKeyProvider::getDatabasePassword(const Veltor::Nds::Update::UpdateRegion& region) const
{
    asked.push_back("password for region " + std::to_string(region.getId()));
    return regionPassword;
}

int FakeKeyProvider::getKeyStoreId() const
{
    asked.push_back("key store id");
    return keyStoreId;
}

std::string FakeKeyProvider::getKeyStorePath() const
{
    asked.push_back("key store path");
    return keyStorePath;
}

std::string FakeKeyProvider::getKeyStorePassword() const
{
    asked.push_back("key store password");
    return keyStorePassword;
}

} // namespace TestSupport
