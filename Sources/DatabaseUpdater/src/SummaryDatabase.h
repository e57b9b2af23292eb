#pragma once

#include "Database.h"
#include "TransactionDefinition.h"
#include "TransactionResource.h"

#include <string>
#include <vector>

namespace Veltor::Nds::Update {

// An update's summary ".NUS", opened read-only: the transactions of every region and block.
class SummaryDatabase
{
public:
    explicit SummaryDatabase(const std::string& path);

    // Both append, in table order, and never clear the vector.
    void getTransactions(int regionId, int blockId, std::vector<TransactionDefinition>& transactions);
    void getResources(int regionId, int blockId, std::vector<TransactionResource>& resources);
    // Every transaction of the summary, in table order; appends.
    void getAllTransactions(std::vector<TransactionDefinition>& transactions);

private:
    Database mDatabase;
};

} // namespace Veltor::Nds::Update
