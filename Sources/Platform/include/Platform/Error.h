#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A failed call on a file or folder, with the step that failed, the path it concerned and the
// error number the system gave: callers can tell a volume without room from every other failure.
class Error : public std::runtime_error
{
public:
    enum class Step
    {
        Create,  // a new file (a temporary) could not be made
        Open,    // an existing file or folder could not be opened
        Write,   // a write failed or wrote nothing (ENOSPC when the system gave no error)
        Sync,    // a file's or a volume's content could not be flushed to the device
        Close,   // the last write surfaced when the file was closed
        Replace, // the rename over the target failed
        Remove,  // a file could not be removed
        Other,   // a caller's own message
    };

    // what(): "cannot <verb> <path>: <the system's text>", e.g. "cannot write /s/A.tmp1_0: No space
    // left on device".
    Error(Step step, const std::string& path, int code);
    // what(): message as given.
    Error(const std::string& message, int code);

    Step GetStep() const { return iStep; }
    // The file or folder concerned (the target for Replace); empty for Other.
    const std::string& Path() const { return iPath; }
    // The errno of the failed call.
    int Code() const { return iCode; }
    // The write failed for lack of room: the volume is full (ENOSPC), the user's quota is used up
    // (EDQUOT) or the file cannot grow any larger (EFBIG, as a FAT volume's 4 GiB limit).
    bool IsLackOfRoom() const;

private:
    Step iStep;
    std::string iPath;
    int iCode;
};

} // namespace Platform
