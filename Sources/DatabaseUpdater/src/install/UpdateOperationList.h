#pragma once

#include "databases/TransactionDefinition.h"
#include "files/FileLayout.h"
#include "install/DatabaseUpdate.h"
#include "install/EncryptionKeys.h"
#include "install/UpdateOperation.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/SummaryRequest.h>

#include <memory>
#include <set>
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

    // Turns a transaction of a summary into an operation, or into a part of the database update of
    // its destination, which then becomes the last operation. Its update file lies in the summary's
    // folder. Leaves the list unchanged when it throws.
    void append(const SummaryRequest& summary, const TransactionDefinition& transaction,
                const EncryptionKeys& keys);
    // The same for the summary of the transaction's own versions.
    void append(const TransactionDefinition& transaction, const EncryptionKeys& keys);
    // Operations on these files are executed in the commit phase, like the last one. The installer
    // names its own databases here: it writes its dirty marks into them between the two phases,
    // which an operation holding their write lock since the execute phase would block.
    void deferDestinations(std::set<std::string> destinations) { mDeferred = std::move(destinations); }
    // Executes every operation but the last and the deferred ones.
    void execute(ProgressObserver& observer);
    // Executes the deferred operations and the last one, then commits every operation in list order.
    void commit(ProgressObserver& observer);
    void cleanup();

    const std::vector<std::unique_ptr<UpdateOperation>>& getOperations() const { return mOperations; }

private:
    using Operations = std::vector<std::unique_ptr<UpdateOperation>>;

    void appendDatabasePart(const TransactionDefinition& transaction, const std::string& source,
                            const EncryptionKeys& keys, const std::string& destination,
                            Operations::iterator found);
    void appendPartialUpdate(const TransactionDefinition& transaction, const std::string& source,
                             const std::string& destination, Operations::iterator found);
    static std::unique_ptr<DatabaseUpdate::Part> makePart(const TransactionDefinition& transaction,
                                                          const std::string& source);
    uint64_t totalWeight() const;
    bool isDeferred(std::size_t index) const;
    uint64_t deferredWeight() const;

    FileLayout mLayout;
    Product mProduct;
    bool mMovePartialUpdates;
    Operations mOperations;
    std::set<std::string> mDeferred;
};

} // namespace Veltor::Nds::Update
