#pragma once

#include <cstdint>
#include <string>

// How many files the fetch folder may hold: the head unit copes with a limited number of files
// per transfer, so a fetch that would take the folder past the limit is refused.
namespace NChartfix::NFetchRoom {

inline constexpr int64_t kMaxFetchedFiles = 3333;
inline constexpr int64_t kFilesPerVersionStep = 22;

// The files an update from one version to another is expected to add: |to - from| x 22 + 1,
// computed in 64 bits.
int64_t ExpectedNewFiles(int32_t aFromVersionId, int32_t aToVersionId);

// Every entry below the folder that is not a folder (links followed). A missing folder holds
// none; throws boost::filesystem::filesystem_error when the folder cannot be walked.
int64_t CountFetchedFiles(const std::string& aFolder);

// True when the folder's files plus the expected new ones stay below the limit.
bool CanFetchMoreFiles(int64_t aFetchedFiles, int32_t aFromVersionId, int32_t aToVersionId);

} // namespace NChartfix::NFetchRoom
