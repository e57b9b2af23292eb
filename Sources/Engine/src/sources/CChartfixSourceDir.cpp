/*
 * Copies one file from a local folder into the caller's stream, chunk by chunk. fetch first checks
 * the folder, then the file, then finds the length by seeking, and that length drives both the
 * loop and the progress values. Exceptions from the observer pass straight to the caller and end
 * the copy.
 */
#include "CChartfixSourceDir.h"

#include "files/FreeSpace.h"
#include "files/SafePath.h"

#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/IFetchObserver.h>

#include <boost/filesystem/operations.hpp>

#include <array>
#include <fstream>

namespace NChartfix {

using Veltor::Nds::Update::Exception;

CChartfixSourceDir::CChartfixSourceDir(const std::string& aDirectory, const std::string& aStorageDirectory)
    : CChartfixSource(aDirectory), iStorageDirectory(aStorageDirectory)
{}

CChartfixSourceDir::~CChartfixSourceDir() = default;

void CChartfixSourceDir::fetch(const std::string& aRelativePath, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixSourceDir::fetch(aUri=%s)", aRelativePath.c_str()));
    boost::system::error_code error;
    // With an error code, a failed lookup counts as no directory instead of throwing. A missing
    // folder is reported as a connection failure, a missing file as a missing resource.
    if (!boost::filesystem::is_directory(iUri, error))
        throw ConnectivityError("Map update source directory doesn't exist: " + iUri);
    const std::string file = NFiles::JoinSafe(iUri, aRelativePath);
    std::ifstream in;
    // Checked before opening because on some platforms a stream can open a directory.
    if (boost::filesystem::is_regular_file(file, error))
        in.open(file, std::ios::binary);
    if (!in.is_open())
        throw ResourceNotFoundError("Failed to open file: " + file);
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which must not reach the unsigned conversion below.
    if (length < 0 || !in)
        throw Exception::UpdateSourceError("Error during file copy: " + file);

    std::array<char, kChunkSize> chunk;
    uint64_t remaining = static_cast<uint64_t>(length);
    while (remaining > 0) {
        // For 20000 bytes the chunks are 8192, 8192 and 3616, reported as 0, 41 and 82 before the
        // final 100. An empty file skips the loop, so length is never 0 in this division.
        aObserver.onFetchProgress(static_cast<int>(100 - remaining * 100 / static_cast<uint64_t>(length)));
        const std::size_t size = remaining < kChunkSize ? static_cast<std::size_t>(remaining) : kChunkSize;
        if (!in.read(chunk.data(), static_cast<std::streamsize>(size)))
            throw Exception::UpdateSourceError("Error during file copy: " + file);
        if (!aOut.write(chunk.data(), static_cast<std::streamsize>(size)))
            ThrowWriteFailure(file, size);
        remaining -= size;
    }
    aObserver.onFetchProgress(100);
}

void CChartfixSourceDir::ThrowWriteFailure(const std::string& aFile, std::size_t aChunkLength) const
{
    // Room for the failed chunk rules out a full disk: with 4096 bytes free, a chunk of 8192 gives
    // the storage error.
    if (NFiles::AvailableSpace(iStorageDirectory) >= aChunkLength)
        throw NoWriteAccessError("Error during file copy: " + aFile);
    throw NoStorageSpaceError("Error: Out of storage space while copying: " + aFile);
}

} // namespace NChartfix
