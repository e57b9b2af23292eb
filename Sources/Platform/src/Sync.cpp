/*
 * Flushes files, folders and whole volumes to the device through read-only descriptors. SyncFile()
 * and SyncVolume() throw with the failing step, while SyncFolder() answers with a bool and hands
 * the errno to a caller who wants it. Each saves errno before it closes the descriptor, because
 * the close may overwrite it.
 */
#include <Platform/Sync.h>

#include <Platform/Error.h>
#include <Platform/FileOps.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

// Opens a file or folder for reading only; throws Error::Step::Open.
int OpenForReading(const std::string& path, int flags)
{
    const int descriptor = CurrentFileOps().open(path.c_str(), O_RDONLY | O_CLOEXEC | flags, 0);
    if (descriptor < 0)
        throw Error(Error::Step::Open, path, errno);
    return descriptor;
}

} // namespace

bool SyncFolder(const std::string& folder, int* error)
{
    const FileOps& ops = CurrentFileOps();
    const int descriptor =
        ops.open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    const int result = descriptor < 0 ? -1 : ops.fsync(descriptor);
    const int code = errno;
    if (descriptor >= 0)
        ops.close(descriptor);
    // EINVAL is how a file system says that it cannot sync a folder; there is nothing to retry, so
    // it counts as success.
    if (result == 0 || code == EINVAL)
        return true;
    if (error)
        *error = code;
    return false;
}

void SyncFile(const std::string& path)
{
    const FileOps& ops = CurrentFileOps();
    const int descriptor = OpenForReading(path, 0);
    const int result = ops.fsync(descriptor);
    const int code = errno;
    ops.close(descriptor);
    if (result != 0)
        throw Error(Error::Step::Sync, path, code);
}

void SyncVolume(const std::string& folder)
{
    const int descriptor = OpenForReading(folder, O_DIRECTORY);
    // syncfs is called directly, so a replaced FileOps table changes the open and close here but
    // not the flush.
    const int result = ::syncfs(descriptor);
    const int code = errno;
    CurrentFileOps().close(descriptor);
    if (result != 0)
        throw Error(Error::Step::Sync, folder, code);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace Platform
