#pragma once

#include <string>

namespace Platform {

// Makes a folder's entries (names made, renamed or removed) durable: the folder is opened and
// flushed to the device. True when done, or when the file system cannot sync folders (EINVAL:
// it keeps renames in order by itself); otherwise false, and *error (when given) holds the errno.
// Never throws. An empty path is the current folder.
bool SyncFolder(const std::string& folder, int* error = nullptr);

// Flushes a file's content to the device, so that a rename after it cannot expose a short file.
// Throws Error (Step::Open or Step::Sync).
void SyncFile(const std::string& path);

// Writes out everything the system still holds for the volume the folder lies on (syncfs).
// Throws Error (Step::Open or Step::Sync).
void SyncVolume(const std::string& folder);

// The folder of a path: what comes before its last "/" ("/" for "/x", "." for a bare name).
std::string FolderOf(const std::string& path);

} // namespace Platform
