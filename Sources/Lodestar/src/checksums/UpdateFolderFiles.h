#pragma once

#include <QString>

#include <vector>

namespace LodestarChecksums {

struct UpdateFolderFile
{
    QString path;         // as the walk gives it, for reading
    QString relativePath; // below the update folder, "/" between folder names
    qint64 size = 0;      // when listed
};

// The files the checksum file covers, in the order of a recursive walk of the update folder:
// regular files in every sub-folder, not hidden ones (nor those in hidden folders), no symbolic
// links, no system files, no file named exactly CHECKSUMS.MD5 at any depth, and none of the
// temporaries that our writers leave behind when they are killed (IsLeftoverTemporary).
std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder);

// A temporary of the stick's writers: a name followed by ".tmp", the process id, "_" and a number
// (the file publisher's, for ACTIONS.JSON, fetched_cache.txt and CHECKSUMS.MD5), or CHECKSUMS.MD5
// and six random letters or digits (what earlier versions of the checksum writer left).
bool IsLeftoverTemporary(const QString& aFileName);

// Removes the six-letter temporaries of aPath that earlier versions left in its folder (the file
// publisher removes its own).
void RemoveLeftoverTemporaries(const QString& aPath);

} // namespace LodestarChecksums
