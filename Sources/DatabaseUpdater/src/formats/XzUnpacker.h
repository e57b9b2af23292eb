#pragma once

#include <cstddef>
#include <istream>
#include <lzma.h>
#include <vector>

namespace Veltor::Nds::Update {

// Decodes one XZ stream read from a source stream. The decoder state is released with the unpacker.
class XzUnpacker
{
public:
    // bufferSize: bytes of compressed input read from the source at a time (at least 1).
    XzUnpacker(std::istream& source, std::size_t bufferSize);
    XzUnpacker(const XzUnpacker&) = delete;
    XzUnpacker& operator=(const XzUnpacker&) = delete;
    ~XzUnpacker();

    // Fills up to length bytes; answers how many were produced, 0 once the XZ stream has ended.
    // Throws Exception "Failed to unpack data" for damaged data and for a source that ends before
    // the XZ stream does.
    std::size_t unpack(char* destination, std::size_t length);

private:
    void refill();

    std::istream& mSource;
    lzma_allocator mAllocator;
    lzma_stream mStream = LZMA_STREAM_INIT;
    std::vector<uint8_t> mInput;
    bool mSourceEnded = false;
    bool mFinished = false;
};

} // namespace Veltor::Nds::Update
