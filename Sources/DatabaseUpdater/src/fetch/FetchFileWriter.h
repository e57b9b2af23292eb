#pragma once

#include "files/TemporaryFile.h"
#include "verify/SignatureValidator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

// The stream into which the update source writes a fetched file. The bytes go to the file's
// ".part" file and, as they are written, into the check of the signature the file must carry; the
// file replaces the final one only when every byte reached the disk and every check passed. A
// writer destroyed before that removes the ".part" file, so an interrupted, failed or refused
// fetch leaves the earlier file as it was.
class FetchFileWriter
{
public:
    // A check of the complete ".part" file before it replaces the final one; throws to refuse it.
    using Acceptance = std::function<void(const std::string& partPath)>;

    // Creates the folders above the file. bufferSize 0 keeps a default buffer. verification: the
    // signature check of the bytes; none for a file that carries no signature (the catalog).
    FetchFileWriter(const std::string& path, uint32_t bufferSize,
                    std::unique_ptr<SignatureValidator::Verification> verification);
    FetchFileWriter(const FetchFileWriter&) = delete;
    FetchFileWriter& operator=(const FetchFileWriter&) = delete;
    ~FetchFileWriter();

    std::ostream& stream() { return mStream; }
    const std::string& partPath() const { return mFile.partPath(); }

    // Flushes and syncs the ".part" file, checks its signature and lets accept() look at it, then
    // renames it over the final path. Throws Exception "Failed writing file: " when a write failed
    // (a full disk) and "Fetched file failed signature validation: " when the bytes are not the
    // signed ones.
    void commit(const Acceptance& accept = Acceptance());

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(TemporaryFile& file, SignatureValidator::Verification* verification, uint32_t size);
        // The first write error, empty while there was none.
        const std::string& error() const { return mError; }

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        bool drain();

        TemporaryFile& mFile;
        SignatureValidator::Verification* mVerification;
        std::unique_ptr<char[]> mStorage;
        std::string mError;
    };

    TemporaryFile mFile;
    std::unique_ptr<SignatureValidator::Verification> mVerification;
    Buffer mBuffer;
    std::ostream mStream;
};

} // namespace Veltor::Nds::Update
