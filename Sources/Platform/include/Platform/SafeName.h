#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one door for names that come from outside (a stick's files, a summary's update files, a tar
// archive's entries, the services' package and database names): a relative name is joined onto a
// folder only when the result stays below that folder.
//
// The rules, the same for every library:
// - Refused: an empty name; an absolute name ("/etc/passwd"); a name with a backslash anywhere
//   ("a\b", "..\x", "\\server\share": a separator on Windows, so it could hide a ".."; no name of
//   ours has one); a name with a colon anywhere ("C:x", "c:/x", "a:stream": drive names and
//   alternate streams); a NUL byte; any ".." component ("..", "../x", "a/../../x", "a/..").
// - "." and empty components are dropped: "./a//b/" is "a/b". A name made of nothing else ("." or
//   "./") names the folder itself: JoinSafe gives the folder, JoinBelow refuses it.
// - Joining looks at the name only. A symbolic link on the way (one that a stick brought, say) can
//   still lead out: FirstLinkBelow finds it, and whoever writes, replaces or removes something
//   below a folder of a stick asks it first.
namespace Platform {

// The name in normal form ("a/b", "" for the folder itself), or nothing when it is refused.
std::optional<std::string> NormalName(std::string_view name);

// Whether the name is accepted (the folder itself included).
bool IsSafeName(std::string_view name);

// Whether the name is exactly one accepted component below the folder: no "/", not "." or empty.
bool IsComponent(std::string_view name);

// folder + "/" + the normal name, the folder itself for "." or "./"; nothing when refused.
std::optional<std::string> JoinSafe(const std::string& folder, std::string_view name);

// As JoinSafe, but a name must name something below the folder: the folder itself is refused too.
std::optional<std::string> JoinBelow(const std::string& folder, std::string_view name);

// The first symbolic link on the way from a folder down to a path below it, the path itself
// included (the folder itself and what lies above it are not looked at); for a path that does not
// lie below the folder, the path itself when it is a link. Empty when there is none. Both are
// compared as written (made normal, links not resolved). Never throws.
std::string FirstLinkBelow(const std::string& folder, const std::string& path);

} // namespace Platform
