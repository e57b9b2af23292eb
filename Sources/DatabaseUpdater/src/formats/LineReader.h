#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

// Reads the lines of a text (up to a line feed, which is dropped) in chunks, refusing a line longer
// than a limit, so that a file without line feeds costs no more memory than the limit.
class LineReader
{
public:
    // name: what the text is, for the error.
    LineReader(std::istream& in, std::size_t maxLength, std::string name);

    // The next line; false at the end of the text or when the stream failed (see its state).
    // Throws Exception::SanityError for a line longer than the limit, naming it by its number.
    bool next(std::string& line);
    uint64_t lineNumber() const { return mLineNumber; }

private:
    std::istream& mIn;
    std::size_t mMaxLength;
    std::string mName;
    std::vector<char> mChunk;
    uint64_t mLineNumber = 0;
};

} // namespace Veltor::Nds::Update
