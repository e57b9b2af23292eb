#include "install/EncryptionKeys.h"

namespace Veltor::Nds::Update {

int EncryptionKeys::keyIdOf(const std::string& databasePath) const
{
    const auto found = mKeyIds.find(databasePath);
    return found == mKeyIds.end() ? -1 : found->second;
}

} // namespace Veltor::Nds::Update
