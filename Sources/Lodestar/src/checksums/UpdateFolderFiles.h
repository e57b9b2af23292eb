#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace LodestarChecksums {

struct UpdateFolderFile
{
    QString path;         // as the walk gives it, for reading
    QString relativePath; // below the update folder, "/" between folder names
    qint64 size = 0;      // when listed
};

// What the walk of the update folder meets, besides the folders it enters.
enum class EntryKind
{
    // A regular file that the checksum file covers.
    Covered,
    // A symbolic link, a FIFO, a device or a socket: never listed, never opened.
    NotARegularFile,
};

// The one rule of which names the checksum file leaves out, for its writer and its verifier: hidden
// names (a leading dot; a hidden folder with everything below it), and of the files every one
// named exactly CHECKSUMS.MD5 and the temporaries our writers leave behind (IsLeftoverTemporary).
bool IsHiddenName(const QString& aName);
bool IsCoveredFileName(const QString& aFileName);

// Walks the update folder and its sub-folders in the order the file system gives, never through a
// link and never into a hidden folder, and hands every covered file and every entry that is no
// regular file to aVisit; the walk stops when aVisit answers false. Answers whether it ran to
// the end.
bool WalkUpdateFolder(const QString& aUpdateFolder,
                      const std::function<bool(EntryKind, const UpdateFolderFile&)>& aVisit);

// The files the checksum file covers, in the order of the walk above: regular files in every
// sub-folder, not hidden ones (nor those in hidden folders), no symbolic links, no special files,
// no file named exactly CHECKSUMS.MD5 at any depth, and none of our writers' temporaries.
std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder);

// A temporary of the stick's writers: a name followed by ".tmp", the process id, "_" and a number
// (the file publisher's, for ACTIONS.JSON, fetched_cache.txt and CHECKSUMS.MD5), or CHECKSUMS.MD5
// and six random letters or digits (what earlier versions of the checksum writer left).
bool IsLeftoverTemporary(const QString& aFileName);

// Removes the six-letter temporaries of aPath that earlier versions left in its folder (the file
// publisher removes its own).
void RemoveLeftoverTemporaries(const QString& aPath);

} // namespace LodestarChecksums
