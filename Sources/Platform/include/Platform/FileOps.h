#pragma once

#include <sys/types.h>

#include <cstddef>

namespace Platform {

// The system calls through which files are read and published (FilePublisher, SyncFolder, WriteBack,
// and the libraries' readers of stick files). Tests replace them through ScopedFileOps to make a volume
// that is full or pulled at a chosen call, without a second process.
struct FileOps
{
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int descriptor, const void* data, std::size_t size);
    ssize_t (*read)(int descriptor, void* data, std::size_t size);
    int (*fsync)(int descriptor);
    int (*close)(int descriptor);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    // Linux's sync_file_range (WriteBack's flags are its own).
    int (*syncRange)(int descriptor, off_t offset, off_t bytes, unsigned flags);
};

// The operations in use: the system's own unless a test replaced them.
const FileOps& CurrentFileOps();
// The system's own operations.
const FileOps& SystemFileOps();

// Replaces the operations for its lifetime. Tests only; not while other threads use them. Each
// library that links Platform has its own copy: a test replaces the operations of the library
// it links statically.
class ScopedFileOps
{
public:
    explicit ScopedFileOps(const FileOps& ops);
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;
    ~ScopedFileOps();

private:
    const FileOps* iPrevious;
};

} // namespace Platform
