#pragma once

#include <Platform/WriteBack.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// The one way a file is replaced whole, on a volume that may be full or pulled at any moment: the
// content goes into a temporary beside the target (every write checked), which is flushed to the
// device, closed and renamed over the target; the folder is synced after that, so that the target
// holds either the old or the whole new file at every moment, also after a power cut. Never writes
// through a symbolic link at the temporary's path. The content is handed to the device while it is
// written (WriteBack), so that the flush before the rename finds little left and a large file's
// unwritten pages stay bounded.
//
// A temporary that is not published is removed when the object dies (unless Keep() was called), so
// every failure leaves the old target and no temporary. Every step throws Error, naming the step,
// the path and the system's reason. Uses the operations of FileOps.h.
//
// One object per writer and thread; writers of one target must take turns.
class FilePublisher
{
public:
    // A temporary of its own: the target's path, ".tmp", the process id, "_" and a number
    // (IsTemporaryName); a killed write leaves it, RemoveLeftoverTemporaries finds it.
    explicit FilePublisher(std::string target);
    // The temporary is the given path beside the target, a name that a later run recognises (as
    // "<target>.part" for a resumable download); what is there is replaced by Create().
    FilePublisher(std::string target, std::string temporary);
    FilePublisher(const FilePublisher&) = delete;
    FilePublisher& operator=(const FilePublisher&) = delete;
    ~FilePublisher();

    const std::string& Target() const { return iTarget; }
    const std::string& Temporary() const { return iTemporary; }

    // Opens a new, empty temporary for writing. The folder must exist.
    void Create();
    // Appends all of the bytes to the temporary opened by Create(); a write that takes nothing
    // (a full volume) is Error::Step::Write with ENOSPC, as is a failed write-back of earlier bytes
    // (with its errno).
    void Write(const char* data, std::size_t size);
    // Flushes the temporary (the one Create() opened, or one already on disk that someone else
    // wrote), closes it and renames it over the target; then syncs the folders of both. False when
    // a folder could not be synced (the file is in place, but a power cut may still undo the
    // rename); a file system that cannot sync folders counts as synced.
    bool Publish();
    bool IsPublished() const { return iPublished; }
    // The temporary holds data that exists nowhere else: it survives this object.
    void Keep() { iKept = true; }
    // Closes and removes the temporary, one left by an earlier, interrupted run too. A missing
    // temporary is no error.
    void RemoveTemporary();

private:
    void CloseQuietly();

    std::string iTarget;
    std::string iTemporary;
    bool iUnique;
    int iDescriptor = -1;
    WriteBack iWriteBack;
    bool iPublished = false;
    bool iKept = false;
};

// Replaces target whole with content through a FilePublisher of its own, after removing the
// temporaries that killed writes of the target left (RemoveLeftoverTemporaries). Throws Error.
void PublishFile(const std::string& target, std::string_view content);

// Renames from over to (replacing it atomically) and syncs the folders of both. Throws
// Error::Step::Replace; false as for FilePublisher::Publish.
bool MoveFile(const std::string& from, const std::string& to);

// Removes the temporaries of the target that killed writes left behind (see IsTemporaryName).
// Nothing else is touched; failures are ignored (the next write tries again).
void RemoveLeftoverTemporaries(const std::string& target);

// Whether a file name is one of our temporaries (of any target): "<name>.tmp<digits>_<digits>".
bool IsTemporaryName(const std::string& name);

} // namespace Platform
