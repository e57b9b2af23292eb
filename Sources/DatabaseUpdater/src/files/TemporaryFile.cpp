/*
 * Builds a file's new content under the ".part" name and puts it in place by a rename, leaving the
 * file work to Platform::FilePublisher. The order is create(), then write() or copyFrom(), then
 * publish(); content already at the ".part" path can be published without create(). Platform
 * errors are caught at each call and leave as the updater's Exception.
 */
#include "files/TemporaryFile.h"

#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "progress/ProgressTracker.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <Platform/Error.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace Veltor::Nds::Update {

namespace {

constexpr std::size_t kCopyChunkSize = 8192;

// The updater's text for a failed step of the publisher.
Exception Translated(const Platform::Error& error, const std::string& partPath)
{
    const std::string reason = std::strerror(error.Code());
    switch (error.GetStep()) {
    case Platform::Error::Step::Create:
        return Exception("Failed to create file: " + partPath + ": " + reason);
    case Platform::Error::Step::Open:
        return Exception("failed to sync file '" + partPath + "': " + reason);
    case Platform::Error::Step::Replace:
        return Exception("failed to move file '" + partPath + "': " + reason);
    case Platform::Error::Step::Remove:
        return Exception("failed to delete file '" + partPath + "': " + reason);
    // The remaining steps, among them writing and syncing the content, share this text.
    default:
        return Exception("Failed writing file: " + partPath + ": " + reason);
    }
}

} // namespace

// The temporary differs from the target only by its suffix, so both lie in one folder and the
// rename need not cross file systems.
TemporaryFile::TemporaryFile(std::string path) : mFile(path, partPathOf(path)) {}

TemporaryFile::~TemporaryFile() = default;

void TemporaryFile::create()
{
    // Outside the try block, because this helper already throws the updater's Exception.
    FileSystem::createDirectories(FileSystem::parentDirectory(partPath()));
    try {
        mFile.Create();
    } catch (const Platform::Error& error) {
        throw Translated(error, partPath());
    }
}

void TemporaryFile::write(const char* data, std::size_t size)
{
    try {
        mFile.Write(data, size);
    } catch (const Platform::Error& error) {
        throw Translated(error, partPath());
    }
}

void TemporaryFile::copyFrom(const std::string& source, ProgressObserver& progress)
{
    const InputFile in(source);
    if (in.fd() < 0)
        throw Exception("Failed reading file: " + source);
    // The size serves progress only; the loop below ends when read() returns 0, so an empty source
    // appends nothing.
    ProgressTracker tracker(progress, FileSystem::fileSize(source));
    const std::unique_ptr<char[]> buffer(new char[kCopyChunkSize]);
    uint64_t copied = 0;
    for (;;) {
        const ssize_t count = ::read(in.fd(), buffer.get(), kCopyChunkSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Exception("Failed reading file: " + source);
        if (count == 0)
            break;
        // Only the bytes just read are passed on: a source of 20000 bytes normally arrives as
        // 8192, 8192 and 3616, reported as 8192, 16384 and 20000.
        write(buffer.get(), static_cast<std::size_t>(count));
        copied += static_cast<uint64_t>(count);
        tracker.update(copied);
    }
}

void TemporaryFile::publish()
{
    bool synced = false;
    try {
        synced = mFile.Publish();
    } catch (const Platform::Error& error) {
        throw Translated(error, partPath());
    }
    // The file is in place either way; only a power cut could still undo the rename.
    if (!synced)
        Log::warning() << "Failed to sync the folder of " << path();
}

void TemporaryFile::removeLeftover()
{
    try {
        mFile.RemoveTemporary();
    } catch (const Platform::Error& error) {
        throw Translated(error, partPath());
    }
}

} // namespace Veltor::Nds::Update
