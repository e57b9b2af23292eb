#pragma once

#include "DatabaseUpdate.h"
#include "EncryptionKeys.h"
#include "FileLayout.h"
#include "TransactionDefinition.h"
#include "UpdateOperation.h"

#include <Veltor/Nds/Update/Product.h>

#include <memory>
#include <vector>

namespace Veltor::Nds::Update {

// The operations of one installer run, one per destination file. Used as: append every transaction,
// execute, commit, optionally cleanup; destruction undoes whatever is not committed, in list order.
class UpdateOperationList
{
public:
    UpdateOperationList(FileLayout layout, Product product, bool movePartialUpdates);
    UpdateOperationList(const UpdateOperationList&) = delete;
    UpdateOperationList& operator=(const UpdateOperationList&) = delete;
    ~UpdateOperationList();

    // Turns a transaction into an operation, or into a part of the database update of its
    // destination, which then becomes the last operation. Leaves the list unchanged when it throws.
    void append(const TransactionDefinition& transaction, const EncryptionKeys& keys);
    // Executes every operation but the last.
    void execute(ProgressObserver& observer);
    // Executes the last operation, then commits every operation in list order.
    void commit(ProgressObserver& observer);
    void cleanup();

    const std::vector<std::unique_ptr<UpdateOperation>>& getOperations() const { return mOperations; }

private:
    using Operations = std::vector<std::unique_ptr<UpdateOperation>>;

    void appendDatabasePart(const TransactionDefinition& transaction, const EncryptionKeys& keys,
                            const std::string& destination, Operations::iterator found);
    void appendPartialUpdate(const TransactionDefinition& transaction, const std::string& destination,
                             Operations::iterator found);
    std::unique_ptr<DatabaseUpdate::Part> makePart(const TransactionDefinition& transaction) const;
    std::string sourcePathOf(const TransactionDefinition& transaction) const;
    uint64_t totalWeight() const;

    FileLayout mLayout;
    Product mProduct;
    bool mMovePartialUpdates;
    Operations mOperations;
};

} // namespace Veltor::Nds::Update
