#include "FetchFileWriter.h"

#include "FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <new>

namespace Veltor::Nds::Update {

FetchFileWriter::FetchFileWriter(const std::string& path, uint32_t bufferSize)
    : mPath(path), mPartPath(path + ".part")
{
    FileSystem::createDirectories(FileSystem::parentDirectory(mPartPath));
    // libstdc++ honours a buffer only when it is set before the file is opened.
    if (bufferSize != 0)
        allocateBuffer(bufferSize);
    mStream.open(mPartPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!mStream.is_open())
        throw Exception("Failed to create file: " + mPartPath);
}

FetchFileWriter::~FetchFileWriter()
{
    if (!mCommitted)
        discard();
}

void FetchFileWriter::allocateBuffer(uint32_t size)
{
    mBuffer.reset(new (std::nothrow) char[size]);
    if (!mBuffer) {
        Log::warning() << "Failed to allocate write buffer of " << size << " bytes, disabling buffering";
        return;
    }
    mStream.rdbuf()->pubsetbuf(mBuffer.get(), static_cast<std::streamsize>(size));
}

void FetchFileWriter::commit()
{
    mStream.flush();
    mStream.close();
    // A write error (a full disk, a file size limit) must not certify a truncated file.
    if (mStream.fail())
        throw Exception("Failed to write file: " + mPartPath);
    FileSystem::syncFile(mPartPath);
    FileSystem::moveFile(mPartPath, mPath);
    mCommitted = true;
}

void FetchFileWriter::discard()
{
    if (mStream.is_open())
        mStream.close();
    try {
        FileSystem::deleteFile(mPartPath);
    } catch (const std::exception& error) {
        Log::error() << error.what();
    }
}

} // namespace Veltor::Nds::Update
