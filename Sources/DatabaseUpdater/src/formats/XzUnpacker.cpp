#include "formats/XzUnpacker.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace Veltor::Nds::Update {

namespace {

constexpr const char* kUnpackError = "Failed to unpack data";

// What the decoder may allocate. The largest presets of the xz tool (-9, -9e: a 64 MiB dictionary)
// need 65 MiB; a stream may declare a dictionary of up to 4 GiB, which the decoder would set aside
// whatever the data needs.
constexpr uint64_t kMemoryLimit = uint64_t(96) << 20;

// The decoder's tables come from the program's own allocator rather than malloc.
void* allocate(void*, std::size_t count, std::size_t size)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return nullptr;
    return new (std::nothrow) uint8_t[count * size];
}

void release(void*, void* memory)
{
    delete[] static_cast<uint8_t*>(memory);
}

} // namespace

XzUnpacker::XzUnpacker(std::istream& source, std::size_t bufferSize)
    : mSource(source), mAllocator{&allocate, &release, nullptr}, mInput(std::max<std::size_t>(bufferSize, 1))
{
    mStream.allocator = &mAllocator;
    if (lzma_stream_decoder(&mStream, kMemoryLimit, 0) != LZMA_OK)
        throw Exception(kUnpackError);
}

XzUnpacker::~XzUnpacker()
{
    lzma_end(&mStream);
}

std::size_t XzUnpacker::unpack(char* destination, std::size_t length)
{
    std::size_t produced = 0;
    while (produced < length && !mFinished) {
        if (mStream.avail_in == 0 && !mSourceEnded)
            refill();
        // Without further input the decoder is told to finish: a stream cut short then fails
        // instead of passing for a complete one.
        const lzma_action action = mStream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN;
        mStream.next_out = reinterpret_cast<uint8_t*>(destination + produced);
        mStream.avail_out = length - produced;
        const lzma_ret result = lzma_code(&mStream, action);
        produced = length - mStream.avail_out;
        if (result == LZMA_STREAM_END) {
            mFinished = true;
        } else if (result != LZMA_OK) {
            if (result == LZMA_MEMLIMIT_ERROR)
                Log::error() << "XZ data needs " << (lzma_memusage(&mStream) >> 20)
                             << " MiB to unpack, more than " << (kMemoryLimit >> 20) << " MiB";
            throw Exception(kUnpackError);
        }
    }
    return produced;
}

void XzUnpacker::refill()
{
    std::streamsize count = 0;
    if (mSource.good()) {
        mSource.read(reinterpret_cast<char*>(mInput.data()), static_cast<std::streamsize>(mInput.size()));
        count = mSource.gcount();
    }
    if (count <= 0) {
        mSourceEnded = true;
        return;
    }
    mStream.next_in = mInput.data();
    mStream.avail_in = static_cast<std::size_t>(count);
}

} // namespace Veltor::Nds::Update
