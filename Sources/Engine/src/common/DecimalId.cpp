/*
 * Turns decimal text into signed 32-bit ids. The strict form checks the characters first and then
 * shares the lenient form's conversion and range check; on failure neither changes aId.
 */
#include "DecimalId.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace NChartfix::NDecimalId {

namespace {

bool InRange(long long aValue)
{
    return aValue >= INT32_MIN && aValue <= INT32_MAX;
}

} // namespace

bool ParseStrict(const std::string& aText, int32_t& aId)
{
    const std::size_t firstDigit = (!aText.empty() && (aText[0] == '+' || aText[0] == '-')) ? 1 : 0;
    // Rejects empty text and a lone sign.
    if (firstDigit == aText.size())
        return false;
    for (std::size_t i = firstDigit; i < aText.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(aText[i])))
            return false;
    }
    return ParseLeading(aText, aId);
}

bool ParseLeading(const std::string& aText, int32_t& aId)
{
    // strtoll does not clear errno on success, so an old ERANGE would otherwise reject a good
    // number.
    errno = 0;
    const long long value = std::strtoll(aText.c_str(), nullptr, 10);
    if (errno == ERANGE || !InRange(value))
        return false;
    aId = static_cast<int32_t>(value);
    return true;
}

} // namespace NChartfix::NDecimalId
