#pragma once

#include <Veltor/Nds/Update/SummaryRequest.h>

#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

// Asks the update source for one update file listed in a summary, by its file name, with the size
// the summary gives for it (0 when unknown): a source never writes more than that.
class ZELKO_API ResourceRequest : public SummaryRequest
{
public:
    ResourceRequest(const Product& product, int fromVersion, int toVersion, std::string name,
                    uint64_t announcedSize = 0)
        : SummaryRequest(product, fromVersion, toVersion), mName(std::move(name)),
          mAnnouncedSize(announcedSize)
    {}

    const std::string& getName() const { return mName; }
    uint64_t getAnnouncedSize() const { return mAnnouncedSize; }

private:
    std::string mName;
    uint64_t mAnnouncedSize;
};

} // namespace Veltor::Nds::Update
