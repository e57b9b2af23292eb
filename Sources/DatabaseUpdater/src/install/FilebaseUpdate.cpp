/*
 * Ties an operation to its ".part" file, clearing leftovers before a derived class's constructor
 * body runs.
 */
#include "install/FilebaseUpdate.h"

namespace Veltor::Nds::Update {

FilebaseUpdate::FilebaseUpdate(std::string destinationPath)
    : UpdateOperation(std::move(destinationPath)), mTemporary(getDestinationPath())
{
    mTemporary.removeLeftover();
}

} // namespace Veltor::Nds::Update
