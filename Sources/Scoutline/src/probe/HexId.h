#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ScoutlineImpl {

// Reads a USB vendor or product id written in hexadecimal ("0781", "5567\n") the way the standard
// text-to-number conversion does: leading blanks, a sign and an "0x" are allowed, digits of either
// case, reading stops at the first other character. Fails (never throws) when the text starts with
// no digit or the value lies outside the signed 32-bit range; otherwise answers the value's low
// 16 bits.
std::optional<std::uint16_t> parseHexId(const std::string& text);

} // namespace ScoutlineImpl
