#include "AtomicFile.h"

#include "FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace NChartfix::NFiles {

namespace {

std::string SystemText(int aError)
{
    return std::strerror(aError);
}

std::string TemporaryPathFor(const std::string& aPath)
{
    static std::atomic<unsigned> counter{0};
    return aPath + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::string FolderOf(const std::string& aPath)
{
    const auto slash = aPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : aPath.substr(0, slash);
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

bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError)
{
    const TFileOps& ops = FileOps();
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
