#pragma once

#include <Wholechart/WholechartExport.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tar {

// Unpacks a tar archive (ustar, as GNU tar --format=ustar writes it) that arrives in pieces of
// any size, writing every entry below the destination folder as soon as its bytes are there.
// Nothing is held in memory beyond one header block and a 32 KiB file buffer.
//
// Regular files and directories are extracted; an entry whose name would leave the destination
// (absolute, drive or root names, ".." components, "\" counting as "/"), a link, a device, a
// header with a bad checksum and any header that is not understood stop the extraction with an
// error. How the stream is cut into pieces never changes the outcome.
//
// Every failure is a std::runtime_error; after one the extractor must not be used again (the
// caller stops the download and removes the destination). Used from one thread at a time.
class WHOLECHART_API Extractor
{
public:
    // Creates the destination with every missing parent; fails with "failed to create
    // directory: <path>" when it exists already.
    explicit Extractor(const std::string& destination);
    // Closes the current file without reporting; call Finish() to learn whether all went well.
    ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    // Consumes length bytes (length > 0, data not null).
    void Extract(const char* data, std::int64_t length);

    // Ends the archive: fails unless every entry is complete, its file written and closed, and the
    // end-of-archive block has been seen.
    void Finish();

    // Whether the last block read was an end-of-archive (all-zero) block.
    bool EndOfArchive() const;
    // Bytes consumed since construction.
    std::int64_t Consumed() const;
    // Entries (files and directories) whose header has been read.
    std::int64_t Entries() const;

private:
    class State;
    std::unique_ptr<State> iState;
};

} // namespace tar
