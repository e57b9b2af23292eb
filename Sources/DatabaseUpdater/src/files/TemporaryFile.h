#pragma once

#include <WriteBack/WriteBack.h>

#include <cstddef>
#include <string>

namespace Veltor::Nds::Update {

class ProgressObserver;

// The one way a file is published: its content is written to "<path>.part" (handed to the disk
// while it is written, see WriteBack, so that the sync before publishing is short), synced, and
// renamed over the path, after which the folder is synced, so that the path holds either the old or the
// whole new file at any moment. A ".part" file that is not published is removed when the object
// dies, unless keep() was called. Never follows a symbolic link at the ".part" path.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::string& path() const { return mPath; }
    const std::string& partPath() const { return mPartPath; }
    static std::string partPathOf(const std::string& path) { return path + ".part"; }

    // Opens a new, empty ".part" file for writing, creating the folders above it. Throws Exception
    // "Failed to create file: " with the ".part" path.
    void create();
    // Appends to the ".part" file opened by create(). Throws Exception "Failed writing file: "
    // with the ".part" path (a full disk, a file size limit).
    void write(const char* data, std::size_t size);
    // Appends the whole content of a file in chunks of 8192 bytes, with progress by bytes. Throws
    // Exception "Failed reading file: " with the source path when it cannot be read.
    void copyFrom(const std::string& source, ProgressObserver& progress);
    // Syncs the ".part" file, also one that someone else put there, and renames it over the path.
    void publish();
    bool isPublished() const { return mPublished; }
    // The ".part" file holds data that exists nowhere else: it survives this object.
    void keep() { mKept = true; }
    // Removes a ".part" file left by an earlier, interrupted run.
    void removeLeftover();

private:
    void close();

    std::string mPath;
    std::string mPartPath;
    int mFd = -1;
    Platform::WriteBack mWriteBack;
    bool mPublished = false;
    bool mKept = false;
};

} // namespace Veltor::Nds::Update
