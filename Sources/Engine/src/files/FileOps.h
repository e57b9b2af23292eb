#pragma once

#include <sys/types.h>

#include <cstddef>

namespace NChartfix::NFiles {

// The system calls through which files on a stick are read and published. Tests replace them (through
// CScopedFileOps) to make a stick that is full or pulled at a chosen call.
struct TFileOps
{
    int (*open)(const char* aPath, int aFlags, mode_t aMode);
    ssize_t (*write)(int aDescriptor, const void* aData, std::size_t aSize);
    ssize_t (*read)(int aDescriptor, void* aData, std::size_t aSize);
    int (*fsync)(int aDescriptor);
    int (*close)(int aDescriptor);
    int (*rename)(const char* aFrom, const char* aTo);
    int (*unlink)(const char* aPath);
};

// The operations in use; the system's own unless a test replaced them.
const TFileOps& FileOps();
// The system's own operations.
const TFileOps& SystemFileOps();

// Replaces the operations for its lifetime. Tests only; not for use while other threads write.
class CScopedFileOps
{
public:
    explicit CScopedFileOps(const TFileOps& aOps);
    CScopedFileOps(const CScopedFileOps&) = delete;
    CScopedFileOps& operator=(const CScopedFileOps&) = delete;
    ~CScopedFileOps();

private:
    const TFileOps* iPrevious;
};

} // namespace NChartfix::NFiles
