#pragma once

#include <string>

namespace NChartfix::NFiles {

// The engine's face of the one join of outside names (Platform/SafeName.h holds the rules): a
// relative name from outside (a catalog, a summary, a stick) is used only when it stays below the
// folder it is joined to.
bool IsSafeRelativeName(const std::string& aName);

// Throws Veltor::Nds::Update::Exception::UpdateSourceError("Refusing unsafe resource name: <name>")
// for an unsafe name.
void CheckSafeRelativeName(const std::string& aName);

// aFolder + "/" + the name in normal form; throws as CheckSafeRelativeName, also for a name that
// names the folder itself.
std::string JoinSafe(const std::string& aFolder, const std::string& aName);

} // namespace NChartfix::NFiles
