#pragma once

#include <string>

namespace NChartfix::NFiles {

// Reads a small file that comes from a stick (GENERAL.JSON, ACTIONS.JSON, the fetched cache)
// whole, refusing one above the size limit so that a damaged or hostile stick cannot exhaust
// memory. Only a file that does not exist is EMissing: any other failure to open or read it (a
// damaged or pulled stick, no permission) is ECannotOpen or EReadFailed, and tells nothing about
// what the file holds.
enum class EReadResult
{
    EOk,
    EMissing,
    ECannotOpen,
    EEmpty,
    ETooLarge,
    EReadFailed,
};

// aError receives the errno of a failed open or read (0 otherwise).
EReadResult ReadStickFile(const std::string& aPath, std::string& aContent, int* aError = nullptr);

// Why a read gave no content, for a log line: the system's text or what was wrong.
std::string ReadFailureText(EReadResult aResult, int aError);

// The file exists but could not be read whole: its content is unknown.
inline bool IsUnreadable(EReadResult aResult)
{
    return aResult == EReadResult::ECannotOpen || aResult == EReadResult::EReadFailed;
}

} // namespace NChartfix::NFiles
