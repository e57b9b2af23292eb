#pragma once

#include <string>

namespace Veltor::Nds::Update {

// The texts of an installed region in one language.
struct UpdateRegionTexts
{
    std::string mapDataReleaseDate;
    std::string regionName;
    std::string versionName;
    std::string creationDateTime;
};

} // namespace Veltor::Nds::Update
