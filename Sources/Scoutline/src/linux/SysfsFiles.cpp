/*
 * Wraps the POSIX file calls so that failure comes back as an empty optional, and cuts and joins
 * paths as plain text. The two readers open, read and close within one call, so no descriptor
 * outlives them. canonicalPath asks the system to resolve the links of a path, while linkTarget
 * reads a single link and works out the dots itself, using parentPath for relative targets.
 */
#include "linux/SysfsFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ScoutlineImpl {

std::optional<std::string> readWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        // An interrupted read falls through to the next round; any other error drops what was read
        // so far, so half a file is not returned.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

std::optional<std::string> readAttribute(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Only one successful read is made, so text past 4096 bytes is cut off. An empty file gives an
    // empty string, not none.
    char buffer[4096];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    std::string value(buffer, static_cast<std::size_t>(got));
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

std::optional<std::string> canonicalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

namespace {

// "/a/./b/../c" -> "/a/c"; none when ".." would climb above "/".
std::optional<std::string> normalisedPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // Running up to and including size() lets the last part be handled: for "/a/b" begin goes 0,
    // 1, 3 and stops at 5.
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string part = path.substr(begin, end - begin);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string normalised;
    for (const std::string& part : parts)
        normalised += "/" + part;
    return normalised.empty() ? std::string("/") : normalised;
}

} // namespace

std::optional<std::string> linkTarget(const std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target without telling, so a full buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::nullopt;
    const std::string target(buffer, static_cast<std::size_t>(length));
    return normalisedPath(target.front() == '/' ? target : parentPath(path) + "/" + target);
}

std::string parentPath(const std::string& path)
{
    // The parent of "/" is "/" again, so a loop that climbs needs its own end.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace ScoutlineImpl
