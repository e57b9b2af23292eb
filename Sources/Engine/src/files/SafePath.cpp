/*
 * Puts the platform's rules for outside names to work for the engine and turns each refusal into
 * an UpdateSourceError that carries the name.
 */
#include "SafePath.h"

#include <Veltor/Nds/Update/Exception.h>

#include <Platform/SafeName.h>

namespace NChartfix::NFiles {

namespace {

[[noreturn]] void Refuse(const std::string& aName)
{
    throw Veltor::Nds::Update::Exception::UpdateSourceError("Refusing unsafe resource name: " + aName);
}

} // namespace

bool IsSafeRelativeName(const std::string& aName)
{
    return Platform::IsSafeName(aName);
}

void CheckSafeRelativeName(const std::string& aName)
{
    if (!IsSafeRelativeName(aName))
        Refuse(aName);
}

std::string JoinSafe(const std::string& aFolder, const std::string& aName)
{
    std::string folder = aFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto joined = Platform::JoinBelow(folder, aName);
    // Refuse does not return, so the dereference below is reached only when the join gave a path.
    if (!joined)
        Refuse(aName);
    return *joined;
}

} // namespace NChartfix::NFiles
