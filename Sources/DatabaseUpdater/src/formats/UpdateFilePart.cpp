/*
 * Lets a part check, after running a statement, that the target's transaction is still open, so
 * that later statements cannot take effect on their own.
 */
#include "formats/UpdateFilePart.h"

#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

void UpdateFilePart::requireTransaction(const Database& target) const
{
    if (!target.inTransaction())
        throw Exception::SanityError("Update file " + mPath + " ended the transaction on " +
                                     target.getPath());
}

} // namespace Veltor::Nds::Update
