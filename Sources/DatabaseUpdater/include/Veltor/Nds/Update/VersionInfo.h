#pragma once

#include <Veltor/Nds/Update/Export.h>

#include <memory>
#include <string>

namespace Veltor::Nds::Update {

// A map version: id, name and creation date-time. Copies share one body.
class ZELKO_API VersionInfo
{
public:
    VersionInfo(int id, const std::string& name, const std::string& dateTime);

    int getId() const;
    const std::string& getName() const;
    const std::string& getDateTime() const;

private:
    struct Pimpl;
    std::shared_ptr<const Pimpl> mBody;
};

} // namespace Veltor::Nds::Update
