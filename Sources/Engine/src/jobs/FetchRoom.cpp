/*
 * Estimates how many files an update adds and checks them against the fetch folder's limit.
 */
#include "FetchRoom.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace NChartfix::NFetchRoom {

int64_t ExpectedNewFiles(int32_t aFromVersionId, int32_t aToVersionId)
{
    // Widened before subtracting, since the difference of two int32_t values can overflow. Going
    // from 5 to 3 gives 2 steps, so 2 * 22 + 1 = 45 files.
    const int64_t steps =
        std::llabs(static_cast<int64_t>(aToVersionId) - static_cast<int64_t>(aFromVersionId));
    return steps * kFilesPerVersionStep + 1;
}

int64_t CountFetchedFiles(const std::string& aFolder)
{
    namespace fs = boost::filesystem;
    boost::system::error_code error;
    // Other status errors fall through to the iterator, which throws.
    if (fs::status(aFolder, error).type() == fs::file_not_found)
        return 0;
    int64_t count = 0;
    for (fs::recursive_directory_iterator entry(aFolder), end; entry != end; ++entry) {
        if (!fs::is_directory(entry->path()))
            ++count;
    }
    return count;
}

bool CanFetchMoreFiles(int64_t aFetchedFiles, int32_t aFromVersionId, int32_t aToVersionId)
{
    // With 45 expected files, 3287 fetched ones pass and 3288 are refused.
    return aFetchedFiles < kMaxFetchedFiles - ExpectedNewFiles(aFromVersionId, aToVersionId);
}

} // namespace NChartfix::NFetchRoom
