#pragma once

#include <string>

namespace NChartfix {

// Whether files can be created in the fetch folder: creates the folder when it is missing (its
// parent must exist), then creates and removes a probe folder "testdir" with a file in it. A probe
// folder left behind by an interrupted earlier check is removed first. Never throws; a failure is
// logged and answered false.
bool CheckDownloadLocationAvailability(const std::string& aFetchDirectoryPath);

} // namespace NChartfix
