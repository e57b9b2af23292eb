/*
 * Bundles a region, its version and a dirty flag in one const body; the getters dereference it
 * untested, so they need an object that has one.
 */
#include <Veltor/Nds/Update/UpdateRegionInfo.h>

namespace Veltor::Nds::Update {

struct UpdateRegionInfo::Pimpl
{
    UpdateRegion region;
    VersionInfo version;
    bool dirty;
};

UpdateRegionInfo::UpdateRegionInfo(const UpdateRegion& updateRegion, const VersionInfo& version, bool dirty)
    : mBody(std::make_shared<const Pimpl>(Pimpl{updateRegion, version, dirty}))
{}

const UpdateRegion& UpdateRegionInfo::getUpdateRegion() const
{
    // Refers into the body, so the reference lasts as long as the body does.
    return mBody->region;
}
VersionInfo UpdateRegionInfo::getVersion() const
{
    return mBody->version;
}
bool UpdateRegionInfo::isDirty() const
{
    return mBody->dirty;
}

} // namespace Veltor::Nds::Update
