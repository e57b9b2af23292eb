#pragma once

#include "formats/PackedStreambuf.h"
#include "formats/XzUnpacker.h"

#include <istream>

namespace Veltor::Nds::Update {

// The decompressed text of an XZ stream read from a source stream, through two 8192-byte buffers.
// Damaged or truncated data throws Exception "Failed to unpack data" out of the reading call.
class XzInputStream : public std::istream
{
public:
    explicit XzInputStream(std::istream& source);

private:
    static constexpr std::size_t kBufferSize = 8192;

    PackedStreambuf<XzUnpacker> mBuffer;
};

} // namespace Veltor::Nds::Update
