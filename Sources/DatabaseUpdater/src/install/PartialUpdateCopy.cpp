#include "install/PartialUpdateCopy.h"

#include "files/FileSystem.h"
#include "progress/ProgressTracker.h"

#include <Veltor/Nds/Update/Exception.h>

#include <algorithm>
#include <fstream>

namespace Veltor::Nds::Update {

void PartialUpdateCopy::execute(ProgressObserver& observer)
{
    std::ifstream in(getSourcePath(), std::ios::binary);
    if (!in.is_open())
        throw Exception::SanityError("open file " + getSourcePath());
    FileSystem::createDirectories(FileSystem::parentDirectory(getTemporaryPath()));
    std::ofstream out(getTemporaryPath(), std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        throw Exception::SanityError("open file " + getTemporaryPath());

    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (end < 0 || !in)
        throw Exception("Failed reading file: " + getSourcePath());
    const auto size = static_cast<uint64_t>(end);
    ProgressTracker tracker(observer, size);
    char buffer[kChunkSize];
    uint64_t copied = 0;
    while (copied < size) {
        const auto wanted = static_cast<std::streamsize>(std::min<uint64_t>(kChunkSize, size - copied));
        if (!in.read(buffer, wanted))
            throw Exception("Failed reading file: " + getSourcePath());
        if (!out.write(buffer, wanted))
            throw Exception("Failed writing file: " + getTemporaryPath());
        copied += static_cast<uint64_t>(wanted);
        tracker.update(copied);
    }
    // A full device often shows only when the last buffered bytes are written.
    out.close();
    if (out.fail())
        throw Exception("Failed writing file: " + getTemporaryPath());
}

void PartialUpdateCopy::cleanup()
{
    FileSystem::deleteFile(getSourcePath());
}

} // namespace Veltor::Nds::Update
