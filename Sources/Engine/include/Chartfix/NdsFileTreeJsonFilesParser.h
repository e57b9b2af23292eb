#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/TInstalledPackage.h>

#include <string>
#include <vector>

namespace NChartfix {

// The one writer and reader of ACTIONS.JSON, the list of what the head unit is to do with each
// installed package. Keeps no state of its own; loads, saves and removals of the file are
// serialised process-wide, and a save replaces the file whole or leaves the old one.
class CHARTFIX_API NdsFileTreeJsonFilesParser
{
public:
    NdsFileTreeJsonFilesParser();
    NdsFileTreeJsonFilesParser(const NdsFileTreeJsonFilesParser&);
    ~NdsFileTreeJsonFilesParser();

    // Compact JSON for the packages; empty for none.
    std::string CreateActionsJson(const std::vector<TInstalledPackage>& aPackages);
    // Writes the text to aFolder + "/ACTIONS.JSON", or removes that file for an empty text. False
    // when the file could not be written (or removed); the old file then stays as it was.
    bool SaveActionsJson(const std::string& aFolder, const std::string& aJson);
    // The file's text; empty when it cannot be read.
    std::string LoadActionsJson(const std::string& aFolder);
    // One package per action object, in document order; empty on any error.
    std::vector<TInstalledPackage> ParseActionsJson(const std::string& aJson);
    // True when the file was removed.
    bool ClearActionsJson(const std::string& aFolder);

    // Product group, supplier, baseline, product and region id all equal.
    static bool HaveAllSameIds(const TInstalledPackage& aFirst, const TInstalledPackage& aSecond);

private:
    std::string iFileName;
};

} // namespace NChartfix
