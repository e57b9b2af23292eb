#pragma once

#include "api/APIAdapter.h"

#include <map>
#include <string>

namespace Veltor::Nds::Update {

// The key material of one installation: the key provider and, per block database path (native
// form, as FileLayout::databasePath gives it), the database's encryption key id.
class EncryptionKeys
{
public:
    EncryptionKeys(const APIAdapter::KeyProvider& keyProvider, std::map<std::string, int> keyIds)
        : mKeyProvider(keyProvider), mKeyIds(std::move(keyIds))
    {}

    const APIAdapter::KeyProvider& getKeyProvider() const { return mKeyProvider; }
    // The key id of a database that is not encrypted.
    static constexpr int kNoKey = -1;

    // kNoKey for a database that is not encrypted.
    int keyIdOf(const std::string& databasePath) const;

private:
    const APIAdapter::KeyProvider& mKeyProvider;
    std::map<std::string, int> mKeyIds;
};

} // namespace Veltor::Nds::Update
