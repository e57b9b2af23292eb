#pragma once

#include <string>

namespace NChartfix::NFiles {

// The first symbolic link on the way from a folder of the stick down to a path below it, the path
// itself included (the folder itself and anything above it are not looked at); for a path that is
// not written below the folder, the path itself when it is a link. Empty when there is none. A
// folder reached through such a link may lie anywhere, so nothing is created, emptied or removed
// there. Never throws.
std::string FirstLinkBelow(const std::string& aFolder, const std::string& aPath);

} // namespace NChartfix::NFiles
