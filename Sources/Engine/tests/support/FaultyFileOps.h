#pragma once

#include "files/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace ChartfixTest {

// Makes one of the stick's file operations fail with the given errno for its lifetime, as a full
// (ENOSPC) or pulled (EIO) stick does; the others work normally.
class FaultyFileOps
{
public:
    enum EStep
    {
        EOpen,
        EWrite,
        EFsync,
        EClose,
        ERename,
    };

    FaultyFileOps(EStep aStep, int aError) : iScope(Ops())
    {
        Step() = aStep;
        Error() = aError;
    }

    static const char* Name(EStep aStep)
    {
        static const char* const names[] = {"open", "write", "fsync", "close", "rename"};
        return names[aStep];
    }

private:
    static EStep& Step()
    {
        static EStep step = EOpen;
        return step;
    }
    static int& Error()
    {
        static int error = 0;
        return error;
    }
    static bool Fails(EStep aStep)
    {
        if (Step() != aStep)
            return false;
        errno = Error();
        return true;
    }

    static const NChartfix::NFiles::TFileOps& Ops()
    {
        using NChartfix::NFiles::SystemFileOps;
        static const NChartfix::NFiles::TFileOps ops = {
            // Folders are opened only to sync them; only files count as the step.
            [](const char* aPath, int aFlags, mode_t aMode) {
                return (aFlags & O_CREAT) && Fails(EOpen) ? -1 : SystemFileOps().open(aPath, aFlags, aMode);
            },
            [](int aDescriptor, const void* aData, std::size_t aSize) -> ssize_t {
                return Fails(EWrite) ? -1 : SystemFileOps().write(aDescriptor, aData, aSize);
            },
            [](int aDescriptor) { return Fails(EFsync) ? -1 : SystemFileOps().fsync(aDescriptor); },
            [](int aDescriptor) {
                SystemFileOps().close(aDescriptor);
                return Fails(EClose) ? -1 : 0;
            },
            [](const char* aFrom, const char* aTo) {
                return Fails(ERename) ? -1 : SystemFileOps().rename(aFrom, aTo);
            },
            [](const char* aPath) { return SystemFileOps().unlink(aPath); },
        };
        return ops;
    }

    NChartfix::NFiles::CScopedFileOps iScope;
};

} // namespace ChartfixTest
