#include <Lodestar/ChecksumChecker.h>

#include <Lodestar/StickLayout.h>

#include "checksums/ChecksumLines.h"
#include "checksums/Md5File.h"
#include "checksums/ParallelDigests.h"
#include "checksums/UpdateFolderFiles.h"

#include <Logger/Logger.h>

#include <Platform/Error.h>
#include <Platform/FilePublisher.h>

#include <QDir>
#include <QFile>

#include <string_view>

namespace {

using namespace LodestarChecksums;

void LogWriteFailure(const QString& aText)
{
    Logger::LogAllowed(QStringLiteral("ChecksumChecker::CreateChecksumsFile"), aText, true,
                       Logger::ELogImportant, 0);
}

// A name with a line break would split its line: the file could not be read back.
bool HasLineBreak(const QString& aRelativePath)
{
    return aRelativePath.contains(QLatin1Char('\n')) || aRelativePath.contains(QLatin1Char('\r'));
}

// Writes aContent as the whole file aPath through the one file publisher, so that a full or pulled
// stick keeps the previous file; first removes what killed writers of it left (ours and those of
// earlier versions, which wrote through a Qt temporary).
bool ReplaceFile(const QString& aPath, const QByteArray& aContent, QString* aError)
{
    RemoveLeftoverTemporaries(aPath);
    try {
        Platform::PublishFile(
            QFile::encodeName(aPath).toStdString(),
            std::string_view(aContent.constData(), static_cast<std::size_t>(aContent.size())));
        return true;
    } catch (const Platform::Error& error) {
        *aError = QString::fromLocal8Bit(error.what());
        return false;
    }
}

// The digests of the files, in their order, the largest files read first.
ParallelDigests::Result DigestsOf(const std::vector<UpdateFolderFile>& aFiles, const Cancelled& aCancelled)
{
    std::vector<QString> paths;
    std::vector<qint64> sizes;
    paths.reserve(aFiles.size());
    sizes.reserve(aFiles.size());
    for (const auto& file : aFiles) {
        paths.push_back(file.path);
        sizes.push_back(file.size);
    }
    return ParallelDigests::Compute(paths, aCancelled, ParallelDigests::kMaxThreads, &sizes);
}

} // namespace

// Absolute, so that the paths below the update folder come out relative to it whatever the root.
ChecksumChecker::ChecksumChecker(const QString& aRoot)
    : QObject(nullptr), iRoot(aRoot.isEmpty() ? aRoot : QDir(aRoot).absolutePath())
{}

ChecksumChecker::~ChecksumChecker() = default;

QString ChecksumChecker::UpdateFolder() const
{
    return iRoot + QDir::separator() + QLatin1String(LodestarStickLayout::kUpdateFolder);
}

QString ChecksumChecker::ChecksumFilePath() const
{
    return UpdateFolder() + QLatin1Char('/') + QLatin1String(LodestarStickLayout::kChecksumFile);
}

bool ChecksumChecker::CreateChecksumsFile()
{
    return CreateChecksumsFile(Cancelled());
}

bool ChecksumChecker::CreateChecksumsFile(const Cancelled& aCancelled)
{
    if (!QFileInfo(UpdateFolder()).isDir()) {
        LogWriteFailure(QStringLiteral("No update folder: %1").arg(UpdateFolder()));
        return false;
    }
    const std::vector<UpdateFolderFile> files = ListUpdateFolderFiles(UpdateFolder());
    for (const auto& file : files) {
        if (HasLineBreak(file.relativePath)) {
            LogWriteFailure(QStringLiteral("A file name holds a line break: %1").arg(file.path));
            return false;
        }
    }

    const ParallelDigests::Result digests = DigestsOf(files, aCancelled);
    if (!digests.ok) {
        if (!digests.failedPath.isEmpty())
            LogWriteFailure(QStringLiteral("Could not read %1: %2").arg(digests.failedPath, digests.error));
        return false;
    }

    QByteArray content;
    for (size_t i = 0; i < files.size(); ++i)
        content += FormatLine(digests.digests[i], files[i].relativePath);
    QString error;
    if (!ReplaceFile(ChecksumFilePath(), content, &error)) {
        LogWriteFailure(QStringLiteral("Could not write %1: %2").arg(ChecksumFilePath(), error));
        return false;
    }
    return true;
}

bool ChecksumChecker::GenerateInExistingFile(const QString& aRelativePath)
{
    QFile existing(ChecksumFilePath());
    if (!QFileInfo(UpdateFolder()).isDir() || !existing.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = "./" + aRelativePath.toUtf8();
    QByteArray content;
    while (!existing.atEnd()) {
        const QByteArray line = existing.readLine();
        if (!line.contains(needle))
            content += line;
    }
    existing.close();

    if (HasLineBreak(aRelativePath))
        return false;
    Md5File hasher;
    const Md5File::Result digest =
        hasher.digest(UpdateFolder() + QLatin1Char('/') + aRelativePath, Cancelled());
    if (digest.digest.isEmpty())
        return false;
    content += FormatLine(digest.digest, aRelativePath);
    QString error;
    return ReplaceFile(ChecksumFilePath(), content, &error);
}

void ChecksumChecker::CheckFiles()
{
    QMetaObject::invokeMethod(this, "CheckFilesInternal", Qt::QueuedConnection);
}

void ChecksumChecker::CheckFilesInternal()
{
    emit FilesChecked(VerifyFolder());
}

bool ChecksumChecker::VerifyFolder() const
{
    if (!QFileInfo(UpdateFolder()).isDir())
        return false;
    QMap<QString, QString> listed;
    QFile checksumFile(ChecksumFilePath());
    if (checksumFile.open(QIODevice::ReadOnly))
        listed = ReadChecksumMap(checksumFile);

    // The folder's paths are distinct: the same count and every file listed means nothing else is
    // listed, and no file needs to be read before that holds.
    const std::vector<UpdateFolderFile> files = ListUpdateFolderFiles(UpdateFolder());
    if (static_cast<size_t>(listed.size()) != files.size())
        return false;
    for (const auto& file : files) {
        if (!listed.contains(file.relativePath))
            return false;
    }

    const ParallelDigests::Result digests = DigestsOf(files, Cancelled());
    if (!digests.ok)
        return false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (QString::fromLatin1(digests.digests[i]) != listed.value(files[i].relativePath))
            return false;
    }
    return true;
}
