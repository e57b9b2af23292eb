#include "SafePath.h"

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix::NFiles {

bool IsSafeRelativeName(const std::string& aName)
{
    if (aName.empty() || aName.front() == '/')
        return false;
    if (aName.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const auto end = aName.find('/', start);
        if (aName.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

void CheckSafeRelativeName(const std::string& aName)
{
    if (!IsSafeRelativeName(aName))
        throw Veltor::Nds::Update::Exception::UpdateSourceError("Refusing unsafe resource name: " + aName);
}

std::string JoinSafe(const std::string& aFolder, const std::string& aName)
{
    CheckSafeRelativeName(aName);
    if (!aFolder.empty() && aFolder.back() == '/')
        return aFolder + aName;
    return aFolder + "/" + aName;
}

} // namespace NChartfix::NFiles
