/*
 * Finds a database's key id by its path, giving kNoKey for an unlisted path.
 */
#include "install/EncryptionKeys.h"

namespace Veltor::Nds::Update {

int EncryptionKeys::keyIdOf(const std::string& databasePath) const
{
    const auto found = mKeyIds.find(databasePath);
    return found == mKeyIds.end() ? kNoKey : found->second;
}

} // namespace Veltor::Nds::Update
