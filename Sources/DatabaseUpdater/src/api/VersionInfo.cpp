/*
 * Keeps a version's id, name and time in a const body fixed at construction; the string getters
 * return references that last as long as that body.
 */
#include <Veltor/Nds/Update/VersionInfo.h>

namespace Veltor::Nds::Update {

struct VersionInfo::Pimpl
{
    int id;
    std::string name;
    std::string dateTime;
};

VersionInfo::VersionInfo(int id, const std::string& name, const std::string& dateTime)
    : mBody(std::make_shared<const Pimpl>(Pimpl{id, name, dateTime}))
{}

int VersionInfo::getId() const
{
    return mBody->id;
}
const std::string& VersionInfo::getName() const
{
    return mBody->name;
}
const std::string& VersionInfo::getDateTime() const
{
    return mBody->dateTime;
}

} // namespace Veltor::Nds::Update
