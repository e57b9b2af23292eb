// Preloaded into a process (LD_PRELOAD) to stop it the way a pulled plug or a crash would: the
// process is killed with SIGKILL just before its K-th call that changes a file. Counted are opens
// for writing, writes, syncs, renames, removals, new folders and truncations, on regular files
// (syncs on any file: a folder is synced to make a rename durable).
//
//   GEODRIFT_CRASH_KILL_AT=K      kill before the K-th counted call (1 is the first)
//   GEODRIFT_CRASH_COUNT_FILE=F   keep the number of counted calls so far in F
//   GEODRIFT_CRASH_TRACE_FILE=F   append one line per counted call: "<n> <call> <path> [<path>]"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Shared by all threads, so that each counted call gets its own number; the first one gets 1.
std::atomic<long> gCount{0};
// Set while count() does its own work, so that wrapped calls made from there are not counted
// again. Being per thread, it does not hide calls that other threads make meanwhile.
thread_local bool gInside = false;

// RTLD_NEXT looks for the name in the libraries after this one, which skips the wrapper of the
// same name below. F must be the exact pointer type of that function. Callers keep the result in a
// static, so each looks it up once.
template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Read on first use and then fixed. Unset or non-numeric text gives 0, and count() kills only for
// values above 0.
long killAt()
{
    static const long value = [] {
        const char* text = std::getenv("GEODRIFT_CRASH_KILL_AT");
        return text ? std::atol(text) : 0L;
    }();
    return value;
}

// Writes through the real write(), which is not counted.
void writeTo(const char* variable, const std::string& text, bool append)
{
    // Without the variable this report is switched off.
    const char* path = std::getenv(variable);
    if (!path)
        return;
    // A plain open() or write() here would land in the wrappers of this library.
    static auto realOpen = real<int (*)(const char*, int, ...)>("open");
    static auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    const int fd = realOpen(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0)
        return;
    // Goes straight to the kernel with no buffer in the process, so the reports of earlier calls
    // are still there after the SIGKILL.
    realWrite(fd, text.data(), text.size());
    ::close(fd);
}

// Asks the kernel through /proc which path the descriptor stands for, since calls such as write()
// do not carry one. readlink() adds no terminating zero, hence the explicit size.
std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string("?");
}

// Makes a path of an *at() call usable without its dirfd: "b" below a descriptor of /a becomes
// "/a/b". Absolute paths and those relative to the working directory stay as they are.
std::string pathAt(int dirfd, const char* path)
{
    if (!path || path[0] == '/' || dirfd == AT_FDCWD)
        return path ? path : "?";
    return pathOf(dirfd) + "/" + path;
}

// Counts one file-changing call; kills the process when it is the chosen one.
void count(const char* call, const std::string& path, const std::string& other = std::string())
{
    if (gInside)
        return;
    gInside = true;
    // The reports below may change errno, which the program must not notice.
    const int saved = errno;
    const long n = ++gCount;
    // Comes before the reports and before the real call. With K = 3, calls 1 and 2 take place and
    // are reported; the third is neither carried out nor reported, so the count file ends at 2.
    // The comparison is >= because another thread may take a higher number before the process is
    // gone.
    if (killAt() > 0 && n >= killAt())
        ::kill(::getpid(), SIGKILL);
    // Rewritten each time, so it holds just the latest number, while the trace below grows by a
    // line.
    writeTo("GEODRIFT_CRASH_COUNT_FILE", std::to_string(n) + "\n", false);
    writeTo("GEODRIFT_CRASH_TRACE_FILE",
            std::to_string(n) + " " + call + " " + path + (other.empty() ? "" : " " + other) + "\n", true);
    errno = saved;
    gInside = false;
}

// Leaves out pipes, sockets and terminals, so plain console output does not shift the numbering. A
// bad descriptor answers false as well.
bool isRegularFd(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A path that will be written: an existing regular file or one that does not exist yet.
bool isFileToWrite(const std::string& path)
{
    struct stat info;
    // A failing stat() is taken as a file still to be created. Folders and devices such as
    // /dev/null are left out.
    return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// O_RDONLY is 0 and cannot be tested as a bit, so the flags that can change a file are tested
// instead. O_RDONLY with O_CREAT counts, O_RDONLY with O_CLOEXEC does not.
bool writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

void countWrite(const char* call, int fd)
{
    // Testing gInside first spares the fstat() and the /proc lookup for calls that count() would
    // drop anyway.
    if (!gInside && isRegularFd(fd))
        count(call, pathOf(fd));
}

void countOpen(const char* call, int dirfd, const char* path, int flags)
{
    // The file type is checked on the path, since there is no descriptor before the real open.
    if (!gInside && writes(flags)) {
        const std::string full = pathAt(dirfd, path);
        if (isFileToWrite(full))
            count(call, full);
    }
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

// This and the following functions have C linkage and the names of the libc ones, so the preloaded
// library is found first. Counting comes before the real call, so a kill leaves the file as it
// was; the arguments and the result pass through unchanged.
int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    countOpen("open", AT_FDCWD, path, flags);
    static auto next = real<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

// The names with 64 are separate symbols in libc. A program built for large files calls these, and
// without them its changes would go uncounted.
int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    countOpen("open", AT_FDCWD, path, flags);
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    countOpen("open", dirfd, path, flags);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    return next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    countOpen("open", dirfd, path, flags);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    return next(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    // creat() is defined as open() with these flags, so it is traced as one.
    countOpen("open", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC);
    static auto next = real<int (*)(const char*, mode_t)>("creat");
    return next(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    // Writing needs w, a or + in the mode: "wb" and "r+" count, "rb" does not. O_WRONLY is passed
    // only to satisfy writes().
    if (mode && std::strpbrk(mode, "wa+"))
        countOpen("fopen", AT_FDCWD, path, O_WRONLY);
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen");
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    if (mode && std::strpbrk(mode, "wa+"))
        countOpen("fopen", AT_FDCWD, path, O_WRONLY);
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
    return next(path, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    countWrite("write", fd);
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, data, size);
}

// Counts once, however many buffers the vector has.
ssize_t writev(int fd, const struct iovec* vector, int count)
{
    countWrite("write", fd);
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return next(fd, vector, count);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    countWrite("pwrite", fd);
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return next(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    countWrite("pwrite", fd);
    static auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return next(fd, data, size, offset);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* file)
{
    // Counted per fwrite() call, even when the data only reaches the stdio buffer, because glibc
    // flushes that buffer by an internal write that does not pass the wrapper above. A stream
    // without a descriptor gives -1 and is not counted.
    countWrite("fwrite", ::fileno(file));
    static auto next = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return next(data, size, count, file);
}

int fsync(int fd)
{
    // Goes to count() directly, without the regular file test, so that syncing a folder counts.
    count("fsync", pathOf(fd));
    static auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

int fdatasync(int fd)
{
    count("fdatasync", pathOf(fd));
    static auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

int rename(const char* from, const char* to)
{
    // Counted before the outcome is known, so a rename that fails takes a number too.
    count("rename", from, to);
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    count("rename", pathAt(fromDir, from), pathAt(toDir, to));
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    count("rename", pathAt(fromDir, from), pathAt(toDir, to));
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    count("unlink", path);
    static auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    // Traced as unlink even when AT_REMOVEDIR makes it remove a folder.
    count("unlink", pathAt(dirfd, path));
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    return next(dirfd, path, flags);
}

int remove(const char* path)
{
    // Counted here because the removal inside libc does not come back through the unlink() or
    // rmdir() wrappers.
    count("unlink", path);
    static auto next = real<int (*)(const char*)>("remove");
    return next(path);
}

int rmdir(const char* path)
{
    count("rmdir", path);
    static auto next = real<int (*)(const char*)>("rmdir");
    return next(path);
}

int mkdir(const char* path, mode_t mode)
{
    struct stat info;
    // Code that creates a folder chain often calls mkdir() on folders that exist. Those calls
    // change nothing and take no number.
    if (::stat(path, &info) != 0)
        count("mkdir", path);
    static auto next = real<int (*)(const char*, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    struct stat info;
    // Looks the path up relative to dirfd, just as the real call will.
    if (::fstatat(dirfd, path, &info, 0) != 0)
        count("mkdir", pathAt(dirfd, path));
    static auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
    return next(dirfd, path, mode);
}

int ftruncate(int fd, off_t length)
{
    countWrite("ftruncate", fd);
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    countWrite("ftruncate", fd);
    static auto next = real<int (*)(int, off64_t)>("ftruncate64");
    return next(fd, length);
}

int truncate(const char* path, off_t length)
{
    count("truncate", path);
    static auto next = real<int (*)(const char*, off_t)>("truncate");
    return next(path, length);
}

int truncate64(const char* path, off64_t length)
{
    count("truncate", path);
    static auto next = real<int (*)(const char*, off64_t)>("truncate64");
    return next(path, length);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    // Only the receiving descriptor is changed, so it alone decides whether the call counts.
    countWrite("sendfile", out);
    static auto next = real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return next(out, in, offset, size);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t size)
{
    countWrite("sendfile", out);
    static auto next = real<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return next(out, in, offset, size);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t size, unsigned flags)
{
    // As with sendfile(), the source is merely read and does not matter here.
    countWrite("copy_file_range", out);
    static auto next = real<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned)>("copy_file_range");
    return next(in, inOffset, out, outOffset, size, flags);
}

} // extern "C"
