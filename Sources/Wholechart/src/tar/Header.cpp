#include "tar/Header.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tar {
namespace {

// Field positions of the ustar layout.
constexpr std::size_t kNameAt = 0, kNameLength = 100;
constexpr std::size_t kSizeAt = 124, kSizeLength = 12;
constexpr std::size_t kChecksumAt = 148, kChecksumLength = 8;
constexpr std::size_t kTypeAt = 156;
constexpr std::size_t kMagicAt = 257;
constexpr std::size_t kPrefixAt = 345, kPrefixLength = 155;

enum class Format
{
    Old,   // no magic: the name must end with a NUL inside its field
    Posix, // "ustar\0": name may fill its field, prefix field used
    Gnu,   // "ustar  \0": name may fill its field, no prefix field
};

Format FormatOf(const unsigned char* block)
{
    if (std::memcmp(block + kMagicAt, "ustar\0", 6) == 0)
        return Format::Posix;
    if (std::memcmp(block + kMagicAt, "ustar  \0", 8) == 0)
        return Format::Gnu;
    return Format::Old;
}

// The text of a field up to its first NUL or its end.
std::string FieldText(const unsigned char* block, std::size_t at, std::size_t length)
{
    const auto* begin = reinterpret_cast<const char*>(block + at);
    return std::string(begin, ::strnlen(begin, length));
}

// A printable form of a name for messages (control bytes as '?').
std::string Printable(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return text;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& name, std::int64_t offset)
{
    throw std::runtime_error(what + (name.empty() ? std::string() : ": " + Printable(name)) +
                             " (header at offset " + std::to_string(offset) + ")");
}

// An octal number: leading blanks, digits, then only blanks and NULs. Answers false when the
// field holds anything else; an empty or blank field is 0.
bool ReadOctal(const unsigned char* field, std::size_t length, std::uint64_t& value)
{
    std::size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    value = 0;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 3))
            return false;
        value = (value << 3) | static_cast<std::uint64_t>(field[i] - '0');
    }
    for (; i < length; ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return false;
    }
    return true;
}

std::int64_t ReadSize(const unsigned char* block, const std::string& name, std::int64_t offset)
{
    const unsigned char* field = block + kSizeAt;
    std::uint64_t value = 0;
    if (field[0] & 0x80) {
        // Base-256: a big-endian binary number; the first byte's top bit is the marker and the
        // next bit the sign.
        if (field[0] & 0x40)
            Refuse("negative entry size", name, offset);
        value = field[0] & 0x3F;
        for (std::size_t i = 1; i < kSizeLength; ++i) {
            if (value > (std::numeric_limits<std::uint64_t>::max() >> 8))
                Refuse("entry size out of range", name, offset);
            value = (value << 8) | field[i];
        }
    } else if (!ReadOctal(field, kSizeLength, value)) {
        Refuse("malformed size field", name, offset);
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        Refuse("entry size out of range", name, offset);
    return static_cast<std::int64_t>(value);
}

void CheckChecksum(const unsigned char* block, const std::string& name, std::int64_t offset)
{
    std::uint64_t stored = 0;
    if (!ReadOctal(block + kChecksumAt, kChecksumLength, stored))
        Refuse("malformed header checksum", name, offset);
    // The sum of all bytes with the checksum field counted as blanks; old writers summed signed
    // bytes, so both sums are accepted.
    std::int64_t unsignedSum = 0;
    std::int64_t signedSum = 0;
    for (std::size_t i = 0; i < Header::kBlockSize; ++i) {
        const bool inField = i >= kChecksumAt && i < kChecksumAt + kChecksumLength;
        const unsigned char byte = inField ? ' ' : block[i];
        unsignedSum += byte;
        signedSum += static_cast<signed char>(byte);
    }
    if (static_cast<std::int64_t>(stored) != unsignedSum && static_cast<std::int64_t>(stored) != signedSum)
        Refuse("header checksum mismatch", name, offset);
}

std::string ReadName(const unsigned char* block, Format format, std::int64_t offset)
{
    const std::string name = FieldText(block, kNameAt, kNameLength);
    if (format == Format::Old && name.size() == kNameLength)
        Refuse("entry name is not terminated", name, offset);
    if (format == Format::Posix) {
        const std::string prefix = FieldText(block, kPrefixAt, kPrefixLength);
        if (!prefix.empty())
            return prefix + "/" + name;
    }
    return name;
}

bool EndsWithSeparator(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

} // namespace

bool Header::IsZeroBlock(const unsigned char* block)
{
    return std::all_of(block, block + kBlockSize, [](unsigned char byte) { return byte == 0; });
}

Header Header::Parse(const unsigned char* block, std::int64_t offset)
{
    const Format format = FormatOf(block);
    Header header;
    header.iName = ReadName(block, format, offset);
    CheckChecksum(block, header.iName, offset);
    if (header.iName.empty())
        Refuse("entry without a name", header.iName, offset);
    header.iSize = ReadSize(block, header.iName, offset);

    switch (const char type = static_cast<char>(block[kTypeAt])) {
    case '0':
    case '\0':
    case '7':
        header.iKind = EndsWithSeparator(header.iName) ? Kind::Directory : Kind::File;
        break;
    case '5':
        header.iKind = Kind::Directory;
        break;
    case '1':
    case '2':
        Refuse("links are not extracted", header.iName, offset);
    case '3':
    case '4':
    case '6':
        Refuse("device and FIFO entries are not extracted", header.iName, offset);
    default:
        Refuse(std::string("unsupported entry type '") + Printable(std::string(1, type)) + "'", header.iName,
               offset);
    }
    return header;
}

} // namespace tar
