#pragma once

#include <string>

namespace NChartfix::NFiles {

// Publishes a whole file on a stick that may be full or pulled at any moment: the content goes
// into a temporary file beside the target (every write checked), which is synced, closed and
// renamed over the target; the folder is synced after that. On any failure the temporary file is
// removed, the target keeps its old content, the answer is false and aError says why.
bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError);

// Removes a file; a missing file is no error.
bool RemoveFileIfPresent(const std::string& aPath, std::string& aError);

} // namespace NChartfix::NFiles
