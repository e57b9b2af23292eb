#pragma once

#include <cstdint>
#include <string>

// Small file-system helpers on paths in platform form. Only createDirectories, deleteFile and
// moveFile throw (the base Exception with the system's error text).
namespace Veltor::Nds::Update::FileSystem {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// True for a regular file that can be opened for reading.
bool fileExists(const std::string& path);
// Size of a readable regular file; 0 when it cannot be opened.
uint64_t fileSize(const std::string& path);
// The path up to its last separator; the whole path when it has none.
std::string parentDirectory(const std::string& path);
void createDirectories(const std::string& path);
// Does nothing for a file that cannot be opened for reading.
void deleteFile(const std::string& path);
// Replaces "to" atomically by renaming "from" over it, then syncs the folders involved.
void moveFile(const std::string& from, const std::string& to);
// Flushes a folder's entries to the device, so that a rename in it survives a power cut. A
// failure is logged: the rename itself has happened.
void syncFolder(const std::string& path);
std::string toNativePath(const std::string& path);
void toNativePath(std::string& path);

// Flushes a file's content to the device, so a rename after it cannot expose a short file.
void syncFile(const std::string& path);

// True when a name from outside (a summary, the root database) stays below the folder it is
// joined to, by the rules of Platform/SafeName.h.
bool isSafeRelativeName(const std::string& name);
// folder + "/" + name in platform form (Platform::JoinBelow); throws Exception::SanityError for an
// unsafe name or one that names the folder itself.
std::string joinSafe(const std::string& folder, const std::string& name);

// Throws Exception::SanityError when a part of the path below the base folder exists as a
// symbolic link. Called before a file below the map root or the fetch folder is written,
// replaced or deleted: a link on a stick could point anywhere on the computer.
void refuseLinks(const std::string& base, const std::string& path);

} // namespace Veltor::Nds::Update::FileSystem
