#include "checksums/UpdateFolderFiles.h"

#include <Lodestar/StickLayout.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace LodestarChecksums {

std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder)
{
    std::vector<UpdateFolderFile> files;
    const QDir folder(aUpdateFolder);
    QDirIterator walk(aUpdateFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (walk.fileName() == QLatin1String(LodestarStickLayout::kChecksumFile))
            continue;
        files.push_back({path, folder.relativeFilePath(path), walk.fileInfo().size()});
    }
    return files;
}

} // namespace LodestarChecksums
