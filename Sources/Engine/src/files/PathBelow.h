#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include <string>

namespace NChartfix::NFiles {

// Where a path lies below a folder, both taken absolute (against the current folder) and with
// their existing parts resolved, links included: the relative path, or none when the path is not
// strictly below the folder (the folder itself, a sibling, a link leading out, an empty name).
// Never throws.
boost::optional<boost::filesystem::path> PathBelow(const std::string& aFolder, const std::string& aPath);

} // namespace NChartfix::NFiles
