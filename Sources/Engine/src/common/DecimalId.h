#pragma once

#include <cstdint>
#include <string>

// Ids written as decimal text in the stick's files.
namespace NChartfix::NDecimalId {

// An optional sign followed by digits and nothing else, within the signed 32-bit range.
bool ParseStrict(const std::string& aText, int32_t& aId);

// As strtol reads it: leading blanks, an optional sign, the digits up to the first other
// character; no digits gives 0. False only when the number leaves the signed 32-bit range.
bool ParseLeading(const std::string& aText, int32_t& aId);

} // namespace NChartfix::NDecimalId
