/*
 * Reads a file through a POSIX descriptor that the object owns. The constructor does not throw
 * when opening fails, so a caller checks fd() before the first read().
 */
#include "files/InputFile.h"

#include <Veltor/Nds/Update/Exception.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Veltor::Nds::Update {

InputFile::InputFile(const std::string& path) : mPath(path), mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{}

InputFile::~InputFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

std::size_t InputFile::read(void* buffer, std::size_t size) const
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t filled = 0;
    // One call may deliver less than asked for: of 100 bytes, 60 may come first and 40 next.
    while (filled < size) {
        const ssize_t count = ::read(mFd, bytes + filled, size - filled);
        if (count > 0)
            filled += static_cast<std::size_t>(count);
        else if (count == 0)
            break;
        else if (errno != EINTR)
            throw Exception("Failed to read file '" + mPath + "': " + std::strerror(errno));
    }
    return filled;
}

} // namespace Veltor::Nds::Update
