#pragma once

#include <cstdint>
#include <string>

namespace NChartfix::NFiles {

// Bytes available to the process on the volume that holds the path; a path that does not exist
// yet is measured at its nearest existing parent. Empty: the current folder. 0 when unknown.
uint64_t AvailableSpace(const std::string& aPath);

} // namespace NChartfix::NFiles
