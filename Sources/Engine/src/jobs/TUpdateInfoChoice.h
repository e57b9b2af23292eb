#pragma once

#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/VersionInfo.h>

namespace NChartfix {

// The update information of one transition as a filtering strategy hands it on. An empty
// information (isEmpty) means the transition was not measured.
struct TUpdateInfoChoice
{
    Veltor::Nds::Update::UpdateInfo updateInfo;
    // Obtained from an update client with forced partial updates.
    bool forcePartial = false;
};

// One offered transition.
struct TVersionUpdateInfo
{
    Veltor::Nds::Update::VersionInfo fromVersion;
    Veltor::Nds::Update::VersionInfo toVersion;
    Veltor::Nds::Update::UpdateInfo updateInfo;
    bool forcePartial;
};

} // namespace NChartfix
