#pragma once

#include <algorithm>
#include <cstring>
#include <istream>
#include <streambuf>
#include <vector>

namespace Veltor::Nds::Update {

// Input stream buffer over an unpacker (anything with unpack(char*, size_t) -> size_t, constructed
// from a source stream and a buffer size). Keeps the last putbackSize bytes of each refill in front
// of the next one so they can be put back.
template <typename Unpacker> class PackedStreambuf : public std::streambuf
{
public:
    PackedStreambuf(std::istream& source, std::size_t bufferSize, std::size_t putbackSize)
        : mUnpacker(source, bufferSize), mPutbackSize(putbackSize),
          mBuffer(putbackSize + std::max(putbackSize, bufferSize))
    {
        char* end = mBuffer.data() + mBuffer.size();
        setg(end, end, end);
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::size_t kept = std::min<std::size_t>(mPutbackSize, gptr() - eback());
        char* start = mBuffer.data() + mPutbackSize;
        std::memmove(start - kept, gptr() - kept, kept);
        const std::size_t produced = mUnpacker.unpack(start, mBuffer.size() - mPutbackSize);
        if (produced == 0)
            return traits_type::eof();
        setg(start - kept, start, start + produced);
        return traits_type::to_int_type(*gptr());
    }

private:
    Unpacker mUnpacker;
    std::size_t mPutbackSize;
    std::vector<char> mBuffer;
};

} // namespace Veltor::Nds::Update
