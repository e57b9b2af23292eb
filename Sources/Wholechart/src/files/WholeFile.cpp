/*
 * Replaces a file in one step: a reader of the path finds either the earlier bytes or the new
 * ones, since rename swaps the name atomically. The temporary must lie in the target's folder
 * because rename cannot cross file systems, and its bytes are synced before the rename.
 */
#include "files/WholeFile.h"

#include "files/Folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

std::runtime_error Failure(const std::string& what, const std::string& path)
{
    // Reads errno, so it must be called before any clean-up that could change it.
    return std::runtime_error(what + ": " + path + ": " + std::strerror(errno));
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteAll(int fd, const std::string& bytes, const std::string& path)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take only a part: of 10 bytes it may accept 4, leaving 6 for the next pass.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Failure("failed to write", path);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

void WholeFile::Write(const std::string& path, const std::string& bytes)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = FolderOf(path) + "/." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // mkostemp writes the chosen name over the X's in place, hence the writable, terminated
    // buffer.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw Failure("failed to create a temporary file for", path);
    const std::string temporaryPath(temporary.data());
    try {
        ::fchmod(fd, 0644);
        WriteAll(fd, bytes, temporaryPath);
        if (::fsync(fd) != 0)
            throw Failure("failed to sync", temporaryPath);
    } catch (...) {
        ::close(fd);
        ::unlink(temporaryPath.c_str());
        throw;
    }
    // Outside the try block, so that the handler there never closes the descriptor a second time.
    if (::close(fd) != 0) {
        const std::runtime_error error = Failure("failed to close", temporaryPath);
        ::unlink(temporaryPath.c_str());
        throw error;
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const std::runtime_error error = Failure("failed to rename a temporary file to", path);
        ::unlink(temporaryPath.c_str());
        throw error;
    }
    Folders::Sync(FolderOf(path));
}

} // namespace files
