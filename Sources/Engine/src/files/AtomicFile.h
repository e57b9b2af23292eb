#pragma once

#include <Platform/FilePublisher.h>

#include <string>

namespace NChartfix::NFiles {

// Publishes a whole file on a stick that may be full or pulled at any moment, through
// Platform::PublishFile: on any failure the temporary file is removed, the target keeps its old
// content, the answer is false and aError says which step failed and why. Temporaries of the same
// target that a killed write left behind are removed first, so the callers must serialise their
// writes of one file (they do: each file has its own lock).
bool WriteFileAtomically(const std::string& aPath, const std::string& aContent, std::string& aError);

using Platform::IsTemporaryName;
using Platform::RemoveLeftoverTemporaries;

// Removes a file; a missing file is no error.
bool RemoveFileIfPresent(const std::string& aPath, std::string& aError);

} // namespace NChartfix::NFiles
