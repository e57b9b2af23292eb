/*
 * Resolves both names the same way, then compares the results purely as text. An error while
 * resolving either one gives none.
 */
#include "PathBelow.h"

#include <boost/filesystem/operations.hpp>

namespace NChartfix::NFiles {

namespace fs = boost::filesystem;

namespace {

boost::optional<fs::path> Resolved(const std::string& aPath)
{
    std::string trimmed = aPath;
    // Stops at one character so that the root "/" survives; "/stick//" becomes "/stick".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.empty())
        return boost::none;
    boost::system::error_code error;
    const fs::path absolute = fs::absolute(trimmed, fs::current_path(error));
    if (error)
        return boost::none;
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        return boost::none;
    return resolved.lexically_normal();
}

} // namespace

boost::optional<fs::path> PathBelow(const std::string& aFolder, const std::string& aPath)
{
    const auto folder = Resolved(aFolder);
    const auto path = Resolved(aPath);
    if (!folder || !path)
        return boost::none;
    const fs::path relative = path->lexically_relative(*folder);
    // With folder /a/b, the path /a/b/c gives "c" and passes, while /a/c gives "../c" and /a/b
    // gives ".", both refused.
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return boost::none;
    return relative;
}

} // namespace NChartfix::NFiles
