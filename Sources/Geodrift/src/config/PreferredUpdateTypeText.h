#pragma once

#include <Chartfix/TPreferredUpdateType.h>

#include <iosfwd>

// The text form of the preferred update type: "auto", "incremental", "partial".
namespace NChartfix {

// Writes the word of the value; a value outside the three writes nothing.
std::ostream& operator<<(std::ostream& out, TPreferredUpdateType type);

// Sets type to auto, reads one word and sets the value whose word it is exactly (case matters);
// any other word, or none, leaves auto.
std::istream& operator>>(std::istream& in, TPreferredUpdateType& type);

} // namespace NChartfix
