#pragma once

#include "TestKeys.h"

#include <Veltor/Nds/Update/IKeyProvider.h>

namespace TestSupport {

// Answers the public key of a TestKeys pair (the shared one by default, made on first use). The map databases
// of the fixtures are not encrypted: no passwords and no key store.
class TestKeyProvider : public Veltor::Nds::Update::IKeyProvider
{
public:
    // The shared pair, made only when it is first needed.
    TestKeyProvider() = default;
    explicit TestKeyProvider(const TestKeys& keys) : mKeys(&keys) {}

    const TestKeys& keys() const { return mKeys ? *mKeys : TestKeys::shared(); }

    std::string getPublicKey() const override { return keys().publicKeyBase64(); }
    std::string getDatabasePassword(int) const override { return std::string(); }
    std::string getDatabasePassword(const Veltor::Nds::Update::UpdateRegion&) const override
    {
        return std::string();
    }
    int getKeyStoreId() const override { return -1; }
    std::string getKeyStorePath() const override { return std::string(); }
    std::string getKeyStorePassword() const override { return std::string(); }

private:
    const TestKeys* mKeys = nullptr;
};

} // namespace TestSupport
