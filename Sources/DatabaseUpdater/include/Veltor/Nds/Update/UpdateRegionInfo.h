#pragma once

#include <Veltor/Nds/Update/UpdateRegion.h>
#include <Veltor/Nds/Update/VersionInfo.h>

#include <memory>

namespace Veltor::Nds::Update {

// An installed update region with its version and dirty mark. Copies share one body.
class ZELKO_API UpdateRegionInfo
{
public:
    UpdateRegionInfo(const UpdateRegion& updateRegion, const VersionInfo& version, bool dirty);

    const UpdateRegion& getUpdateRegion() const;
    // Shares the stored version's body.
    VersionInfo getVersion() const;
    bool isDirty() const;

private:
    struct Pimpl;
    std::shared_ptr<const Pimpl> mBody;
};

} // namespace Veltor::Nds::Update
