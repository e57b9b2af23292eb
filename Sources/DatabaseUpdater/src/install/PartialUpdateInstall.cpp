#include "install/PartialUpdateInstall.h"

#include "files/FileSystem.h"

namespace Veltor::Nds::Update {

PartialUpdateInstall::PartialUpdateInstall(std::string destinationPath, std::string sourcePath)
    : FilebaseUpdate(std::move(destinationPath)), mSourcePath(std::move(sourcePath)),
      mDestinationSize(FileSystem::fileSize(getDestinationPath()))
{}

void PartialUpdateInstall::commit()
{
    if (!FileSystem::fileExists(getTemporaryPath()))
        return;
    // The rename replaces the destination atomically; the sync before it makes sure that what
    // replaces it is complete even if power fails right after.
    FileSystem::syncFile(getTemporaryPath());
    FileSystem::moveFile(getTemporaryPath(), getDestinationPath());
}

} // namespace Veltor::Nds::Update
