/*
 * Gives the source of a download a stream whose bytes are buffered, fed to an optional signature
 * verification and written to a temporary file. Errors on the way are remembered instead of thrown
 * into the stream, and come out in commit. The file is published only there, after the flush, the
 * signature and the caller's own check have succeeded.
 */
#include "fetch/FetchFileWriter.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <new>

namespace Veltor::Nds::Update {

namespace {

// The buffer of a writer configured without one.
constexpr uint32_t kDefaultBufferSize = 8192;

} // namespace

FetchFileWriter::Buffer::Buffer(TemporaryFile& file, SignatureValidator::Verification* verification,
                                uint32_t size)
    : mFile(file), mVerification(verification)
{
    if (size != 0) {
        // The non-throwing new lets a configured size that cannot be had fall back to the default
        // below; if that fails too, the exception leaves the constructor.
        mStorage.reset(new (std::nothrow) char[size]);
        if (!mStorage)
            Log::warning() << "Failed to allocate write buffer of " << size << " bytes, disabling buffering";
    }
    if (!mStorage) {
        size = kDefaultBufferSize;
        mStorage.reset(new char[size]);
    }
    setp(mStorage.get(), mStorage.get() + size);
}

bool FetchFileWriter::Buffer::drain()
{
    // Counted before setp, which moves the write position back to the start.
    const auto count = static_cast<std::size_t>(pptr() - pbase());
    setp(pbase(), epptr());
    // After a first error further bytes are dropped, so the first message is the one kept.
    if (count == 0 || !mError.empty())
        return mError.empty();
    try {
        if (mVerification)
            mVerification->update(pbase(), count);
        mFile.write(pbase(), count);
    } catch (const std::exception& error) {
        // The update source may ignore the stream's state; commit() reports the error.
        mError = error.what();
    }
    return mError.empty();
}

FetchFileWriter::Buffer::int_type FetchFileWriter::Buffer::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    // The drained buffer has room for at least one character, so sputc stores it without coming
    // back here.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    // Returning eof would mean failure, so a successful call made with eof has to return another
    // value.
    return traits_type::not_eof(c);
}

int FetchFileWriter::Buffer::sync()
{
    return drain() ? 0 : -1;
}

FetchFileWriter::FetchFileWriter(const std::string& path, uint32_t bufferSize,
                                 std::unique_ptr<SignatureValidator::Verification> verification)
    : mFile(path), mVerification(std::move(verification)), mBuffer(mFile, mVerification.get(), bufferSize),
      mStream(&mBuffer)
{
    mFile.create();
}

FetchFileWriter::~FetchFileWriter() = default;

void FetchFileWriter::commit(const Acceptance& accept)
{
    // The last bytes may still sit in the buffer; they have to reach the verification before
    // verify is asked.
    mStream.flush();
    if (!mBuffer.error().empty())
        throw Exception(mBuffer.error());
    if (mStream.fail())
        throw Exception("Failed writing file: " + mFile.partPath());
    if (mVerification && !mVerification->verify()) {
        Log::error() << "Fetched file failed signature validation: " << mFile.path();
        throw Exception("Fetched file failed signature validation: " + mFile.path());
    }
    // The caller sees the complete, verified file under its temporary path and can prevent
    // publishing by throwing.
    if (accept)
        accept(mFile.partPath());
    mFile.publish();
}

} // namespace Veltor::Nds::Update
