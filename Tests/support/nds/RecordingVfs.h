#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A file-system layer that wraps SQLite's default one and is the default itself for its lifetime.
// It records the URI parameters of every main database opened and every PRAGMA sent to one, and
// can answer "PRAGMA zipvfs_journal_mode" as a compressing layer would. One at a time per process.
class RecordingVfs
{
public:
    struct OpenedDatabase
    {
        std::string path;
        std::map<std::string, std::string> parameters;
    };

    RecordingVfs();
    RecordingVfs(const RecordingVfs&) = delete;
    RecordingVfs& operator=(const RecordingVfs&) = delete;
    ~RecordingVfs();

    // The answer to "PRAGMA zipvfs_journal_mode"; empty leaves the pragma unknown (plain SQLite).
    void setZipvfsJournalMode(const std::string& mode);

    std::vector<OpenedDatabase> opened() const;
    // "name" or "name=value" of every PRAGMA, in order.
    std::vector<std::string> pragmas() const;

    struct State;

private:
    std::unique_ptr<State> mState;
};

} // namespace TestSupport
