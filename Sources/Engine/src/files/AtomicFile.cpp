#include "AtomicFile.h"

#include "FileOps.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace NChartfix::NFiles {

namespace {

std::string SystemText(int aError)
{
    return std::strerror(aError);
}

constexpr const char kTemporaryMark[] = ".tmp";

// The target's name, ".tmp", the process id, "_" and a counter.
std::string TemporaryPathFor(const std::string& aPath)
{
    static std::atomic<unsigned> counter{0};
    return aPath + kTemporaryMark + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

bool AllDigits(const std::string& aText, std::size_t aFrom, std::size_t aTo)
{
    if (aFrom >= aTo)
        return false;
    for (std::size_t i = aFrom; i < aTo; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(aText[i])))
            return false;
    }
    return true;
}

std::string FolderOf(const std::string& aPath)
{
    const auto slash = aPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : aPath.substr(0, slash);
}

std::string NameOf(const std::string& aPath)
{
    const auto slash = aPath.find_last_of('/');
    return slash == std::string::npos ? aPath : aPath.substr(slash + 1);
}

bool WriteAll(int aDescriptor, const std::string& aPath, const std::string& aContent, std::string& aError)
{
    const TFileOps& ops = FileOps();
    std::size_t written = 0;
    while (written < aContent.size()) {
        const ssize_t n = ops.write(aDescriptor, aContent.data() + written, aContent.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            aError = "cannot write " + aPath + ": " + (n < 0 ? SystemText(errno) : "no bytes written");
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes, syncs and closes the temporary file; closes it on every path.
bool FillTemporary(const std::string& aTemporary, const std::string& aContent, std::string& aError)
{
    const TFileOps& ops = FileOps();
    const int descriptor = ops.open(aTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        aError = "cannot create " + aTemporary + ": " + SystemText(errno);
        return false;
    }
    bool ok = WriteAll(descriptor, aTemporary, aContent, aError);
    if (ok && ops.fsync(descriptor) != 0) {
        aError = "cannot sync " + aTemporary + ": " + SystemText(errno);
        ok = false;
    }
    if (ops.close(descriptor) != 0 && ok) {
        aError = "cannot close " + aTemporary + ": " + SystemText(errno);
        ok = false;
    }
    return ok;
}

// Makes the rename itself durable; a folder that cannot be synced (some file systems) is no error.
void SyncFolder(const std::string& aFolder)
{
    const TFileOps& ops = FileOps();
    const int descriptor = ops.open(aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    ops.fsync(descriptor);
    ops.close(descriptor);
}

} // namespace

bool IsTemporaryName(const std::string& aName)
{
    const auto mark = aName.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::size_t pid = mark + sizeof kTemporaryMark - 1;
    const auto underscore = aName.find('_', pid);
    return underscore != std::string::npos && AllDigits(aName, pid, underscore) &&
           AllDigits(aName, underscore + 1, aName.size());
}

void RemoveLeftoverTemporaries(const std::string& aPath)
{
    const std::string name = NameOf(aPath);
    const std::string folder = FolderOf(aPath);
    std::vector<std::string> leftovers;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string entryName = entry->d_name;
            if (entryName.size() > name.size() && entryName.compare(0, name.size(), name) == 0 &&
                entryName.compare(name.size(), sizeof kTemporaryMark - 1, kTemporaryMark) == 0 &&
                IsTemporaryName(entryName))
                leftovers.push_back(folder + "/" + entryName);
        }
        ::closedir(entries);
    }
    for (const std::string& leftover : leftovers)
        FileOps().unlink(leftover.c_str());
}

bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError)
{
    const TFileOps& ops = FileOps();
    RemoveLeftoverTemporaries(aPath);
    const std::string temporary = TemporaryPathFor(aPath);
    if (!FillTemporary(temporary, aContent, aError)) {
        ops.unlink(temporary.c_str());
        return false;
    }
    if (ops.rename(temporary.c_str(), aPath.c_str()) != 0) {
        aError = "cannot replace " + aPath + ": " + SystemText(errno);
        ops.unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(aPath));
    return true;
}

bool RemoveFileIfPresent(const std::string& aPath, std::string& aError)
{
    if (FileOps().unlink(aPath.c_str()) == 0 || errno == ENOENT)
        return true;
    aError = "cannot remove " + aPath + ": " + SystemText(errno);
    return false;
}

} // namespace NChartfix::NFiles
