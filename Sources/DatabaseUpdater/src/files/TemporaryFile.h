#pragma once

#include <Platform/FilePublisher.h>

#include <cstddef>
#include <string>

namespace Veltor::Nds::Update {

class ProgressObserver;

// The updater's face of Platform::FilePublisher with "<path>.part" as the temporary (a name that a
// later run recognises and resumes): its content is written there, synced, and renamed over the
// path, after which the folder is synced, so that the path holds either the old or the whole new
// file at any moment. A ".part" file that is not published is removed when the object dies, unless
// keep() was called. Never follows a symbolic link at the ".part" path. Failures are the updater's
// Exception with the texts below.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::string& path() const { return mFile.Target(); }
    const std::string& partPath() const { return mFile.Temporary(); }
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
    // Throws Exception "Failed writing file: " (the sync), "failed to sync file '" (a ".part" file
    // that cannot be opened) or "failed to move file '" (the rename), with the ".part" path.
    void publish();
    bool isPublished() const { return mFile.IsPublished(); }
    // The ".part" file holds data that exists nowhere else: it survives this object.
    void keep() { mFile.Keep(); }
    // Removes a ".part" file left by an earlier, interrupted run. Throws Exception
    // "failed to delete file '" with the ".part" path.
    void removeLeftover();

private:
    Platform::FilePublisher mFile;
};

} // namespace Veltor::Nds::Update
