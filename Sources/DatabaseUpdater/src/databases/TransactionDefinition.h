/*
 * Plain record in which SummaryDatabase hands out transactions; it is filled by position, so the
 * field order must follow the column order of that query.
 */
#pragma once

#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

// One row of a summary's transaction table.
struct TransactionDefinition
{
    std::string sourceUri;
    std::string checksum;
    int checksumType = 0;
    int64_t dataSize = 0;
    int numOperations = 0;
    int fromVersion = 0;
    int toVersion = 0;
    int updateRegionId = 0;
    int buildingBlockId = 0;
    std::string destinationUri;
    int transactionType = 0;
    int compressionType = 0;
};

} // namespace Veltor::Nds::Update
