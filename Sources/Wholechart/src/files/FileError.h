#pragma once

#include <stdexcept>
#include <string>

namespace files {

// A failed call on a file or folder of the stick, with the error number it gave: the caller can
// tell a stick without room from every other failure.
class FileError : public std::runtime_error
{
public:
    // what: the message; error: the errno of the failed call.
    FileError(const std::string& what, int error);

    int Error() const { return iError; }
    // The write failed for lack of room: the volume is full (ENOSPC), the user's quota is used up
    // (EDQUOT) or the file cannot grow any larger (EFBIG, as a FAT volume's 4 GiB limit).
    bool IsLackOfRoom() const;

private:
    int iError;
};

} // namespace files
