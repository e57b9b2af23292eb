#pragma once

#include <string>

namespace NChartfix::NFiles {

// True when a relative name from outside (a catalog, a summary, a stick) stays below the folder it
// is joined to: not empty, not absolute, no backslash, no ":", no NUL and no ".." component.
bool IsSafeRelativeName(const std::string& aName);

// Throws Veltor::Nds::Update::Exception::UpdateSourceError for an unsafe name.
void CheckSafeRelativeName(const std::string& aName);

// aFolder + "/" + aName (no doubled separator when aFolder ends in "/"); throws
// Veltor::Nds::Update::Exception::UpdateSourceError for an unsafe name.
std::string JoinSafe(const std::string& aFolder, const std::string& aName);

} // namespace NChartfix::NFiles
