/*
 * Assembles each line from fixed-size chunks and checks the length before a chunk is appended, so
 * the caller's string never grows past the limit. After next() returns false, the caller checks
 * the stream's bad() to tell a failure from the end.
 */
#include "formats/LineReader.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

namespace {

constexpr std::size_t kChunkSize = 65536;

} // namespace

LineReader::LineReader(std::istream& in, std::size_t maxLength, std::string name)
    : mIn(in), mMaxLength(maxLength), mName(std::move(name)), mChunk(kChunkSize)
{}

bool LineReader::next(std::string& line)
{
    line.clear();
    if (!mIn.good())
        return false;
    for (;;) {
        // Stores up to size - 1 bytes; failbit alone means the chunk filled before the line ended.
        mIn.getline(mChunk.data(), static_cast<std::streamsize>(mChunk.size()));
        if (mIn.bad())
            return false;
        const auto count = static_cast<std::size_t>(mIn.gcount());
        const bool ended = mIn.eof();
        const bool full = !ended && mIn.fail();
        // "abc" with its line feed counts 4 and stores 3; as the last line without one it counts
        // and stores 3.
        const std::size_t stored = full || ended ? count : count - 1; // a line feed was counted
        if (line.size() + stored > mMaxLength)
            throw Exception::SanityError("Line " + std::to_string(mLineNumber + 1) + " of " + mName +
                                         " is longer than " + std::to_string(mMaxLength) + " bytes");
        line.append(mChunk.data(), stored);
        if (full) {
            // With failbit still set, the next getline would read nothing.
            mIn.clear(mIn.rdstate() & ~std::ios::failbit);
            continue;
        }
        // A text that ends in a line feed has no further empty line.
        if (ended && count == 0 && line.empty())
            return false;
        ++mLineNumber;
        return true;
    }
}

} // namespace Veltor::Nds::Update
