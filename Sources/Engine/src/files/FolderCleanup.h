#pragma once

#include <string>
#include <vector>

namespace NChartfix::NFiles {

// Removes everything inside the folder and keeps the folder itself; symbolic links are removed,
// never followed, and a folder that is itself a link is refused. A missing folder is already
// empty. False (and the first failure) when something could not be removed or the path is empty.
bool EmptyFolder(const std::string& aFolder, std::string& aError);

// The folders below the root (not the root itself) that are empty when the walk reaches them, in
// walk order; symbolic links are not followed (a root that is a link throws std::runtime_error).
// Throws boost::filesystem::filesystem_error when the root or an entry cannot be read.
std::vector<std::string> EmptyFoldersBelow(const std::string& aRoot);

} // namespace NChartfix::NFiles
