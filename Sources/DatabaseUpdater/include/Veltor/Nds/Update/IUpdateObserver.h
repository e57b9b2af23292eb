#pragma once

#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

namespace Veltor::Nds::Update {

// Installation progress and events. Any operation may throw Exception::UpdateCancel to abort.
// Called on the thread that runs the Client operation, synchronously, from inside it.
class ZELKO_API IUpdateObserver
{
public:
    IUpdateObserver() = default;
    IUpdateObserver(const IUpdateObserver&) = default;
    IUpdateObserver& operator=(const IUpdateObserver&) = default;
    virtual ~IUpdateObserver();

    virtual void onUpdateProgress(int percent) = 0;
    virtual void onUpdateRegionFinished(const UpdateRegion& region, int fromVersion, int toVersion) = 0;
    virtual void onUpdateRegionFinished(const UpdateRegion& region) = 0;
    virtual void onUpdateRegionStarted(const UpdateRegion& region, int fromVersion, int toVersion) = 0;
    virtual void onBuildingBlockStarted(const BuildingBlock& block, int fromVersion, int toVersion) = 0;
    virtual void onBuildingBlockFinished(const BuildingBlock& block, int fromVersion, int toVersion) = 0;
};

} // namespace Veltor::Nds::Update
