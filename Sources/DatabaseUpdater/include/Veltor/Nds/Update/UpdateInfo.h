#pragma once

#include <Veltor/Nds/Update/Export.h>

#include <cstdint>
#include <memory>

namespace Veltor::Nds::Update {

// What one planned update costs: install operations, bytes, bytes already fetched and valid,
// whether every file is fetched and valid, and whether it is a partial update.
// A default-constructed handle is empty and answers zeros and false. Copies share one body.
class ZELKO_API UpdateInfo
{
public:
    UpdateInfo() = default;
    UpdateInfo(uint64_t numOperations, uint64_t dataSize, uint64_t fetchedDataSize, bool fetched,
               bool partial);

    uint64_t getNumOperations() const;
    uint64_t getDataSize() const;
    uint64_t getFetchedDataSize() const;
    bool isFetched() const;
    bool isPartial() const;

    bool isEmpty() const { return !mBody; }

private:
    struct Pimpl;
    std::shared_ptr<const Pimpl> mBody;
};

} // namespace Veltor::Nds::Update
