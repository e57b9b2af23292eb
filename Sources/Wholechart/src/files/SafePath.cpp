/*
 * Turns a relative name from outside into a clean path below a folder, or throws when it could
 * lead elsewhere. Normalise holds all the refusal rules; the other methods call it, directly or
 * through one another, so a change there reaches them all.
 */
#include "files/SafePath.h"

#include <cctype>
#include <stdexcept>

namespace files {
namespace {

bool IsDriveName(const std::string& name)
{
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

} // namespace

std::string SafePath::Normalise(const std::string& name)
{
    std::string slashed = name;
    for (char& c : slashed) {
        if (c == '\\')
            c = '/';
    }
    if (slashed.empty() || slashed.front() == '/' || IsDriveName(slashed) ||
        slashed.find('\0') != std::string::npos)
        throw std::runtime_error("unsafe name: " + name);

    std::string result;
    std::size_t start = 0;
    // Running while start equals the size gives a trailing slash one last, empty component, which
    // is dropped: "a//b/" splits into "a", "", "b", "" and so becomes "a/b".
    while (start <= slashed.size()) {
        std::size_t end = slashed.find('/', start);
        if (end == std::string::npos)
            end = slashed.size();
        const std::string component = slashed.substr(start, end - start);
        if (component == "..")
            throw std::runtime_error("unsafe name: " + name);
        if (!component.empty() && component != ".") {
            if (!result.empty())
                result += '/';
            result += component;
        }
        start = end + 1;
    }
    return result;
}

bool SafePath::IsSafe(const std::string& name)
{
    try {
        Normalise(name);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool SafePath::IsComponent(const std::string& name)
{
    // "." passes IsSafe, since it normalises to the empty name, and so needs its own test.
    return IsSafe(name) && name.find_first_of("/\\") == std::string::npos && name != ".";
}

std::string SafePath::Join(const std::string& folder, const std::string& name)
{
    const std::string relative = Normalise(name);
    return relative.empty() ? folder : folder + "/" + relative;
}

} // namespace files
