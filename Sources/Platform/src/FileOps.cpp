/*
 * Keeps one pointer to the table of system calls in use, which ScopedFileOps swaps and restores.
 */
#include <Platform/FileOps.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

// open is variadic, so it needs this wrapper to fit the table's pointer type.
int SystemOpen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int SystemSyncRange(int descriptor, off_t offset, off_t bytes, unsigned flags)
{
    return ::sync_file_range(descriptor, offset, bytes, flags);
}

const FileOps kSystemOps = {SystemOpen, ::write,  ::read,   ::fsync,
                            ::close,    ::rename, ::unlink, SystemSyncRange};

const FileOps* gCurrent = &kSystemOps;

} // namespace

const FileOps& CurrentFileOps()
{
    return *gCurrent;
}

const FileOps& SystemFileOps()
{
    return kSystemOps;
}

// Only the address of ops is kept, so it must outlive this object; nested objects must end in
// reverse order.
ScopedFileOps::ScopedFileOps(const FileOps& ops) : iPrevious(gCurrent)
{
    gCurrent = &ops;
}

ScopedFileOps::~ScopedFileOps()
{
    gCurrent = iPrevious;
}

} // namespace Platform
