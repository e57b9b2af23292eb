/*
 * Parses in 64 bits, checks the signed 32-bit range and keeps the low 16 bits: "0781" gives
 * 0x0781, "12345" gives 0x2345.
 */
#include "probe/HexId.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace ScoutlineImpl {

std::optional<std::uint16_t> parseHexId(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE must be cleared first.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return std::nullopt;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

} // namespace ScoutlineImpl
