#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace NWholechart {

// A version text such as "2.10.0", compared number by number (2.10.0 is newer than 2.9.0;
// missing trailing numbers count as 0, so 2.1 equals 2.1.0).
class VersionNumber
{
public:
    // Nothing when the text is not numbers joined by ".": empty, an empty piece, anything but the
    // digits 0-9, or a number beyond 18 digits.
    static std::optional<VersionNumber> Parse(const QString& text);

    // < 0, 0, > 0 as this version is older than, equal to or newer than the other.
    int Compare(const VersionNumber& other) const;
    bool operator<(const VersionNumber& other) const { return Compare(other) < 0; }

private:
    std::vector<unsigned long long> iNumbers;
};

} // namespace NWholechart
