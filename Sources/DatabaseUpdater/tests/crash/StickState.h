#pragma once

#include <map>
#include <string>
#include <vector>

namespace CrashTest {

// What a copy of a stick holds, as the checks of the crash test see it. Opening a database here
// may roll back a hot journal: use it on a copy of a killed stick, never on the stick itself.
class StickState
{
public:
    // root holds device/ (the map root) and fetch/ (the fetch folder).
    explicit StickState(std::string root) : mRoot(std::move(root)) {}

    std::string device() const { return mRoot + "/device"; }
    std::string fetch() const { return mRoot + "/fetch"; }

    // The SQLite databases below both folders (".part" files and journals aside) that fail
    // "PRAGMA integrity_check", each with its answer.
    std::vector<std::string> damagedDatabases() const;
    // One text for everything of a region: its road rows, its rows in the product database and,
    // for region 2, whether the file its 2 -> 3 update deletes is there.
    std::string region(int regionId) const;
    bool isRegionDirty(int regionId) const;
    // Relative path -> content below a folder (journals aside): each database as its
    // "sqlite3 .sha3sum" when databasesByContent is set, every other file as its bytes.
    std::map<std::string, std::string> contentOf(const std::string& folder, bool databasesByContent) const;

private:
    std::string mRoot;
};

// Every file below a folder, relative, in sorted order.
std::vector<std::string> filesBelow(const std::string& folder);
bool isDatabase(const std::string& path);

} // namespace CrashTest
