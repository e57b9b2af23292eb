/*
 * Carries the figures of an update question in one const body set at construction, and reads as
 * zero, not fetched and not partial when there is no body.
 */
#include <Veltor/Nds/Update/UpdateInfo.h>

namespace Veltor::Nds::Update {

struct UpdateInfo::Pimpl
{
    uint64_t numOperations;
    uint64_t dataSize;
    uint64_t fetchedDataSize;
    bool fetched;
    bool partial;
};

UpdateInfo::UpdateInfo(uint64_t numOperations, uint64_t dataSize, uint64_t fetchedDataSize, bool fetched,
                       bool partial)
    : mBody(std::make_shared<const Pimpl>(Pimpl{numOperations, dataSize, fetchedDataSize, fetched, partial}))
{}

uint64_t UpdateInfo::getNumOperations() const
{
    // The body may be absent, so each getter tests it before use; callers can read an object that
    // was not filled yet.
    return mBody ? mBody->numOperations : 0;
}
uint64_t UpdateInfo::getDataSize() const
{
    return mBody ? mBody->dataSize : 0;
}
uint64_t UpdateInfo::getFetchedDataSize() const
{
    return mBody ? mBody->fetchedDataSize : 0;
}
bool UpdateInfo::isFetched() const
{
    return mBody && mBody->fetched;
}
bool UpdateInfo::isPartial() const
{
    return mBody && mBody->partial;
}

} // namespace Veltor::Nds::Update
