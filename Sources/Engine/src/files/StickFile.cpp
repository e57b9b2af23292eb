/*
 * Reads a file chunk by chunk through FileOps into the caller's string and reports the outcome as
 * a result plus an errno. The string holds content only when the result is EOk. ReadFailureText
 * turns that same pair into words.
 */
#include "StickFile.h"

#include "FileOps.h"

#include "common/Constants.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace NChartfix::NFiles {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Reads to the end, but never more than one byte beyond the limit.
EReadResult ReadAll(int aDescriptor, std::string& aContent, int& aError)
{
    const auto limit = static_cast<std::size_t>(NConstants::kMaxStickFileSize);
    for (;;) {
        const std::size_t used = aContent.size();
        // Makes room for a full chunk first; the resize after the read cuts it back to what
        // arrived. With 65536 bytes held and 100 read, the size goes to 131072 and then to 65636.
        aContent.resize(used + kChunk);
        const ssize_t n = FileOps().read(aDescriptor, &aContent[used], kChunk);
        if (n < 0 && errno == EINTR) {
            // Without dropping the unused room, the retry would append behind a chunk of zero
            // bytes.
            aContent.resize(used);
            continue;
        }
        if (n < 0) {
            aError = errno;
            return EReadResult::EReadFailed;
        }
        aContent.resize(used + static_cast<std::size_t>(n));
        // A file of exactly the limit still passes, since only a size above it is refused.
        if (aContent.size() > limit)
            return EReadResult::ETooLarge;
        if (n == 0)
            return aContent.empty() ? EReadResult::EEmpty : EReadResult::EOk;
    }
}

} // namespace

EReadResult ReadStickFile(const std::string& aPath, std::string& aContent, int* aError)
{
    aContent.clear();
    int error = 0;
    EReadResult result = EReadResult::EMissing;
    const int descriptor = FileOps().open(aPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0) {
        error = errno;
        result = error == ENOENT ? EReadResult::EMissing : EReadResult::ECannotOpen;
    } else {
        result = ReadAll(descriptor, aContent, error);
        FileOps().close(descriptor);
    }
    // Removes what a failed or oversized read left behind, including the unfilled chunk of a read
    // error.
    if (result != EReadResult::EOk)
        aContent.clear();
    if (aError)
        *aError = error;
    return result;
}

std::string ReadFailureText(EReadResult aResult, int aError)
{
    switch (aResult) {
    case EReadResult::EOk:
        return "read";
    case EReadResult::EEmpty:
        return "empty";
    case EReadResult::ETooLarge:
        return "larger than " + std::to_string(NConstants::kMaxStickFileSize) + " bytes";
    case EReadResult::EMissing:
    case EReadResult::ECannotOpen:
    case EReadResult::EReadFailed:
        break;
    }
    return std::strerror(aError);
}

} // namespace NChartfix::NFiles
