/*
 * Replaces files by writing a temporary, flushing it and renaming it over the target, in the order
 * Create, Write, Publish. The open descriptor and the published and kept flags decide what the
 * destructor still has to close or remove. Free functions do the same for a whole content in one
 * call, move finished files, and find by their names the temporaries that killed writers left.
 */
#include <Platform/FilePublisher.h>

#include <Platform/Error.h>
#include <Platform/FileOps.h>
#include <Platform/Sync.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

constexpr const char kTemporaryMark[] = ".tmp";
constexpr std::size_t kMarkLength = sizeof kTemporaryMark - 1;

// The process id separates processes and the counter separates the objects within one: for "/s/A"
// in process 41 the first is "/s/A.tmp41_0". IsTemporaryName must accept whatever is built here.
std::string UniqueTemporaryFor(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + kTemporaryMark + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Looks at from up to, but not including, to. An empty range is refused, so "A.tmp_1" does not
// count as a temporary.
bool AllDigits(const std::string& text, std::size_t from, std::size_t to)
{
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The folders of a rename: the target's, and the source's when it is another.
bool SyncFoldersOf(const std::string& from, const std::string& to)
{
    bool synced = SyncFolder(FolderOf(to));
    // SyncFolder stands before && so that the second folder is synced even when the first one
    // failed.
    if (FolderOf(from) != FolderOf(to))
        synced = SyncFolder(FolderOf(from)) && synced;
    return synced;
}

} // namespace

// The temporary's name is built from iTarget, not from the parameter, which has been moved from by
// then; this relies on iTarget being declared first.
FilePublisher::FilePublisher(std::string target)
    : iTarget(std::move(target)), iTemporary(UniqueTemporaryFor(iTarget)), iUnique(true)
{}

FilePublisher::FilePublisher(std::string target, std::string temporary)
    : iTarget(std::move(target)), iTemporary(std::move(temporary)), iUnique(false)
{}

FilePublisher::~FilePublisher()
{
    CloseQuietly();
    if (iPublished || iKept)
        return;
    struct stat info;
    if (::lstat(iTemporary.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        CurrentFileOps().unlink(iTemporary.c_str());
}

void FilePublisher::Create()
{
    CloseQuietly();
    // A temporary of its own is new by name; a fixed one may hold what an earlier run left.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (iUnique ? O_EXCL : O_TRUNC);
    // O_EXCL makes the open fail if the name exists, while O_TRUNC empties what a fixed name still
    // holds.
    iDescriptor = CurrentFileOps().open(iTemporary.c_str(), flags, 0666);
    if (iDescriptor < 0)
        throw Error(Error::Step::Create, iTemporary, errno);
    iWriteBack.Start(iDescriptor);
    iPublished = false;
}

void FilePublisher::Write(const char* data, std::size_t size)
{
    const FileOps& ops = CurrentFileOps();
    // A write may take only a part: of 10 bytes with 4 taken, the next round offers the remaining
    // 6. An interrupted call is simply repeated.
    while (size > 0) {
        const ssize_t written = ops.write(iDescriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error has found the end of the space.
        if (written <= 0)
            throw Error(Error::Step::Write, iTemporary, written < 0 ? errno : ENOSPC);
        data += written;
        size -= static_cast<std::size_t>(written);
        if (const int code = iWriteBack.Written(static_cast<std::uint64_t>(written)))
            throw Error(Error::Step::Write, iTemporary, code);
    }
}

bool FilePublisher::Publish()
{
    const FileOps& ops = CurrentFileOps();
    if (iDescriptor >= 0) {
        const int descriptor = iDescriptor;
        // Given up before the flush, so that after a failure the destructor does not close the
        // same descriptor a second time.
        iDescriptor = -1;
        if (ops.fsync(descriptor) != 0) {
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ops.close(descriptor);
            throw Error(Error::Step::Sync, iTemporary, code);
        }
        if (ops.close(descriptor) != 0)
            throw Error(Error::Step::Close, iTemporary, errno);
    } else {
        SyncFile(iTemporary);
    }
    if (ops.rename(iTemporary.c_str(), iTarget.c_str()) != 0)
        throw Error(Error::Step::Replace, iTarget, errno);
    // Set before the folders are synced: the temporary's name is gone after the rename, whatever
    // the sync answers.
    iPublished = true;
    return SyncFoldersOf(iTemporary, iTarget);
}

void FilePublisher::RemoveTemporary()
{
    CloseQuietly();
    struct stat info;
    if (::lstat(iTemporary.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    // A temporary that vanished since the lstat is as good as removed.
    if (CurrentFileOps().unlink(iTemporary.c_str()) != 0 && errno != ENOENT)
        throw Error(Error::Step::Remove, iTemporary, errno);
}

void FilePublisher::CloseQuietly()
{
    if (iDescriptor >= 0)
        CurrentFileOps().close(iDescriptor);
    iDescriptor = -1;
}

void PublishFile(const std::string& target, std::string_view content)
{
    // Must come before the new temporary is created, whose name would match as a leftover too.
    RemoveLeftoverTemporaries(target);
    FilePublisher file(target);
    file.Create();
    file.Write(content.data(), content.size());
    file.Publish();
}

bool MoveFile(const std::string& from, const std::string& to)
{
    // rename() replaces an existing target atomically: there is no moment without either file.
    if (CurrentFileOps().rename(from.c_str(), to.c_str()) != 0)
        throw Error(Error::Step::Replace, to, errno);
    return SyncFoldersOf(from, to);
}

// The last mark counts: in "A.tmp41_0" it is at 1, the process id starts at 5 and the underscore
// is at 7, so "41" and "0" are tested. A name that begins with its only mark is refused, as
// nothing stands before it.
bool IsTemporaryName(const std::string& name)
{
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::size_t pid = mark + kMarkLength;
    const auto underscore = name.find('_', pid);
    return underscore != std::string::npos && AllDigits(name, pid, underscore) &&
           AllDigits(name, underscore + 1, name.size());
}

void RemoveLeftoverTemporaries(const std::string& target)
{
    const std::string name = NameOf(target);
    const std::string folder = FolderOf(target);
    // Collected first and removed after the folder is closed, so that the listing is not changed
    // while it is read.
    std::vector<std::string> leftovers;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string entryName = entry->d_name;
            // The mark must follow the target's name directly: for "A", "A.tmp41_0" passes and
            // "AB.tmp41_0" does not.
            if (entryName.size() > name.size() && entryName.compare(0, name.size(), name) == 0 &&
                entryName.compare(name.size(), kMarkLength, kTemporaryMark) == 0 &&
                IsTemporaryName(entryName))
                leftovers.push_back(folder + "/" + entryName);
        }
        ::closedir(entries);
    }
    for (const std::string& leftover : leftovers)
        CurrentFileOps().unlink(leftover.c_str());
}

} // namespace Platform
