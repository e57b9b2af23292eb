/*
 * Holds the table of file calls in use, at first the system's own; a scoped object installs
 * another and restores the previous one, so scopes must end in reverse order.
 */
#include "FileOps.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace NChartfix::NFiles {

namespace {

// POSIX open is variadic, so this wrapper supplies a fixed signature.
int SystemOpen(const char* aPath, int aFlags, mode_t aMode)
{
    return ::open(aPath, aFlags, aMode);
}

const TFileOps kSystemOps = {SystemOpen, ::write, ::read, ::fsync, ::close, ::rename, ::unlink};

const TFileOps* gCurrent = &kSystemOps;

} // namespace

const TFileOps& FileOps()
{
    return *gCurrent;
}

const TFileOps& SystemFileOps()
{
    return kSystemOps;
}

CScopedFileOps::CScopedFileOps(const TFileOps& aOps) : iPrevious(gCurrent)
{
    gCurrent = &aOps;
}

CScopedFileOps::~CScopedFileOps()
{
    gCurrent = iPrevious;
}

} // namespace NChartfix::NFiles
