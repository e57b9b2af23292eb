#include "checksums/UpdateFolderFiles.h"

#include <Lodestar/StickLayout.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace LodestarChecksums {

bool IsLeftoverTemporary(const QString& aFileName)
{
    static const QRegularExpression kTemporary(
        QStringLiteral("^(%1\\.[A-Za-z0-9]{6}|.+\\.tmp[0-9]+_[0-9]+)$")
            .arg(QRegularExpression::escape(QLatin1String(LodestarStickLayout::kChecksumFile))));
    return kTemporary.match(aFileName).hasMatch();
}

void RemoveLeftoverTemporaries(const QString& aPath)
{
    const QFileInfo target(aPath);
    QDir folder = target.absoluteDir();
    const QString prefix = target.fileName() + QLatin1Char('.');
    for (const QString& name :
         folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden)) {
        if (IsLeftoverTemporary(name))
            folder.remove(name);
    }
}

std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder)
{
    std::vector<UpdateFolderFile> files;
    // Absolute: relative to it, a walk's paths are relative whatever folder the process is in.
    const QDir folder(QDir(aUpdateFolder).absolutePath());
    QDirIterator walk(folder.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (walk.fileName() == QLatin1String(LodestarStickLayout::kChecksumFile) ||
            IsLeftoverTemporary(walk.fileName()))
            continue;
        files.push_back({path, folder.relativeFilePath(path), walk.fileInfo().size()});
    }
    return files;
}

} // namespace LodestarChecksums
