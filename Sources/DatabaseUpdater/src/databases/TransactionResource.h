#pragma once

#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

// The update file of one summary transaction; sourceUri is empty when the transaction needs none.
struct TransactionResource
{
    std::string sourceUri;
    std::string checksum;
    int checksumType = 0;
    int64_t dataSize = 0;
    int numOperations = 0;
};

} // namespace Veltor::Nds::Update
