/*
 * Empties a folder without removing it, and lists the empty folders below a root. The first
 * reports failure through its result and a text, the second by throwing.
 */
#include "FolderCleanup.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace NChartfix::NFiles {

namespace fs = boost::filesystem;

bool EmptyFolder(const std::string& aFolder, std::string& aError)
{
    aError.clear();
    if (aFolder.empty()) {
        aError = "no folder given";
        return false;
    }
    boost::system::error_code error;
    // Looks at the path itself; a plain status would describe a link's target.
    const fs::file_status status = fs::symlink_status(aFolder, error);
    if (!fs::exists(status))
        return true;
    // Through a link the entries would be those of a folder anywhere.
    if (!fs::is_directory(status)) {
        aError = aFolder + (fs::is_symlink(status) ? ": a symbolic link, not emptied" : ": not a folder");
        return false;
    }
    fs::directory_iterator entry(aFolder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // A separate error code keeps one failed removal from ending the loop; the remaining
        // entries are still tried.
        boost::system::error_code removal;
        fs::remove_all(entry->path(), removal);
        if (removal && aError.empty())
            aError = entry->path().string() + ": " + removal.message();
    }
    if (error && aError.empty())
        aError = aFolder + ": " + error.message();
    return aError.empty();
}

std::vector<std::string> EmptyFoldersBelow(const std::string& aRoot)
{
    std::vector<std::string> folders;
    if (fs::is_symlink(fs::symlink_status(aRoot)))
        throw std::runtime_error(aRoot + ": a symbolic link, not walked");
    for (fs::recursive_directory_iterator entry(aRoot), end; entry != end; ++entry) {
        // Nothing is removed during the walk, so with "a/b" where b is empty, only b is listed,
        // not a.
        if (fs::is_directory(entry->symlink_status()) && fs::is_empty(entry->path()))
            folders.push_back(entry->path().string());
    }
    return folders;
}

} // namespace NChartfix::NFiles
