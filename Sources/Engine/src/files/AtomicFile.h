#pragma once

#include <string>

namespace NChartfix::NFiles {

// Publishes a whole file on a stick that may be full or pulled at any moment: the content goes
// into a temporary file beside the target (every write checked), which is synced, closed and
// renamed over the target; the folder is synced after that. On any failure the temporary file is
// removed, the target keeps its old content, the answer is false and aError says why.
// The temporary is named after the target: its name, ".tmp", the process id, "_" and a number.
// Temporaries of the same target that a killed write left behind are removed first, so the
// callers must serialise their writes of one file (they do: each file has its own lock).
bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError);

// Removes what killed writes of the file left behind (its temporaries, as named above).
void RemoveLeftoverTemporaries(const std::string& aPath);

// The name of such a temporary (of any target): "<name>.tmp<digits>_<digits>".
bool IsTemporaryName(const std::string& aName);

// Removes a file; a missing file is no error.
bool RemoveFileIfPresent(const std::string& aPath, std::string& aError);

} // namespace NChartfix::NFiles
