#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace Veltor::Nds::Update {

// Writes a fetched file under its final name followed by ".part" and moves it into place only
// when every byte reached the disk. A writer destroyed before that removes the ".part" file, so
// an interrupted or failed fetch leaves the final file as it was.
class FetchFileWriter
{
public:
    // Creates the folders above the file. bufferSize 0 keeps the stream's own buffering.
    FetchFileWriter(const std::string& path, uint32_t bufferSize);
    FetchFileWriter(const FetchFileWriter&) = delete;
    FetchFileWriter& operator=(const FetchFileWriter&) = delete;
    ~FetchFileWriter();

    std::ostream& stream() { return mStream; }
    const std::string& partPath() const { return mPartPath; }

    // Flushes, closes and syncs the ".part" file and renames it over the final path. Throws
    // Exception when a write failed (a full disk), leaving the final file untouched.
    void commit();

private:
    void allocateBuffer(uint32_t size);
    void discard();

    std::string mPath;
    std::string mPartPath;
    std::unique_ptr<char[]> mBuffer;
    std::ofstream mStream;
    bool mCommitted = false;
};

} // namespace Veltor::Nds::Update
