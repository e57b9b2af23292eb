/*
 * Copies the fetched file into the destination's ".part" file, which the inherited commit
 * publishes, and leaves the fetched file in place until cleanup deletes it.
 */
#include "install/PartialUpdateCopy.h"

#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

void PartialUpdateCopy::execute(ProgressObserver& observer)
{
    // Tested first, so a missing source does not leave a ".part" file.
    if (!FileSystem::fileExists(getSourcePath()))
        throw Exception::SanityError("open file " + getSourcePath());
    try {
        temporary().create();
    } catch (const Exception&) {
        throw Exception::SanityError("open file " + getTemporaryPath());
    }
    temporary().copyFrom(getSourcePath(), observer);
}

void PartialUpdateCopy::cleanup()
{
    FileSystem::deleteFile(getSourcePath());
}

} // namespace Veltor::Nds::Update
