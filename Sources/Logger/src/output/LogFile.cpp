/*
 * Appends lines to one file through a descriptor and begins a fresh file once the size passes the
 * limit. A negative iDescriptor means that no file is open; write then tries the path again, so a
 * failed opening is not final. iSize starts from the size found on opening and grows with each
 * line, which spares a size query per write.
 */
#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace LoggerDetail {
namespace {

int openDescriptor(const QString& path, bool truncate)
{
#if defined(_WIN32)
    const int flags = _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT | (truncate ? _O_TRUNC : 0);
    return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), flags, _S_IREAD | _S_IWRITE);
#else
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    return ::open(QFile::encodeName(path).constData(), flags, 0644);
#endif
}

// Answers 0 when the size cannot be read, so counting then starts as if the file were empty.
std::int64_t sizeOf(int descriptor)
{
#if defined(_WIN32)
    struct _stat64 status;
    return ::_fstat64(descriptor, &status) == 0 ? status.st_size : 0;
#else
    struct stat status;
    return ::fstat(descriptor, &status) == 0 ? status.st_size : 0;
#endif
}

// Writes everything, resuming after interruptions and short writes.
bool writeAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
#if defined(_WIN32)
        const int written = ::_write(descriptor, data, static_cast<unsigned>(size));
#else
        const ssize_t written = ::write(descriptor, data, size);
#endif
        if (written < 0 && errno == EINTR)
            continue;
        // Taking 0 as a failure keeps the loop from spinning without progress.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

LogFile::LogFile(std::int64_t limit) : iLimit(limit) {}

LogFile::~LogFile()
{
    close();
}

void LogFile::setPath(const QString& path, bool truncate)
{
    close();
    iPath = path;
    if (!iPath.isEmpty())
        open(truncate);
}

bool LogFile::open(bool truncate)
{
    // Done on every opening, retries included. A failure here shows up as a negative descriptor
    // from the call below.
    QDir().mkpath(QFileInfo(iPath).absolutePath());
    iDescriptor = openDescriptor(iPath, truncate);
    iSize = iDescriptor >= 0 ? sizeOf(iDescriptor) : 0;
    return iDescriptor >= 0;
}

void LogFile::close()
{
    if (iDescriptor < 0)
        return;
#if defined(_WIN32)
    ::_close(iDescriptor);
#else
    ::close(iDescriptor);
#endif
    iDescriptor = -1;
}

bool LogFile::write(const QByteArray& line)
{
    if (iPath.isEmpty() || (iDescriptor < 0 && !open(false)))
        return false;
    const bool written = writeAll(iDescriptor, line.constData(), static_cast<std::size_t>(line.size()));
    iSize += line.size();
    // Checked after the write, so a line is not split between two files, and the file can end up
    // past the limit by part of its last line.
    if (iSize > iLimit)
        rotate();
    return written;
}

void LogFile::rotate()
{
    // The order matters: Windows does not normally rename a file that is still open, and
    // QFile::rename does not replace an existing target.
    close();
    const QString previous = iPath + QStringLiteral(".1");
    QFile::remove(previous);
    QFile::rename(iPath, previous);
    open(true);
}

} // namespace LoggerDetail
