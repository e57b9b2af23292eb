#pragma once

#include "databases/TransactionDefinition.h"
#include "databases/TransactionResource.h"
#include "sqlite/Database.h"
#include "sqlite/DatabaseImage.h"

#include <string>
#include <vector>

namespace Veltor::Nds::Update {

// An update's summary ".NUS", opened read-only: the transactions of every region and block.
class SummaryDatabase
{
public:
    explicit SummaryDatabase(const std::string& path);
    // The summary of the update from one version to another. The catalog that signs summaries is
    // not signed itself, so a signed summary of another step could be served in its place: throws
    // Exception::SanityError when a transaction names another pair of versions.
    SummaryDatabase(const std::string& path, int fromVersion, int toVersion);
    // The same over an image of the summary (made with kImageIndexes); path names it in errors.
    SummaryDatabase(const std::string& path, const DatabaseImage& image, int fromVersion, int toVersion);

    // What an image of a summary adds, so that a question about one block or the versions reads
    // only what it asks for.
    static const std::vector<std::string> kImageIndexes;

    // True when every transaction belongs to the update from fromVersion to toVersion.
    bool belongsTo(int fromVersion, int toVersion);

    // Both append, in table order, and never clear the vector.
    void getTransactions(int regionId, int blockId, std::vector<TransactionDefinition>& transactions);
    void getResources(int regionId, int blockId, std::vector<TransactionResource>& resources);
    // Every transaction of the summary, in table order; appends.
    void getAllTransactions(std::vector<TransactionDefinition>& transactions);

private:
    void requireVersions(int fromVersion, int toVersion);

    Database mDatabase;
};

} // namespace Veltor::Nds::Update
