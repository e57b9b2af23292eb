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
#include <QThread>

#include <algorithm>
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
ParallelDigests::Result DigestsOf(const std::vector<UpdateFolderFile>& aFiles, const Cancelled& aCancelled,
                                  int aThreads = ParallelDigests::kMaxThreads,
                                  const ParallelDigests::Accept& aAccept = ParallelDigests::Accept())
{
    std::vector<QString> paths;
    std::vector<qint64> sizes;
    paths.reserve(aFiles.size());
    sizes.reserve(aFiles.size());
    for (const auto& file : aFiles) {
        paths.push_back(file.path);
        sizes.push_back(file.size);
    }
    return ParallelDigests::Compute(paths, aCancelled, aThreads, &sizes, aAccept);
}

// The checksum file as the verifier reads it; false when it is no regular file (a FIFO would block
// the reader), is larger than the reader takes, cannot be read to its end, or aStop answered true.
bool ReadListing(const QString& aPath, QMap<QString, QString>& aListing, const std::function<bool()>& aStop)
{
    const QFileInfo info(aPath);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxChecksumFileSize)
        return false;
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadChecksumMap(file, aListing, aStop);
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
    emit FilesChecked(Verify() == Verification::Valid);
}

ChecksumChecker::Verification ChecksumChecker::Verify(const Cancelled& aCancelled) const
{
    const auto cancelled = [&aCancelled] { return aCancelled && aCancelled(); };
    if (!QFileInfo(UpdateFolder()).isDir())
        return Verification::NoUpdateFolder;
    QMap<QString, QString> listed;
    if (!ReadListing(ChecksumFilePath(), listed, cancelled))
        return cancelled() ? Verification::Cancelled : Verification::Mismatch;

    // Every file must be listed: that is known before any file is read.
    std::vector<UpdateFolderFile> files;
    bool walked = WalkUpdateFolder(UpdateFolder(), [&](EntryKind aKind, const UpdateFolderFile& aFile) {
        if (aKind != EntryKind::Covered || !listed.contains(aFile.relativePath))
            return false;
        files.push_back(aFile);
        return !cancelled();
    });
    if (cancelled())
        return Verification::Cancelled;
    // The walk's paths are distinct: as many as listed, all listed, means nothing listed is missing.
    if (!walked || static_cast<size_t>(listed.size()) != files.size())
        return Verification::Mismatch;

    const auto sameDigest = [&files, &listed](size_t aIndex, const QByteArray& aDigest) {
        return QString::fromLatin1(aDigest) == listed.value(files[aIndex].relativePath);
    };
    // A stick is checked right after it was written as often as when it arrives, so hashing rather
    // than reading is often the limit: as many files side by side as there are cores.
    const int threads = std::max(ParallelDigests::kMaxThreads, QThread::idealThreadCount());
    const ParallelDigests::Result digests = DigestsOf(files, aCancelled, threads, sameDigest);
    if (cancelled())
        return Verification::Cancelled;
    return digests.ok ? Verification::Valid : Verification::Mismatch;
}
