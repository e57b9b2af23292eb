// Preloaded into a test process (LD_PRELOAD) to make a stick fail the way a damaged, full or
// write-protected one does: once armed, the chosen calls on paths below a chosen prefix fail with a
// chosen errno, and so do reads, writes and syncs on files opened there. Everything else passes
// through untouched. The test arms and disarms it through the two functions below, found with
// dlsym (see FaultInjection.h); paths are matched as given (absolute) or as their descriptor's
// folder names them.
#include "FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using TestSupport::FaultInjection;

// Size of the table of marks. A descriptor numbered 4096 or higher is never marked, so its reads,
// writes and syncs pass through.
constexpr int kMaxDescriptors = 4096;

// Guards gPrefix. The other state is atomic, so calls whose bit is not armed are let through
// without taking the lock.
std::mutex gMutex;
std::string gPrefix;
std::atomic<unsigned> gCalls{0};
std::atomic<int> gError{0};
// Descriptors opened below the prefix while armed.
std::atomic<bool> gTracked[kMaxDescriptors];

// RTLD_NEXT finds the definition that follows this library in the search order. A plain call by
// name would come back to the wrapper and recurse. The wrappers keep the result in a function
// static, so the lookup happens once for each.
template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Asks the kernel for the path behind a descriptor through its link in /proc. The result is empty
// when the link cannot be read, for example for a descriptor that is not open.
std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    static auto realReadlink = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    const ssize_t size = realReadlink(link, target, sizeof target - 1);
    // readlink does not terminate its result, so the string is built from the returned size.
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

// Gives the path that is compared with the prefix. With dirfd open on "/mnt/s", the path "a/b"
// becomes "/mnt/s/a/b". Relative to the working folder it stays "a/b", which does not match an
// absolute prefix. Null becomes an empty path, which below() rejects.
std::string pathAt(int dirfd, const char* path)
{
    if (!path)
        return std::string();
    if (path[0] == '/' || dirfd == AT_FDCWD)
        return path;
    return pathOf(dirfd) + "/" + path;
}

// Compares the leading characters, so the prefix path itself matches too and a test can pass the
// path of a single file. An empty prefix, the state before arming and after disarming, matches
// nothing.
bool below(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return !gPrefix.empty() && path.compare(0, gPrefix.size(), gPrefix) == 0;
}

// True, with errno set, when this call on this path is to fail.
bool fails(unsigned call, const std::string& path)
{
    if ((gCalls.load() & call) == 0 || !below(path))
        return false;
    errno = gError.load();
    return true;
}

// The counterpart of fails() for calls that have just a descriptor. It relies on the mark that
// track() left at the open, so no path has to be looked up for a read or write.
bool failsOn(unsigned call, int fd)
{
    if ((gCalls.load() & call) == 0 || fd < 0 || fd >= kMaxDescriptors || !gTracked[fd].load())
        return false;
    errno = gError.load();
    return true;
}

void track(int fd, const std::string& path)
{
    // The mark is stored when it is false as well, so a reused descriptor number does not keep the
    // answer of an earlier file. A file opened before arming stays unmarked, and its reads and
    // writes go on working.
    if (fd >= 0 && fd < kMaxDescriptors)
        gTracked[fd] = gCalls.load() != 0 && below(path);
}

// O_RDONLY is 0 on Linux and cannot be tested as a bit, so reading is what remains when none of
// these flags is set. O_RDONLY with O_CREAT counts as writing, since it may add a file.
bool writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// The mode is an optional argument that callers add when a file may be created. For O_RDONLY alone
// nothing is taken from the list and the mode is 0. It is read as int because that is how a
// variadic call passes it.
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The common path of the open family and creat. The check comes before the real open, so a call
// that is made to fail neither creates nor truncates the file. A real failure returns -1, which
// track() ignores.
template <typename Open> int openChecked(const std::string& path, int flags, Open open)
{
    if (fails(writes(flags) ? FaultInjection::EOpenForWriting : FaultInjection::EOpenForReading, path))
        return -1;
    const int fd = open();
    track(fd, path);
    return fd;
}

} // namespace

extern "C" {

void geodrift_fault_arm(const char* prefix, unsigned calls, int error)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gPrefix = prefix ? prefix : "";
    gError = error;
    // Set last because fails() and failsOn() test these bits first. When the shim was idle, a
    // thread that sees the new bits also finds the new errno and prefix.
    gCalls = calls;
}

void geodrift_fault_disarm()
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Cleared first, which switches the failures off before the prefix and the marks go. The marks
    // must go too, or a descriptor still open from this round would fail under the next arming,
    // whatever its prefix.
    gCalls = 0;
    gPrefix.clear();
    for (auto& tracked : gTracked)
        tracked = false;
}

// Exported under the C library's own name, so that the dynamic linker binds the program's calls
// here first. Handing on a mode of 0 does no harm, as the real function ignores it when the flags
// do not ask for one.
int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static auto next = real<int (*)(const char*, int, ...)>("open");
    return openChecked(pathAt(AT_FDCWD, path), flags, [&] { return next(path, flags, mode); });
}

// Code built for large files calls this symbol in place of open, so it needs its own wrapper.
int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    return openChecked(pathAt(AT_FDCWD, path), flags, [&] { return next(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    // The joined path serves the check alone. The real call gets the caller's dirfd and path
    // unchanged, so it resolves them as it would without the shim.
    return openChecked(pathAt(dirfd, path), flags, [&] { return next(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    return openChecked(pathAt(dirfd, path), flags, [&] { return next(dirfd, path, flags, mode); });
}

// creat has no flags, so the ones it stands for are passed to have it count as an open for
// writing.
int creat(const char* path, mode_t mode)
{
    static auto next = real<int (*)(const char*, mode_t)>("creat");
    return openChecked(pathAt(AT_FDCWD, path), O_CREAT | O_WRONLY | O_TRUNC,
                       [&] { return next(path, mode); });
}

FILE* fopen(const char* path, const char* mode)
{
    // "w", "a" and "+" are the mode letters that allow writing: "rb" is a read, while "r+" and
    // "ab" are writes.
    const bool writing = mode && std::strpbrk(mode, "wa+");
    if (fails(writing ? FaultInjection::EOpenForWriting : FaultInjection::EOpenForReading,
              pathAt(AT_FDCWD, path)))
        return nullptr;
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen");
    FILE* file = next(path, mode);
    // The stream's own reads and writes stay inside the C library. The mark is for code that takes
    // the descriptor from the stream and calls read, write or fsync on it.
    if (file)
        track(::fileno(file), pathAt(AT_FDCWD, path));
    return file;
}

FILE* fopen64(const char* path, const char* mode)
{
    const bool writing = mode && std::strpbrk(mode, "wa+");
    if (fails(writing ? FaultInjection::EOpenForWriting : FaultInjection::EOpenForReading,
              pathAt(AT_FDCWD, path)))
        return nullptr;
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* file = next(path, mode);
    if (file)
        track(::fileno(file), pathAt(AT_FDCWD, path));
    return file;
}

ssize_t read(int fd, void* data, size_t size)
{
    // Failing before the real call leaves the buffer and the file position untouched. The same
    // check comes first in the write and sync wrappers, so a failed write stores nothing, not even
    // a part.
    if (failsOn(FaultInjection::ERead, fd))
        return -1;
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    return next(fd, data, size);
}

ssize_t write(int fd, const void* data, size_t size)
{
    if (failsOn(FaultInjection::EWrite, fd))
        return -1;
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* vector, int count)
{
    // Shares EWrite with write, so a test need not know which of the two the code under test uses.
    if (failsOn(FaultInjection::EWrite, fd))
        return -1;
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return next(fd, vector, count);
}

int fsync(int fd)
{
    if (failsOn(FaultInjection::ESync, fd))
        return -1;
    static auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

int fdatasync(int fd)
{
    // Shares ESync with fsync for the same reason.
    if (failsOn(FaultInjection::ESync, fd))
        return -1;
    static auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

int close(int fd)
{
    // The mark goes before the real close. Once the number is free, another thread may get it from
    // open and mark it, and clearing afterwards would wipe that new mark.
    if (fd >= 0 && fd < kMaxDescriptors)
        gTracked[fd] = false;
    static auto next = real<int (*)(int)>("close");
    return next(fd);
}

int mkdir(const char* path, mode_t mode)
{
    // Checked before the real call, so a folder that already exists gives the armed errno and not
    // EEXIST.
    if (fails(FaultInjection::EMakeFolder, pathAt(AT_FDCWD, path)))
        return -1;
    static auto next = real<int (*)(const char*, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    if (fails(FaultInjection::EMakeFolder, pathAt(dirfd, path)))
        return -1;
    static auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
    return next(dirfd, path, mode);
}

int rename(const char* from, const char* to)
{
    // One end below the prefix is enough, so moving a file onto the stick from elsewhere fails
    // just as a rename within it does.
    if (fails(FaultInjection::ERename, pathAt(AT_FDCWD, from)) ||
        fails(FaultInjection::ERename, pathAt(AT_FDCWD, to)))
        return -1;
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    if (fails(FaultInjection::ERename, pathAt(fromDir, from)) ||
        fails(FaultInjection::ERename, pathAt(toDir, to)))
        return -1;
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (fails(FaultInjection::ERename, pathAt(fromDir, from)) ||
        fails(FaultInjection::ERename, pathAt(toDir, to)))
        return -1;
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    if (fails(FaultInjection::ERemove, pathAt(AT_FDCWD, path)))
        return -1;
    static auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    // One bit covers files and folders, whether unlinkat is called with AT_REMOVEDIR or without.
    if (fails(FaultInjection::ERemove, pathAt(dirfd, path)))
        return -1;
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    return next(dirfd, path, flags);
}

int remove(const char* path)
{
    // Needs its own check, since the C library's remove does its work inside the library and does
    // not come back through the unlink and rmdir wrappers.
    if (fails(FaultInjection::ERemove, pathAt(AT_FDCWD, path)))
        return -1;
    static auto next = real<int (*)(const char*)>("remove");
    return next(path);
}

int rmdir(const char* path)
{
    if (fails(FaultInjection::ERemove, pathAt(AT_FDCWD, path)))
        return -1;
    static auto next = real<int (*)(const char*)>("rmdir");
    return next(path);
}

} // extern "C"
