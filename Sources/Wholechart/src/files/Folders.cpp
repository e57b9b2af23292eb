/*
 * Measures folders and removes them or some of their files. Size is a best effort: it skips or
 * stops at what it cannot read and returns the sum so far. The removals instead throw
 * std::runtime_error on failure, though a folder that is already gone is no failure for them.
 */
#include "files/Folders.h"

#include <Platform/Sync.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The length test must come first: for a shorter text the subtraction would wrap around.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

} // namespace

std::int64_t Folders::Size(const std::string& folder)
{
    std::error_code error;
    std::int64_t total = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // The status of the entry itself, not of a link's target, so symbolic links add nothing to
        // the sum.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (IsHidden(it->path())) {
            // Without this the walk would still go into the hidden folder and count the visible
            // files there.
            if (fs::is_directory(status))
                it.disable_recursion_pending();
            continue;
        }
        if (fs::is_regular_file(status)) {
            const auto size = it->file_size(error);
            if (!error)
                total += static_cast<std::int64_t>(size);
            // A file whose size cannot be read counts as nothing; with the error left set, the
            // loop would end here.
            error.clear();
        }
    }
    return total;
}

void Folders::Remove(const std::string& folder)
{
    if (folder.empty())
        throw std::runtime_error("path is empty");
    std::error_code error;
    fs::remove_all(folder, error);
    if (error)
        throw std::runtime_error("failed to remove " + folder + ": " + error.message());
}

void Folders::RemoveFilesEndingIn(const std::string& folder, const std::string& suffix)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error == std::errc::no_such_file_or_directory)
        return;
    bool removed = false;
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error || !fs::is_regular_file(status) || !EndsWith(it->path().filename().string(), suffix))
            continue;
        // False without an error means the file was gone already, which does not end the loop.
        if (!fs::remove(it->path(), error) && error)
            break;
        removed = true;
    }
    if (error)
        throw std::runtime_error("failed to remove the *" + suffix + " files of " + folder + ": " +
                                 error.message());
    // Synced only when the loop got past a removal; an untouched folder is spared the cost.
    if (removed)
        Platform::SyncFolder(folder);
}

} // namespace files
