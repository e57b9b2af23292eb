/*
 * Tests a fetch folder by really creating a folder and a file in it, since the outcome of a real
 * attempt covers permissions and read-only volumes alike. The probe reports a problem either as
 * text or as a file-system exception, and the public function turns both into a log entry and
 * false.
 */
#include "DownloadLocation.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

namespace NChartfix {

namespace {

namespace fs = boost::filesystem;

// The reason the folder cannot be used, or empty. File-system errors throw.
std::string ProbeFetchDirectory(const fs::path& aFetchDirectory)
{
    if (!fs::is_directory(aFetchDirectory))
        fs::create_directory(aFetchDirectory);
    const fs::path probe = aFetchDirectory / "testdir";
    // Without this, a leftover probe folder would make create_directory return false and a usable
    // folder would be reported as unusable.
    fs::remove_all(probe);
    std::string error;
    if (fs::create_directory(probe)) {
        const fs::path file = probe / "testfile.txt";
        {
            // A stream that fails to open does not throw, so the exists test below detects it. The
            // inner scope closes the file before it is removed.
            fs::ofstream out(file, std::ios::binary);
            out << "ABCD";
        }
        boost::system::error_code statusError;
        if (!fs::exists(file, statusError) || statusError)
            error = "Could not create a file within fetch folder: " + probe.string();
    } else {
        error = "Could not create directory in fetch folder: " + aFetchDirectory.string();
    }
    // Skipped when an exception leaves the function; the next check then clears the remains.
    fs::remove_all(probe);
    return error;
}

} // namespace

bool CheckDownloadLocationAvailability(const std::string& aFetchDirectoryPath)
{
    std::string error;
    try {
        error = ProbeFetchDirectory(aFetchDirectoryPath);
    } catch (const fs::filesystem_error& exception) {
        error = std::string("Failed to verify availability of fetch folder. Error: ") + exception.what();
    }
    if (error.empty())
        return true;
    ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
        "CheckDownloadLocationAvailability: Map updates download directory is not available (%s)",
        aFetchDirectoryPath.c_str()));
    ChartfixLog::LogError("CheckDownloadLocationAvailability: " + error);
    return false;
}

} // namespace NChartfix
