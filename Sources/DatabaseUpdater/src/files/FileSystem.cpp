#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Veltor::Nds::Update::FileSystem {

namespace {

std::string systemError(int error)
{
    return std::strerror(error);
}

bool isRegularReadable(const std::string& path, struct stat& info)
{
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

} // namespace

bool fileExists(const std::string& path)
{
    struct stat info;
    return isRegularReadable(path, info);
}

uint64_t fileSize(const std::string& path)
{
    struct stat info;
    if (!isRegularReadable(path, info))
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

std::string parentDirectory(const std::string& path)
{
    const auto position = path.find_last_of(kSeparator);
    return position == std::string::npos ? path : path.substr(0, position);
}

void createDirectories(const std::string& path)
{
    const auto last = path.find_last_of(kSeparator);
    if (last != std::string::npos && last > 0) {
        const auto parentEnd = path.find_last_not_of(kSeparator, last);
        if (parentEnd != std::string::npos)
            createDirectories(path.substr(0, parentEnd + 1));
    }
    if (path.empty())
        return;
    if (path.size() == 2 && path[1] == ':')
        return;
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return;
    throw Exception("failed to create directory '" + path + "': " + systemError(errno));
}

void deleteFile(const std::string& path)
{
    if (!fileExists(path))
        return;
    if (std::remove(path.c_str()) != 0)
        throw Exception("failed to delete file '" + path + "': " + systemError(errno));
}

void moveFile(const std::string& from, const std::string& to)
{
    // rename() replaces an existing target atomically: there is no moment without either file.
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw Exception("failed to move file '" + from + "': " + systemError(errno));
    // The rename lives in the folders' entries, which reach the device only when they are synced.
    syncFolder(parentDirectory(to));
    if (parentDirectory(from) != parentDirectory(to))
        syncFolder(parentDirectory(from));
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int result = fd < 0 ? -1 : ::fsync(fd);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    // The file is in place either way; a file system that cannot sync folders (EINVAL) keeps
    // renames in order by itself.
    if (result != 0 && error != EINVAL)
        Log::warning() << "Failed to sync folder " << path << ": " << systemError(error);
}

std::string toNativePath(const std::string& path)
{
    std::string native = path;
    toNativePath(native);
    return native;
}

void toNativePath(std::string& path)
{
    for (char& c : path) {
        if (c == '/')
            c = kSeparator;
    }
}

void syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Exception("failed to sync file '" + path + "': " + systemError(errno));
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw Exception("failed to sync file '" + path + "': " + systemError(error));
}

bool isSafeRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    if (name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const auto component = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string joinSafe(const std::string& folder, const std::string& name)
{
    if (!isSafeRelativeName(name))
        throw Exception::SanityError("Refusing unsafe relative path '" + name + "'");
    // One spelling per file: "./a//b" and "a/b" must compare equal wherever paths are compared.
    std::string normal;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            normal += (normal.empty() ? "" : "/") + part;
        start = end + 1;
    }
    if (normal.empty())
        throw Exception::SanityError("Refusing unsafe relative path '" + name + "'");
    return toNativePath(folder + "/" + normal);
}

void refuseLinks(const std::string& base, const std::string& path)
{
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == kSeparator)
        folder.pop_back();
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != kSeparator)
        return;
    for (std::size_t end = folder.size(); end != std::string::npos;) {
        end = path.find(kSeparator, end + 1);
        const std::string part = path.substr(0, end);
        // A trailing separator would make lstat() resolve a link; empty parts name nothing new.
        if (part.back() == kSeparator)
            continue;
        struct stat info;
        if (::lstat(part.c_str(), &info) != 0)
            return; // nothing below a missing part exists yet
        if (S_ISLNK(info.st_mode))
            throw Exception::SanityError("Refusing to follow the symbolic link '" + part + "'");
    }
}

} // namespace Veltor::Nds::Update::FileSystem
