/*
 * Turns names from outside into paths that stay under a folder. NormalName() judges and cleans a
 * name by its text alone, without touching the disk, and the other name checks and the joins build
 * on its answer. Text cannot show links, so FirstLinkBelow() is the separate step that asks the
 * file system.
 */
#include <Platform/SafeName.h>

#include <filesystem>
#include <system_error>

namespace Platform {
namespace {

namespace fs = std::filesystem;

// Normal form without a trailing separator (which would name a link's target, not the link).
fs::path Normal(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return fs::path(path).lexically_normal();
}

bool IsLink(const fs::path& path)
{
    // A component that is missing or cannot be examined counts as no link; the error code keeps
    // the call from throwing.
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

} // namespace

std::optional<std::string> NormalName(std::string_view name)
{
    // The length 3 is given because the set holds a NUL, which would otherwise end it.
    if (name.empty() || name.front() == '/' || name.find_first_of(std::string_view("\\:\0", 3)) != name.npos)
        return std::nullopt;
    std::string normal;
    // After a final slash start equals the size and gives one empty component, which is dropped:
    // a/ becomes a.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component == "..")
            return std::nullopt;
        if (!component.empty() && component != ".") {
            if (!normal.empty())
                normal += '/';
            normal += component;
        }
        start = end + 1;
    }
    return normal;
}

bool IsSafeName(std::string_view name)
{
    return NormalName(name).has_value();
}

bool IsComponent(std::string_view name)
{
    const auto normal = NormalName(name);
    // a/b is its own normal form, so the slash needs a check of its own.
    return normal && !normal->empty() && *normal == name && name.find('/') == name.npos;
}

std::optional<std::string> JoinSafe(const std::string& folder, std::string_view name)
{
    const auto normal = NormalName(name);
    if (!normal)
        return std::nullopt;
    return normal->empty() ? folder : folder + "/" + *normal;
}

std::optional<std::string> JoinBelow(const std::string& folder, std::string_view name)
{
    const auto normal = NormalName(name);
    if (!normal || normal->empty())
        return std::nullopt;
    return folder + "/" + *normal;
}

std::string FirstLinkBelow(const std::string& folder, const std::string& path)
{
    const fs::path normalPath = Normal(path);
    const fs::path normalFolder = Normal(folder);
    const fs::path relative = folder.empty() ? fs::path() : normalPath.lexically_relative(normalFolder);
    // With no folder, the folder itself or a path outside it there is no way down to walk, so just
    // the path itself is asked.
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return IsLink(normalPath) ? normalPath.string() : std::string();
    fs::path step = normalFolder;
    for (const fs::path& name : relative) {
        if (name.empty() || name == ".")
            continue;
        step /= name;
        if (IsLink(step))
            return step.string();
    }
    return std::string();
}

} // namespace Platform
