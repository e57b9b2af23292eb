/*
 * Writes one file at a time: Write() gathers small pieces in the buffer, and WriteOut() repeats
 * ::write until all bytes are out. Close() has to follow the last Write(), since buffered bytes
 * and late errors come out there. iDescriptor is -1 while no file is open, and Close() then does
 * nothing.
 */
#include "tar/OutputFile.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tar {

OutputFile::OutputFile() : iBuffer(new char[kBufferSize]) {}

OutputFile::~OutputFile()
{
    if (iDescriptor >= 0)
        ::close(iDescriptor);
}

void OutputFile::Open(const std::string& path, const std::string& name)
{
    if (iDescriptor >= 0)
        Close();
    iName = name;
    iBuffered = 0;
    iDescriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (iDescriptor < 0) {
        const int error = errno;
        throw files::FileError("failed to open file: " + name + ": " + std::strerror(error), error);
    }
    iWriteBack.Start(iDescriptor);
}

void OutputFile::Write(const char* data, std::size_t length)
{
    if (iBuffered + length <= kBufferSize) {
        std::memcpy(iBuffer.get() + iBuffered, data, length);
        iBuffered += length;
        return;
    }
    // Buffered bytes go out before the new piece, or the file would lose its order.
    Flush();
    if (length >= kBufferSize) {
        WriteOut(data, length);
    } else {
        std::memcpy(iBuffer.get(), data, length);
        iBuffered = length;
    }
}

void OutputFile::Close()
{
    if (iDescriptor < 0)
        return;
    try {
        Flush();
    } catch (...) {
        (void)iWriteBack.Finish();
        ::close(iDescriptor);
        iDescriptor = -1;
        throw;
    }
    // Write-back ends while the descriptor is still open; its error is reported only after the
    // close, so that throwing does not leak the descriptor.
    const int writeBackError = iWriteBack.Finish();
    const int result = ::close(iDescriptor);
    const int closeError = errno;
    iDescriptor = -1;
    if (writeBackError != 0)
        Fail("failed to write file", writeBackError);
    // Linux releases the descriptor even when close is interrupted, so EINTR is no failure.
    if (result != 0 && closeError != EINTR)
        Fail("failed to close file", closeError);
}

void OutputFile::Flush()
{
    const std::size_t buffered = iBuffered;
    // Emptied before the write, so a failed flush is not repeated by a later Close().
    iBuffered = 0;
    WriteOut(iBuffer.get(), buffered);
}

void OutputFile::WriteOut(const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(iDescriptor, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("failed to write file", errno);
        }
        if (written == 0)
            Fail("failed to write file", ENOSPC);
        data += written;
        length -= static_cast<std::size_t>(written);
        if (const int error = iWriteBack.Written(static_cast<std::uint64_t>(written)))
            Fail("failed to write file", error);
    }
}

void OutputFile::Fail(const std::string& what, int error)
{
    throw files::FileError(what + ": " + iName + ": " + std::strerror(error), error);
}

} // namespace tar
