#pragma once

#include <string>

namespace NChartfix::NCurl {

// Free space below which a failed write counts as a full disk.
constexpr unsigned long long kMinimumFreeBytes = 16384;

// Throws the engine's error class for a libcurl result code other than CURLE_OK (0); nothing for
// CURLE_OK. A write error is a full disk when the volume of aStorageDirectory has less than
// kMinimumFreeBytes available.
void ThrowForResult(int aResultCode, const std::string& aStorageDirectory);

// Throws the engine's error class for an HTTP status outside 200 to 299.
void ThrowForHttpStatus(long aStatus);

} // namespace NChartfix::NCurl
