#pragma once

#include <cstddef>
#include <string>

namespace Veltor::Nds::Update {

// A file opened for reading; closed by its destructor.
class InputFile
{
public:
    explicit InputFile(const std::string& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Negative when the file could not be opened.
    int fd() const { return mFd; }

    // Fills as much of the buffer as the file has left; less than size only at the end. Throws
    // Exception "Failed to read file '<path>': ..." when a read fails.
    std::size_t read(void* buffer, std::size_t size) const;

private:
    std::string mPath;
    int mFd;
};

} // namespace Veltor::Nds::Update
