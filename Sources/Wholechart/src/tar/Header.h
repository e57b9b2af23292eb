#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tar {

// One 512-byte header block of a ustar (POSIX or GNU) or old-style tar archive, read field by
// field within the field's bounds.
//
// Honoured: the name (with the POSIX ustar prefix), the size (octal or base-256), the checksum and
// the entry type. Regular files ("0", NUL, "7") and directories ("5", or a name ending in "/" or
// "\") are entries; everything else (links, devices, FIFOs, extended and GNU long-name headers) is
// refused, so nothing is ever written from a header that was not understood.
class Header
{
public:
    static constexpr std::size_t kBlockSize = 512;

    enum class Kind
    {
        File,
        Directory,
    };

    // Reads a complete block that is not all zeros; throws std::runtime_error naming the entry
    // and offset (the archive position of the block) when it is malformed or unsupported.
    static Header Parse(const unsigned char* block, std::int64_t offset);
    static bool IsZeroBlock(const unsigned char* block);

    const std::string& Name() const { return iName; }
    Kind GetKind() const { return iKind; }
    // Bytes of data that follow the header (before the padding to the next block).
    std::int64_t Size() const { return iSize; }

private:
    std::string iName;
    Kind iKind = Kind::File;
    std::int64_t iSize = 0;
};

} // namespace tar
