/*
 * Turns a mount table in the mountinfo format into entries: the text is read whole, split into
 * lines, and each line split at single spaces. Fields are unescaped only after the split, because
 * an escaped space in a mount point must not separate fields. Lines that do not parse are dropped,
 * and when the file gives no text the result is an empty list, just as for an empty table.
 */
#include "linux/MountTable.h"

#include "linux/SysfsFiles.h"

#include <algorithm>

namespace ScoutlineImpl {

namespace {

// The parts are views into text, which must outlive them. Empty parts are kept: "a\n" split at the
// newline gives "a" and "", and an empty text gives one empty part.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(separator, begin), text.size());
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

std::optional<unsigned> readUnsigned(std::string_view text)
{
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::optional<DeviceNumber> readDeviceNumber(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto major = readUnsigned(text.substr(0, colon));
    const auto minor = readUnsigned(text.substr(colon + 1));
    if (!major || !minor)
        return std::nullopt;
    return DeviceNumber{*major, *minor};
}

} // namespace

std::string decodeMountField(std::string_view field)
{
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // "MY\040STICK" becomes "MY STICK": 0 * 64 + 4 * 8 + 0 is 32, the space. A backslash
        // without three octal digits after it is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            decoded.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                                (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue": six fixed
// fields, any number of optional ones, a "-", then type, source and the file system's options.
std::optional<MountEntry> parseMountInfoLine(std::string_view line)
{
    const std::vector<std::string_view> fields = splitAt(line, ' ');
    if (fields.size() < 10)
        return std::nullopt;
    // Starts behind the six fixed fields, so a "-" among those is not taken for the separator. In
    // the example above "master:1" is field 6 and "-" field 7, which puts the type in field 8 and
    // the source in field 9.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    if (separator + 2 >= fields.size())
        return std::nullopt;
    const auto device = readDeviceNumber(fields[2]);
    if (!device)
        return std::nullopt;
    MountEntry entry;
    entry.device = *device;
    entry.root = decodeMountField(fields[3]);
    entry.mountPoint = decodeMountField(fields[4]);
    entry.fsType = decodeMountField(fields[separator + 1]);
    entry.source = decodeMountField(fields[separator + 2]);
    return entry;
}

std::vector<MountEntry> readMountTable(const std::string& path)
{
    std::vector<MountEntry> entries;
    const std::optional<std::string> text = readWholeFile(path);
    if (!text)
        return entries;
    for (const std::string_view line : splitAt(*text, '\n')) {
        // The empty part after the final newline has fewer than ten fields and drops out here as
        // well.
        if (auto entry = parseMountInfoLine(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace ScoutlineImpl
