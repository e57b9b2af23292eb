/*
 * Unpacks a tar stream that arrives in pieces of any length into a destination directory.
 * Extract() hands each piece to Step(), which feeds the current step until the piece is used up: a
 * header block is gathered in iBlock, StartEntry() makes the directory or opens the file, data
 * goes to OutputFile, and padding is counted off. The data and padding steps share iRemaining, so
 * it is set anew at each change. The caller ends with Finish(), where a truncated stream is
 * reported.
 */
#include <Wholechart/TarExtractor.h>

#include "files/FileError.h"
#include "tar/Header.h"
#include "tar/OutputFile.h"
#include <Platform/SafeName.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tar {
namespace {

// Bytes up to the next block boundary: size 1000 leaves a rest of 488, so 24 follow; sizes 0 and
// 512 need none.
std::int64_t PaddingOf(std::int64_t size)
{
    const auto rest = size % static_cast<std::int64_t>(Header::kBlockSize);
    return rest == 0 ? 0 : static_cast<std::int64_t>(Header::kBlockSize) - rest;
}

std::string PointerText(const void* data)
{
    if (!data)
        return "null";
    std::ostringstream text;
    text << data;
    return text.str();
}

} // namespace

// Reading a header, writing an entry's data, skipping the padding after it: each step takes what
// the current piece offers and carries on in the next, so the cut between pieces never matters.
class Extractor::State
{
public:
    explicit State(const std::string& destination) : iDestination(destination)
    {
        if (!std::filesystem::create_directories(destination))
            throw std::runtime_error("failed to create directory: " + destination);
    }

    void Extract(const char* data, std::int64_t length)
    {
        // An empty piece is refused, not ignored, so callers must not pass on a read of 0 bytes.
        if (!data || length <= 0)
            throw std::runtime_error("invalid input params, data: " + PointerText(data) +
                                     ", length: " + std::to_string(length));
        // Each step takes at least one byte, which is what ends this loop. iConsumed moves on only
        // after the step returns, so within a step it is still the archive position of data.
        while (length > 0) {
            const std::int64_t taken = Step(data, length);
            data += taken;
            length -= taken;
            iConsumed += taken;
        }
    }

    void Finish()
    {
        if (iStep == StepKind::Data)
            throw std::runtime_error("archive ends inside entry: " + iEntryName);
        if (iStep == StepKind::Padding)
            throw std::runtime_error("archive ends inside the padding of entry: " + iEntryName);
        // A partial block of zeros passes as trailing filler, but a whole zero block must still
        // have been seen.
        if (iFill > 0 && !std::all_of(iBlock, iBlock + iFill, [](unsigned char b) { return b == 0; }))
            throw std::runtime_error("archive ends inside a header block");
        if (!iEndSeen)
            throw std::runtime_error("archive ends without its end-of-archive block");
    }

    bool EndOfArchive() const { return iEndSeen; }
    std::int64_t Consumed() const { return iConsumed; }
    std::int64_t Entries() const { return iEntries; }

private:
    // Header is also the state after a zero block, so whatever follows the end of an archive is
    // read as a header again.
    enum class StepKind
    {
        Header,
        Data,
        Padding,
    };

    // Consumes up to length bytes for the current step; answers how many it took.
    std::int64_t Step(const char* data, std::int64_t length)
    {
        switch (iStep) {
        case StepKind::Header:
            return FillHeader(data, length);
        case StepKind::Data:
            return WriteData(data, length);
        case StepKind::Padding:
            return SkipPadding(length);
        }
        return length;
    }

    std::int64_t FillHeader(const char* data, std::int64_t length)
    {
        const auto wanted = static_cast<std::int64_t>(Header::kBlockSize - iFill);
        const auto taken = std::min(wanted, length);
        std::memcpy(iBlock + iFill, data, static_cast<std::size_t>(taken));
        iFill += static_cast<std::size_t>(taken);
        if (iFill == Header::kBlockSize) {
            // With 200 bytes held from an earlier piece and 312 taken now, the offset is 200 + 312
            // - 512 = 0.
            iFill = 0;
            // The block started kBlockSize bytes before its end.
            StartEntry(iConsumed + taken - static_cast<std::int64_t>(Header::kBlockSize));
        }
        return taken;
    }

    void StartEntry(std::int64_t offset)
    {
        if (Header::IsZeroBlock(iBlock)) {
            // End of the archive; further zero blocks are skipped and a further archive may follow.
            iEndSeen = true;
            return;
        }
        // An entry after zero blocks opens a further archive, which needs an end block of its own
        // before Finish() accepts the stream.
        iEndSeen = false;
        ++iEntries;
        const Header header = Header::Parse(iBlock, offset);
        // Kept so that Finish() can name the entry in which the stream broke off.
        iEntryName = header.Name();
        const auto joined = Platform::JoinSafe(iDestination, header.Name());
        if (!joined)
            throw std::runtime_error("unsafe name: " + header.Name());
        const std::string& path = *joined;
        if (header.GetKind() == Header::Kind::Directory) {
            MakeDirectory(path);
            // A directory's data (none is expected) is skipped with its padding.
            BeginSkip(header.Size() + PaddingOf(header.Size()));
            return;
        }
        iFile.Open(path, header.Name());
        iRemaining = header.Size();
        // Held apart because iRemaining counts the data first; EndFile() passes it on to
        // BeginSkip().
        iPadding = PaddingOf(header.Size());
        // An empty file is closed at once: the data step would take 0 bytes and Extract() would
        // never advance.
        if (iRemaining == 0)
            EndFile();
        else
            iStep = StepKind::Data;
    }

    void MakeDirectory(const std::string& path)
    {
        // mkdir makes one level only, so the parent must exist already.
        if (::mkdir(path.c_str(), 0777) != 0) {
            // Saved before the message is built, as the string work may change errno.
            const int error = errno;
            throw files::FileError(
                "failed to create directory: " + path +
                    (error == EEXIST ? std::string() : ": " + std::string(std::strerror(error))),
                error);
        }
    }

    std::int64_t WriteData(const char* data, std::int64_t length)
    {
        // Bytes beyond the entry's data are left for the next step: with 100 remaining and 600
        // offered, 100 are taken.
        const auto taken = std::min(iRemaining, length);
        iFile.Write(data, static_cast<std::size_t>(taken));
        iRemaining -= taken;
        if (iRemaining == 0)
            EndFile();
        return taken;
    }

    // The file is closed with its last byte, so a failed close is reported while the stream runs.
    void EndFile()
    {
        iFile.Close();
        BeginSkip(iPadding);
    }

    void BeginSkip(std::int64_t bytes)
    {
        // After a file of exactly 512 bytes there is nothing to skip, and the next byte belongs to
        // a header.
        iRemaining = bytes;
        iStep = bytes > 0 ? StepKind::Padding : StepKind::Header;
    }

    std::int64_t SkipPadding(std::int64_t length)
    {
        const auto taken = std::min(iRemaining, length);
        iRemaining -= taken;
        if (iRemaining == 0)
            iStep = StepKind::Header;
        return taken;
    }

    std::string iDestination;
    OutputFile iFile;
    unsigned char iBlock[Header::kBlockSize] = {};
    // Bytes of iBlock filled so far; below kBlockSize between calls, so a header cut across pieces
    // is joined here.
    std::size_t iFill = 0;
    StepKind iStep = StepKind::Header;
    std::int64_t iRemaining = 0; // data or padding bytes still to come
    std::int64_t iPadding = 0;   // padding after the current file's data
    std::int64_t iConsumed = 0;
    std::int64_t iEntries = 0;
    std::string iEntryName;
    bool iEndSeen = false;
};

Extractor::Extractor(const std::string& destination) : iState(std::make_unique<State>(destination)) {}

// Defaulted here, where State is complete, as unique_ptr needs the whole type to delete it.
Extractor::~Extractor() = default;

void Extractor::Extract(const char* data, std::int64_t length)
{
    iState->Extract(data, length);
}

void Extractor::Finish()
{
    iState->Finish();
}

bool Extractor::EndOfArchive() const
{
    return iState->EndOfArchive();
}

std::int64_t Extractor::Consumed() const
{
    return iState->Consumed();
}

std::int64_t Extractor::Entries() const
{
    return iState->Entries();
}

} // namespace tar
