/*
 * Walks down from a folder to a path, one name at a time, and returns the first step that is a
 * symbolic link, or an empty string.
 */
#include "Links.h"

#include <boost/filesystem/operations.hpp>

namespace NChartfix::NFiles {

namespace fs = boost::filesystem;

namespace {

// Normal form without a trailing separator (which would name the link's target, not the link).
fs::path Normal(std::string aPath)
{
    while (aPath.size() > 1 && aPath.back() == '/')
        aPath.pop_back();
    return fs::path(aPath).lexically_normal();
}

bool IsLink(const fs::path& aPath)
{
    boost::system::error_code error;
    return fs::is_symlink(fs::symlink_status(aPath, error));
}

} // namespace

std::string FirstLinkBelow(const std::string& aFolder, const std::string& aPath)
{
    const fs::path path = Normal(aPath);
    const fs::path folder = Normal(aFolder);
    // Compares text only, so no link is resolved: "/s" and "/s/a/b" give "a/b", and then "/s/a"
    // and "/s/a/b" are tested, but not "/s".
    const fs::path relative = aFolder.empty() ? fs::path() : path.lexically_relative(folder);
    // Outside the folder, or at it, only the path itself is tested.
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return IsLink(path) ? path.string() : std::string();
    fs::path step = folder;
    for (const fs::path& name : relative) {
        if (name.empty() || name == ".")
            continue;
        step /= name;
        if (IsLink(step))
            return step.string();
    }
    return std::string();
}

} // namespace NChartfix::NFiles
