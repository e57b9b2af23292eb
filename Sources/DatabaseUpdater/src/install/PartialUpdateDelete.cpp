/*
 * Deletes the destination directly at commit, without preparing a ".part" file.
 */
#include "install/PartialUpdateDelete.h"

#include "files/FileSystem.h"

namespace Veltor::Nds::Update {

void PartialUpdateDelete::commit()
{
    FileSystem::deleteFile(getDestinationPath());
}

} // namespace Veltor::Nds::Update
