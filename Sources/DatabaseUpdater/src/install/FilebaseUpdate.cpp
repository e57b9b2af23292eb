#include "install/FilebaseUpdate.h"

#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

FilebaseUpdate::FilebaseUpdate(std::string destinationPath)
    : UpdateOperation(std::move(destinationPath)), mTemporaryPath(temporaryPathOf(getDestinationPath()))
{
    FileSystem::deleteFile(mTemporaryPath);
}

FilebaseUpdate::~FilebaseUpdate()
{
    if (mKeepTemporaryFile || !FileSystem::fileExists(mTemporaryPath))
        return;
    try {
        FileSystem::deleteFile(mTemporaryPath);
    } catch (const std::exception& error) {
        Log::error() << error.what();
    }
}

} // namespace Veltor::Nds::Update
