#pragma once

#include <optional>
#include <string>

namespace ScoutlineImpl {

// Small file and path helpers for /proc and /sys; none throws, none follows a path outside what
// it is given.

// The whole content of a file (also of /proc files, which report no size); none when unreadable.
std::optional<std::string> readWholeFile(const std::string& path);

// A sysfs attribute (one page at most, read at once): the file's text without its trailing line
// feed; none when unreadable.
std::optional<std::string> readAttribute(const std::string& path);

// The path with every link resolved; none when it does not exist.
std::optional<std::string> canonicalPath(const std::string& path);

// Where the symbolic link at path points, as an absolute path with "." and ".." worked out
// ("/sys/dev/block/8:17" -> "../../devices/..." gives "/sys/devices/..."); none when path is no
// link.
std::optional<std::string> linkTarget(const std::string& path);

// "/a/b/c" → "/a/b"; "/a" → "/".
std::string parentPath(const std::string& path);

// "/a/b/c" → "c".
std::string baseName(const std::string& path);

} // namespace ScoutlineImpl
