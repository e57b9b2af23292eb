/*
 * Reports the space left on a volume, climbing from a path not yet created to a parent that
 * exists.
 */
#include "FreeSpace.h"

#include <boost/filesystem/operations.hpp>

namespace NChartfix::NFiles {

uint64_t AvailableSpace(const std::string& aPath)
{
    boost::system::error_code error;
    boost::filesystem::path path = aPath.empty() ? boost::filesystem::current_path(error) : aPath;
    // A relative "x/y" can climb to an empty path, hence "." below.
    while (!path.empty() && !boost::filesystem::exists(path, error))
        path = path.parent_path();
    if (path.empty())
        path = ".";
    const auto info = boost::filesystem::space(path, error);
    return error ? 0 : static_cast<uint64_t>(info.available);
}

} // namespace NChartfix::NFiles
