#include "files/TemporaryFile.h"

#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "progress/ProgressTracker.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Veltor::Nds::Update {

namespace {

constexpr std::size_t kCopyChunkSize = 8192;

} // namespace

TemporaryFile::TemporaryFile(std::string path) : mPath(std::move(path)), mPartPath(partPathOf(mPath)) {}

TemporaryFile::~TemporaryFile()
{
    close();
    if (mPublished || mKept)
        return;
    try {
        FileSystem::deleteFile(mPartPath);
    } catch (const std::exception& error) {
        Log::error() << error.what();
    }
}

void TemporaryFile::create()
{
    close();
    FileSystem::createDirectories(FileSystem::parentDirectory(mPartPath));
    mFd = ::open(mPartPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (mFd < 0)
        throw Exception("Failed to create file: " + mPartPath + ": " + std::strerror(errno));
    mWriteBack.Start(mFd);
    mPublished = false;
}

void TemporaryFile::write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(mFd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw Exception("Failed writing file: " + mPartPath + ": " +
                            std::strerror(written < 0 ? errno : ENOSPC));
        data += written;
        size -= static_cast<std::size_t>(written);
        if (const int error = mWriteBack.Written(static_cast<std::uint64_t>(written)))
            throw Exception("Failed writing file: " + mPartPath + ": " + std::strerror(error));
    }
}

void TemporaryFile::copyFrom(const std::string& source, ProgressObserver& progress)
{
    const InputFile in(source);
    if (in.fd() < 0)
        throw Exception("Failed reading file: " + source);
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
        write(buffer.get(), static_cast<std::size_t>(count));
        copied += static_cast<uint64_t>(count);
        tracker.update(copied);
    }
}

void TemporaryFile::publish()
{
    if (mFd >= 0) {
        const int result = ::fsync(mFd);
        const int error = errno;
        close();
        if (result != 0)
            throw Exception("Failed writing file: " + mPartPath + ": " + std::strerror(error));
    } else {
        FileSystem::syncFile(mPartPath);
    }
    FileSystem::moveFile(mPartPath, mPath);
    mPublished = true;
}

void TemporaryFile::removeLeftover()
{
    close();
    FileSystem::deleteFile(mPartPath);
}

void TemporaryFile::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

} // namespace Veltor::Nds::Update
