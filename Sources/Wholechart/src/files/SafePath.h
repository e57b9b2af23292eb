#pragma once

#include <string>

namespace files {

// The one door for names that come from outside (tar entries, the service's package and
// database names): a relative name is joined onto a folder only when the result stays below it.
//
// "\" counts as "/" (the archives and names are also written on Windows). Refused: an empty name,
// an absolute or root name ("/x", "\x"), a drive name ("C:x", "C:/x"), any ".." component and a
// NUL byte. "." and empty components are dropped, so "./a//b/" joins as "a/b" and "./" as the
// folder itself.
class SafePath
{
public:
    // The normalised relative name ("a/b"; empty for the folder itself); throws
    // std::runtime_error("unsafe name: <name>") for a refused name.
    static std::string Normalise(const std::string& name);
    static bool IsSafe(const std::string& name);
    // Whether the name is exactly one safe component: no separator, not empty, not "." or "..".
    static bool IsComponent(const std::string& name);
    // folder + "/" + Normalise(name) (just folder when the name is the folder itself).
    static std::string Join(const std::string& folder, const std::string& name);
};

} // namespace files
