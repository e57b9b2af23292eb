#pragma once

#include "files/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>

namespace ChartfixTest {

// Makes one of the stick's file operations fail with the given errno for its lifetime, as a full
// (ENOSPC) or pulled (EIO) stick does; the others work normally. With a path part, only files
// whose path holds it are affected (their opens, and the reads, writes, syncs and closes of what
// was opened).
class FaultyFileOps
{
public:
    enum EStep
    {
        EOpen, // for writing
        EWrite,
        EFsync,
        EClose,
        ERename,
        EOpenForReading,
        ERead,
    };

    FaultyFileOps(EStep aStep, int aError, const std::string& aPathPart = std::string()) : iScope(Ops())
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().step = aStep;
        State().error = aError;
        State().pathPart = aPathPart;
        State().opened.clear();
    }

    static const char* Name(EStep aStep)
    {
        static const char* const names[] = {"open",   "write",        "fsync", "close",
                                            "rename", "open to read", "read"};
        return names[aStep];
    }

private:
    struct TState
    {
        std::mutex mutex;
        EStep step = EOpen;
        int error = 0;
        std::string pathPart;
        // The descriptors of the files the path part chose.
        std::set<int> opened;
    };

    static TState& State()
    {
        static TState state;
        return state;
    }

    static bool Chosen(const char* aPath)
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        return State().pathPart.empty() || std::string(aPath).find(State().pathPart) != std::string::npos;
    }

    static bool Chosen(int aDescriptor)
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        return State().pathPart.empty() || State().opened.count(aDescriptor) != 0;
    }

    template <typename Target> static bool Fails(EStep aStep, Target aTarget)
    {
        if (State().step != aStep || !Chosen(aTarget))
            return false;
        errno = State().error;
        return true;
    }

    static int Open(const char* aPath, int aFlags, mode_t aMode)
    {
        // Folders are opened only to sync them; only files count as the step.
        if (!(aFlags & O_DIRECTORY) && Fails((aFlags & O_CREAT) ? EOpen : EOpenForReading, aPath))
            return -1;
        const int descriptor = NChartfix::NFiles::SystemFileOps().open(aPath, aFlags, aMode);
        if (descriptor >= 0 && Chosen(aPath)) {
            std::lock_guard<std::mutex> lock(State().mutex);
            State().opened.insert(descriptor);
        }
        return descriptor;
    }

    static int Close(int aDescriptor)
    {
        const bool fails = Fails(EClose, aDescriptor);
        NChartfix::NFiles::SystemFileOps().close(aDescriptor);
        std::lock_guard<std::mutex> lock(State().mutex);
        State().opened.erase(aDescriptor);
        return fails ? -1 : 0;
    }

    static const NChartfix::NFiles::TFileOps& Ops()
    {
        using NChartfix::NFiles::SystemFileOps;
        static const NChartfix::NFiles::TFileOps ops = {
            Open,
            [](int aDescriptor, const void* aData, std::size_t aSize) -> ssize_t {
                return Fails(EWrite, aDescriptor) ? -1 : SystemFileOps().write(aDescriptor, aData, aSize);
            },
            [](int aDescriptor, void* aData, std::size_t aSize) -> ssize_t {
                return Fails(ERead, aDescriptor) ? -1 : SystemFileOps().read(aDescriptor, aData, aSize);
            },
            [](int aDescriptor) {
                return Fails(EFsync, aDescriptor) ? -1 : SystemFileOps().fsync(aDescriptor);
            },
            Close,
            [](const char* aFrom, const char* aTo) {
                return Fails(ERename, aTo) ? -1 : SystemFileOps().rename(aFrom, aTo);
            },
            [](const char* aPath) { return SystemFileOps().unlink(aPath); },
            SystemFileOps().syncRange,
        };
        return ops;
    }

    NChartfix::NFiles::CScopedFileOps iScope;
};

} // namespace ChartfixTest
