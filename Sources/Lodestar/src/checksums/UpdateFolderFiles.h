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
// links, no system files, and no file named exactly CHECKSUMS.MD5 at any depth.
std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder);

} // namespace LodestarChecksums
