/*
 * Carries a failed call's errno beside its message and picks out the numbers that mean no room.
 */
#include "files/FileError.h"

#include <cerrno>

namespace files {

FileError::FileError(const std::string& what, int error) : std::runtime_error(what), iError(error) {}

bool FileError::IsLackOfRoom() const
{
    return iError == ENOSPC || iError == EDQUOT || iError == EFBIG;
}

} // namespace files
