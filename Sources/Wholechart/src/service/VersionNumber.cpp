/*
 * Splits a version text at its dots into numbers and compares two such lists from the left, so
 * "2.10" beats "2.9" where a text comparison would not.
 */
#include "service/VersionNumber.h"

#include <QStringList>

#include <algorithm>

namespace NWholechart {

std::optional<VersionNumber> VersionNumber::Parse(const QString& text)
{
    VersionNumber version;
    for (const QString& piece : text.split('.')) {
        // An empty text splits into one empty piece and is refused here; 18 digits stay below
        // 10^18, so the sum below cannot overflow.
        if (piece.isEmpty() || piece.size() > 18)
            return std::nullopt;
        unsigned long long number = 0;
        for (const QChar c : piece) {
            if (c < '0' || c > '9')
                return std::nullopt;
            number = number * 10 + static_cast<unsigned long long>(c.unicode() - '0');
        }
        version.iNumbers.push_back(number);
    }
    return version;
}

int VersionNumber::Compare(const VersionNumber& other) const
{
    const std::size_t count = std::max(iNumbers.size(), other.iNumbers.size());
    // Runs over the longer list: 2.1 against 2.1.3 compares 0 with 3 at index 2 and answers -1.
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned long long mine = i < iNumbers.size() ? iNumbers[i] : 0;
        const unsigned long long theirs = i < other.iNumbers.size() ? other.iNumbers[i] : 0;
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

} // namespace NWholechart
