#pragma once

#include <Chartfix/TInstalledPackage.h>

#include <string>
#include <vector>

namespace NChartfix::NActionsFile {

// What ACTIONS.JSON in a folder holds, as the listing job must tell it apart: a file that is not
// there has no actions; one that cannot be read, or read but not used, says nothing about the
// actions the head unit is to carry out, so nothing that the file could name may be touched.
enum class EState
{
    EMissing,
    // Read and parsed; the actions (possibly none).
    EUsable,
    // Read, but empty, too large, not parsable or of a version this engine does not know.
    EUnusable,
    // It exists but could not be read (a damaged or pulled stick).
    EUnreadable,
};

struct TContent
{
    EState state = EState::EMissing;
    std::vector<TInstalledPackage> actions;
    // Why the file is unusable or unreadable.
    std::string reason;
};

// Reads folder + "/ACTIONS.JSON"; serialised with every load, save and removal of the file.
TContent Read(const std::string& aFolder);

// Removes the temporaries that killed writes of folder + "/ACTIONS.JSON" left behind.
void RemoveLeftovers(const std::string& aFolder);

// The packages of an ACTIONS.JSON text; false, with its error line logged, when the text does
// not parse, has no version this reader understands or holds "actions" that are not an object.
bool Parse(const std::string& aJson, std::vector<TInstalledPackage>& aPackages);

} // namespace NChartfix::NActionsFile
