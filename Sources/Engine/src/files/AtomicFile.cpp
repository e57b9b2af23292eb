#include "AtomicFile.h"

#include "FileOps.h"

#include <Platform/Error.h>

#include <cerrno>
#include <cstring>

namespace NChartfix::NFiles {

bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError)
{
    try {
        // A folder that could not be synced leaves the file in place: no error for the stick.
        Platform::PublishFile(aPath, aContent);
        return true;
    } catch (const Platform::Error& error) {
        aError = error.what();
        return false;
    }
}

bool RemoveFileIfPresent(const std::string& aPath, std::string& aError)
{
    if (FileOps().unlink(aPath.c_str()) == 0 || errno == ENOENT)
        return true;
    aError = "cannot remove " + aPath + ": " + std::strerror(errno);
    return false;
}

} // namespace NChartfix::NFiles
