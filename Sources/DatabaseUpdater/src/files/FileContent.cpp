#include "files/FileContent.h"

#include <Veltor/Nds/Update/Exception.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Veltor::Nds::Update {

namespace {

// Owns a descriptor opened for reading.
class Descriptor
{
public:
    explicit Descriptor(const std::string& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    int fd() const { return mFd; }

private:
    int mFd;
};

} // namespace

std::optional<FileContent> FileContent::read(const std::string& path)
{
    const Descriptor file(path);
    if (file.fd() < 0)
        return std::nullopt;
    const std::optional<FileIdentity> before = FileIdentity::ofOpenFile(file.fd());
    if (!before)
        return std::nullopt;
    FileContent content;
    content.identity = *before;
    content.bytes.resize(static_cast<std::size_t>(before->size));
    std::size_t filled = 0;
    // Reads to the end, which may lie before or after the size seen at opening.
    for (;;) {
        if (filled == content.bytes.size())
            content.bytes.resize(content.bytes.size() + 4096);
        const ssize_t count = ::read(file.fd(), &content.bytes[filled], content.bytes.size() - filled);
        if (count > 0)
            filled += static_cast<std::size_t>(count);
        else if (count == 0)
            break;
        else if (errno != EINTR)
            throw Exception("Failed to read file '" + path + "': " + std::strerror(errno));
    }
    content.bytes.resize(filled);
    const std::optional<FileIdentity> after = FileIdentity::ofOpenFile(file.fd());
    content.steady = after && *after == *before && filled == static_cast<std::size_t>(before->size);
    return content;
}

} // namespace Veltor::Nds::Update
