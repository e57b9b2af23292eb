#pragma once

#include <cstdint>
#include <string>

namespace files {

// Folder walks on the stick.
class Folders
{
public:
    // The sum of the sizes of the plain files below the folder, in every subfolder; hidden entries
    // (names beginning with ".") and links are not counted. 0 for a folder that does not exist.
    static std::int64_t Size(const std::string& folder);

    // Removes the folder with everything in it (links are removed, never followed); a folder
    // that does not exist is no error. Throws std::runtime_error naming the path and the cause.
    static void Remove(const std::string& folder);

    // Removes the plain files directly in the folder whose names end in suffix, and syncs the
    // folder so that their removal is on the volume before anything else changes there; a folder
    // that does not exist is no error. Throws std::runtime_error naming the path and the cause.
    static void RemoveFilesEndingIn(const std::string& folder, const std::string& suffix);
};

} // namespace files
