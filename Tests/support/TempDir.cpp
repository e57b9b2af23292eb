/*
 * Ties a uniquely named folder to an object's lifetime.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace TestSupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "geodrift-test-XXXXXX").string();
    // mkdtemp() replaces the X's inside pattern itself, so mPath can be taken only afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir()
{
    // Taking an error code keeps remove_all() from throwing file system errors out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::string TempDir::file(const std::string& relative) const
{
    return mPath + "/" + relative;
}

} // namespace TestSupport
