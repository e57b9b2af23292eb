#pragma once

#include <Veltor/Nds/Update/IKeyProvider.h>

#include <string>
#include <vector>

namespace TestSupport {

// Answers the key material it is given and records, in order, what it was asked.
class FakeKeyProvider : public Veltor::Nds::Update::IKeyProvider
{
public:
    std::string getPublicKey() const override;
    std::string getDatabasePassword(int keyId) const override;
    std::string getDatabasePassword(const Veltor::Nds::Update::UpdateRegion& region) const override;
    int getKeyStoreId() const override;
    std::string getKeyStorePath() const override;
    std::string getKeyStorePassword() const override;

    std::string publicKey;
    std::string keyIdPassword;
    std::string regionPassword;
    int keyStoreId = -1;
    std::string keyStorePath;
    std::string keyStorePassword;

    // "key store id", "key store path", "key store password", "password for key <id>",
    // "password for region <id>".
    mutable std::vector<std::string> asked;
};

} // namespace TestSupport
