#pragma once

#include <Veltor/Nds/Update/SummaryRequest.h>

#include <string>

namespace Veltor::Nds::Update {

// Asks the update source for one update file listed in a summary, by its file name.
class ZELKO_API ResourceRequest : public SummaryRequest
{
public:
    ResourceRequest(const Product& product, int fromVersion, int toVersion, std::string name)
        : SummaryRequest(product, fromVersion, toVersion), mName(std::move(name))
    {}

    const std::string& getName() const { return mName; }

private:
    std::string mName;
};

} // namespace Veltor::Nds::Update
