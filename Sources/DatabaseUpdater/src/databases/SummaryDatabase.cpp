#include "databases/SummaryDatabase.h"

#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

namespace {

std::string blockCondition(int regionId, int blockId)
{
    return " WHERE updateRegionId = " + std::to_string(regionId) +
           " AND buildingBlockId = " + std::to_string(blockId);
}

// Table order is the order in which the installer builds its operations.
const std::string kInTableOrder = " ORDER BY rowid";

const std::string kTransactionColumns =
    "SELECT sourceUri, checksum, checksumType, dataSize, numOperations, fromVersionId, toVersionId, "
    "updateRegionId, "
    "buildingBlockId, destinationUri, transactionType, compressionType FROM transactiondefinition";

TransactionDefinition transactionOf(const Row& row)
{
    return TransactionDefinition{row.column(0).toText(),  row.column(1).toText(), row.column(2).toInt(),
                                 row.column(3).toInt64(), row.column(4).toInt(),  row.column(5).toInt(),
                                 row.column(6).toInt(),   row.column(7).toInt(),  row.column(8).toInt(),
                                 row.column(9).toText(),  row.column(10).toInt(), row.column(11).toInt()};
}

} // namespace

SummaryDatabase::SummaryDatabase(const std::string& path) : mDatabase(path, true) {}

SummaryDatabase::SummaryDatabase(const std::string& path, int fromVersion, int toVersion)
    : SummaryDatabase(path)
{
    if (!belongsTo(fromVersion, toVersion))
        throw Exception::SanityError("Summary " + path + " does not belong to the update from version " +
                                     std::to_string(fromVersion) + " to " + std::to_string(toVersion));
}

bool SummaryDatabase::belongsTo(int fromVersion, int toVersion)
{
    std::string strangers;
    mDatabase.queryText("SELECT count(*) FROM transactiondefinition WHERE fromVersionId != " +
                            std::to_string(fromVersion) + " OR toVersionId != " + std::to_string(toVersion),
                        strangers);
    return strangers == "0";
}

void SummaryDatabase::getTransactions(int regionId, int blockId,
                                      std::vector<TransactionDefinition>& transactions)
{
    mDatabase.query(kTransactionColumns + blockCondition(regionId, blockId) + kInTableOrder,
                    [&transactions](const Row& row) { transactions.push_back(transactionOf(row)); });
}

void SummaryDatabase::getAllTransactions(std::vector<TransactionDefinition>& transactions)
{
    mDatabase.query(kTransactionColumns + kInTableOrder,
                    [&transactions](const Row& row) { transactions.push_back(transactionOf(row)); });
}

void SummaryDatabase::getResources(int regionId, int blockId, std::vector<TransactionResource>& resources)
{
    mDatabase.query(
        "SELECT sourceUri, checksum, checksumType, dataSize, numOperations FROM transactiondefinition" +
            blockCondition(regionId, blockId) + kInTableOrder,
        [&resources](const Row& row) {
            resources.push_back(TransactionResource{row.column(0).toText(), row.column(1).toText(),
                                                    row.column(2).toInt(), row.column(3).toInt64(),
                                                    row.column(4).toInt()});
        });
}

} // namespace Veltor::Nds::Update
