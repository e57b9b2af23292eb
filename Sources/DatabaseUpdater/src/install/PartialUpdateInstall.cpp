#include "install/PartialUpdateInstall.h"

#include "files/FileSystem.h"

namespace Veltor::Nds::Update {

PartialUpdateInstall::PartialUpdateInstall(std::string destinationPath, std::string sourcePath)
    : FilebaseUpdate(std::move(destinationPath)), mSourcePath(std::move(sourcePath)),
      mDestinationSize(FileSystem::fileSize(getDestinationPath()))
{}

void PartialUpdateInstall::commit()
{
    // Synced, renamed over the destination in one step, and the folder synced after it.
    if (FileSystem::fileExists(getTemporaryPath()))
        temporary().publish();
}

} // namespace Veltor::Nds::Update
