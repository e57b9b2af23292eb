/*
 * Converts the update type to and from text through one table, so a word written by one operator
 * is read back as the same value by the other.
 */
#include "config/PreferredUpdateTypeText.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>

namespace NChartfix {

namespace {

struct Word
{
    TPreferredUpdateType type;
    const char* text;
};

constexpr std::array<Word, 3> kWords{{
    {EPreferredUpdateTypeNone, "auto"},
    {EPreferredUpdateTypeIncremental, "incremental"},
    {EPreferredUpdateTypePartial, "partial"},
}};

} // namespace

std::ostream& operator<<(std::ostream& out, TPreferredUpdateType type)
{
    for (const Word& word : kWords) {
        if (word.type == type)
            return out << word.text;
    }
    return out;
}

std::istream& operator>>(std::istream& in, TPreferredUpdateType& type)
{
    type = EPreferredUpdateTypeNone;
    std::string text;
    in >> text;
    for (const Word& word : kWords) {
        if (text == word.text)
            type = word.type;
    }
    // An unknown word is consumed and leaves the stream good; only a stream without a word is
    // marked failed.
    return in;
}

} // namespace NChartfix
