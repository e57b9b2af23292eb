/*
 * Moves the fetched file to the destination's ".part" path, so that file can be the sole copy of
 * the data. Whether it has been moved is read from the disk and not from a flag: a ".part" file
 * without a source means yes. The constructor applies this test to what an earlier run left, the
 * destructor to an operation that was not committed, and both then move the file back.
 */
#include "install/PartialUpdateMove.h"

#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

namespace {

bool movedAway(const std::string& temporaryPath, const std::string& sourcePath)
{
    return FileSystem::fileExists(temporaryPath) && !FileSystem::fileExists(sourcePath);
}

} // namespace

// The source is copied, not moved: the order in which the arguments are made is unspecified.
PartialUpdateMove::PartialUpdateMove(std::string destinationPath, std::string sourcePath)
    : PartialUpdateInstall(reclaimInterruptedMove(std::move(destinationPath), sourcePath), sourcePath)
{}

PartialUpdateMove::~PartialUpdateMove()
{
    // Publishing renames the ".part" file away, so a committed operation stops here.
    if (!movedAway(getTemporaryPath(), getSourcePath()))
        return;
    try {
        FileSystem::moveFile(getTemporaryPath(), getSourcePath());
    } catch (const std::exception& error) {
        Log::error() << "Failed to restore moved partial update file " << getSourcePath() << ": "
                     << error.what();
        // Without this, destroying mTemporary would remove the one remaining copy.
        keepTemporaryFile();
    }
}

void PartialUpdateMove::execute(ProgressObserver& observer)
{
    if (!FileSystem::fileExists(getSourcePath()))
        throw Exception::SanityError("open file " + getSourcePath());
    FileSystem::createDirectories(FileSystem::parentDirectory(getTemporaryPath()));
    FileSystem::moveFile(getSourcePath(), getTemporaryPath());
    observer.onProgress(100);
}

// Runs before the base class removes leftover ".part" files.
std::string PartialUpdateMove::reclaimInterruptedMove(std::string destinationPath,
                                                      const std::string& sourcePath)
{
    const std::string temporaryPath = temporaryPathOf(destinationPath);
    if (movedAway(temporaryPath, sourcePath)) {
        FileSystem::createDirectories(FileSystem::parentDirectory(sourcePath));
        FileSystem::moveFile(temporaryPath, sourcePath);
    }
    return destinationPath;
}

} // namespace Veltor::Nds::Update
