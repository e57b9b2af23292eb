/*
 * Reads the transactions of an update summary and can refuse a summary that belongs to another
 * pair of versions. The constructors that take versions make this check before the object can be
 * used; the one with only a path leaves it to the caller, who can ask belongsTo. Queries work
 * alike on a file and on an in-memory image, where additional indexes spare them a scan of the
 * whole table.
 */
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

// transactionOf reads these columns by number, so a column added or moved here has to be changed
// there too.
const std::string kTransactionColumns =
    "SELECT sourceUri, checksum, checksumType, dataSize, numOperations, fromVersionId, toVersionId, "
    "updateRegionId, "
    "buildingBlockId, destinationUri, transactionType, compressionType FROM transactiondefinition";

// The braces fill TransactionDefinition by position: query, column numbers and field order have to
// agree. The data size is read as 64 bits, matching its field.
TransactionDefinition transactionOf(const Row& row)
{
    return TransactionDefinition{row.column(0).toText(),  row.column(1).toText(), row.column(2).toInt(),
                                 row.column(3).toInt64(), row.column(4).toInt(),  row.column(5).toInt(),
                                 row.column(6).toInt(),   row.column(7).toInt(),  row.column(8).toInt(),
                                 row.column(9).toText(),  row.column(10).toInt(), row.column(11).toInt()};
}

} // namespace

// The first index serves blockCondition, the other two the min and max lookups of belongsTo.
// SQLite keeps the rowid at the end of each index entry, so the rows of one block come out of the
// first index already in table order.
const std::vector<std::string> SummaryDatabase::kImageIndexes = {
    "CREATE INDEX zelko_transactions_by_block ON transactiondefinition (updateRegionId, buildingBlockId)",
    "CREATE INDEX zelko_transactions_by_from ON transactiondefinition (fromVersionId)",
    "CREATE INDEX zelko_transactions_by_to ON transactiondefinition (toVersionId)"};

SummaryDatabase::SummaryDatabase(const std::string& path) : mDatabase(path, true) {}

// The delegated constructor opens the file first, since the check has to query it. A mismatch
// throws out of the constructor, so no object is left that could hand out the wrong transactions.
SummaryDatabase::SummaryDatabase(const std::string& path, int fromVersion, int toVersion)
    : SummaryDatabase(path)
{
    requireVersions(fromVersion, toVersion);
}

SummaryDatabase::SummaryDatabase(const std::string& path, const DatabaseImage& image, int fromVersion,
                                 int toVersion)
    : mDatabase(path, image)
{
    requireVersions(fromVersion, toVersion);
}

void SummaryDatabase::requireVersions(int fromVersion, int toVersion)
{
    if (!belongsTo(fromVersion, toVersion))
        throw Exception::SanityError("Summary " + mDatabase.getPath() +
                                     " does not belong to the update from version " +
                                     std::to_string(fromVersion) + " to " + std::to_string(toVersion));
}

bool SummaryDatabase::belongsTo(int fromVersion, int toVersion)
{
    // A transaction belongs elsewhere when a version of it differs (NULL counts as no version).
    // Asked as the least and greatest version in each column, which an index answers at once;
    // any value of another type sorts apart from the integers and so differs as well.
    const std::string from = std::to_string(fromVersion);
    const std::string to = std::to_string(toVersion);
    // For an expected version 3, a column holding only 3 gives 3 = 3 for both min and max; a
    // single row with 2 makes min 2 and the test false. An empty table or a column of NULLs falls
    // back to the expected value and passes. Each bound is a subquery of its own because SQLite's
    // index shortcut applies to a lone min or max.
    const auto bound = [](const char* aggregate, const char* column, const std::string& expected) {
        return "coalesce((SELECT " + std::string(aggregate) + "(" + column +
               ") FROM transactiondefinition), " + expected + ") = " + expected;
    };
    std::string belongs;
    mDatabase.queryText("SELECT " + bound("min", "fromVersionId", from) + " AND " +
                            bound("max", "fromVersionId", from) + " AND " + bound("min", "toVersionId", to) +
                            " AND " + bound("max", "toVersionId", to),
                        belongs);
    // The result is read as text, and SQL's AND gives 1 only when all four bounds hold. Coalesce
    // keeps NULL out of the comparisons.
    return belongs == "1";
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
    // Selects the same rows in the same order as getTransactions, but only the columns that
    // describe the update file.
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
