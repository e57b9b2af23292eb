/*
 * File system helpers that turn system and Platform failures into the library's Exception. Queries
 * answer false or 0 instead of throwing, and a folder that cannot be synced only causes a warning.
 * Paths are expected in platform form, with kSeparator between folders; toNativePath() produces
 * it, and joinSafe() returns it.
 */
#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <Platform/Error.h>
#include <Platform/FilePublisher.h>
#include <Platform/SafeName.h>
#include <Platform/Sync.h>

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
    // stat() follows links, so a link to a readable regular file passes, while folders and devices
    // do not.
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
    // An empty file gives 0 as well, so 0 does not prove that the file is absent.
    return static_cast<uint64_t>(info.st_size);
}

std::string parentDirectory(const std::string& path)
{
    const auto position = path.find_last_of(kSeparator);
    // With '/' as separator "a/b/c" gives "a/b"; a bare "c" comes back unchanged.
    return position == std::string::npos ? path : path.substr(0, position);
}

void createDirectories(const std::string& path)
{
    const auto last = path.find_last_of(kSeparator);
    // Parents are made first, since mkdir() creates just one level. With '/' as separator "/a/b"
    // recurses with "/a", whose only separator is at 0, which ends the recursion.
    if (last != std::string::npos && last > 0) {
        // Skips a run of separators, so "a//b" recurses with "a".
        const auto parentEnd = path.find_last_not_of(kSeparator, last);
        if (parentEnd != std::string::npos)
            createDirectories(path.substr(0, parentEnd + 1));
    }
    if (path.empty())
        return;
    // A drive such as "C:" cannot be created.
    if (path.size() == 2 && path[1] == ':')
        return;
    // EEXIST is the normal outcome for parents, as the recursion tries every level without looking
    // first.
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return;
    throw Exception("failed to create directory '" + path + "': " + systemError(errno));
}

void deleteFile(const std::string& path)
{
    // Deleting a file that is already gone is no error, so an interrupted deletion can be
    // repeated.
    if (!fileExists(path))
        return;
    if (std::remove(path.c_str()) != 0)
        throw Exception("failed to delete file '" + path + "': " + systemError(errno));
}

void moveFile(const std::string& from, const std::string& to)
{
    try {
        // A false result means that the move succeeded but the folders were not synced; a failed
        // move throws.
        if (!Platform::MoveFile(from, to))
            Log::warning() << "Failed to sync the folders of " << to;
    } catch (const Platform::Error& error) {
        throw Exception("failed to move file '" + from + "': " + systemError(error.Code()));
    }
}

void syncFolder(const std::string& path)
{
    int error = 0;
    // The file is in place either way; a file system that cannot sync folders keeps renames in
    // order by itself.
    if (!Platform::SyncFolder(path, &error))
        Log::warning() << "Failed to sync folder " << path << ": " << systemError(error);
}

std::string toNativePath(const std::string& path)
{
    std::string native = path;
    // Picks the in-place overload because native is not const; a const string here would make this
    // function call itself without end.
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
    // Translated so that callers need to handle only the library's own exception type.
    try {
        Platform::SyncFile(path);
    } catch (const Platform::Error& error) {
        throw Exception("failed to sync file '" + path + "': " + systemError(error.Code()));
    }
}

bool isSafeRelativeName(const std::string& name)
{
    return Platform::IsSafeName(name);
}

std::string joinSafe(const std::string& folder, const std::string& name)
{
    const auto joined = Platform::JoinBelow(folder, name);
    if (!joined)
        throw Exception::SanityError("Refusing unsafe relative path '" + name + "'");
    // Converted only after the name was accepted, so the check sees it as it was given.
    return toNativePath(*joined);
}

void refuseLinks(const std::string& base, const std::string& path)
{
    // An empty result means that no link was found.
    const std::string link = Platform::FirstLinkBelow(base, path);
    if (!link.empty())
        throw Exception::SanityError("Refusing to follow the symbolic link '" + link + "'");
}

} // namespace Veltor::Nds::Update::FileSystem
