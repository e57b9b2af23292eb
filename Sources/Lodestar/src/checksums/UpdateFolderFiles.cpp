/*
 * Decides which files of the update folder the checksum file covers, and finds them. The name
 * rules are plain functions; the recursive walk applies them to each entry and hands what it meets
 * to a visitor, whose false answer ends the whole walk. The listing is such a visitor that keeps
 * the covered files.
 */
#include "checksums/UpdateFolderFiles.h"

#include <Lodestar/StickLayout.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace LodestarChecksums {

bool IsLeftoverTemporary(const QString& aFileName)
{
    // Matches for example "ACTIONS.JSON.tmp812_3". The checksum file's name is escaped, so that
    // its dot stands for a dot and not for any character.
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
        // The pattern above lets any six characters through, such as "ab-cd1"; this check keeps
        // files whose ending is not made of letters and digits.
        if (IsLeftoverTemporary(name))
            folder.remove(name);
    }
}

bool IsHiddenName(const QString& aName)
{
    return aName.startsWith(QLatin1Char('.'));
}

bool IsCoveredFileName(const QString& aFileName)
{
    return !IsHiddenName(aFileName) && aFileName != QLatin1String(LodestarStickLayout::kChecksumFile) &&
           !IsLeftoverTemporary(aFileName);
}

namespace {

using Visitor = std::function<bool(EntryKind, const UpdateFolderFile&)>;

// One folder, each sub-folder as it comes (the order of a recursive directory walk).
bool WalkFolder(const QDir& aTop, const QString& aFolder, const Visitor& aVisit)
{
    // Hidden and system entries too: the rule above decides, not the platform's notion.
    QDirIterator entries(aFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // Skipped before its kind is looked at, so a hidden folder is not entered and a hidden
        // link is not reported.
        if (IsHiddenName(entries.fileName()))
            continue;
        // The link test below has to come first: isDir() and isFile() answer for a link's target.
        const QFileInfo info = entries.fileInfo();
        // A link is never followed, whatever it points at.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            if (!aVisit(EntryKind::NotARegularFile, {path, aTop.relativeFilePath(path), 0}))
                return false;
        } else if (info.isDir()) {
            // A stop inside a sub-folder has to end the folders above it too, so false is passed
            // up level by level.
            if (!WalkFolder(aTop, path, aVisit))
                return false;
        } else if (IsCoveredFileName(entries.fileName())) {
            if (!aVisit(EntryKind::Covered, {path, aTop.relativeFilePath(path), info.size()}))
                return false;
        }
    }
    return true;
}

} // namespace

bool WalkUpdateFolder(const QString& aUpdateFolder, const Visitor& aVisit)
{
    // Absolute: relative to it, a walk's paths are relative whatever folder the process is in.
    const QDir top(QDir(aUpdateFolder).absolutePath());
    return WalkFolder(top, top.path(), aVisit);
}

std::vector<UpdateFolderFile> ListUpdateFolderFiles(const QString& aUpdateFolder)
{
    std::vector<UpdateFolderFile> files;
    WalkUpdateFolder(aUpdateFolder, [&files](EntryKind aKind, const UpdateFolderFile& aFile) {
        if (aKind == EntryKind::Covered)
            files.push_back(aFile);
        return true;
    });
    return files;
}

} // namespace LodestarChecksums
