/*
 * Builds an ordered list of file operations from transactions and drives it through execute,
 * commit and cleanup. A destination has one operation at most: incremental parts for the same
 * database are gathered in one DatabaseUpdate, while a partial update accepts no other change of
 * its file. The last operation and those with a destination in mDeferred are skipped by execute()
 * and executed at the start of commit(). Appending has to be finished before execute(), because
 * both the deferral and the progress totals depend on the complete list.
 */
#include "install/UpdateOperationList.h"

#include "formats/IncrementalUpdateNup.h"
#include "formats/IncrementalUpdateSql.h"
#include "formats/IncrementalUpdateSxz.h"
#include "install/PartialUpdateCopy.h"
#include "install/PartialUpdateDelete.h"
#include "install/PartialUpdateMove.h"
#include "plan/UpdatePlanWalker.h"
#include "progress/ChildProgressObserver.h"

#include <Veltor/Nds/Update/Exception.h>

#include <algorithm>

namespace Veltor::Nds::Update {

namespace {

constexpr int kPartialUpdate = 0;
constexpr int kNupPackage = 1;
constexpr int kSqlFile = 2;
constexpr int kUncompressed = 0;
constexpr int kXzCompressed = 1;

} // namespace

UpdateOperationList::UpdateOperationList(FileLayout layout, Product product, bool movePartialUpdates)
    : mLayout(std::move(layout)), mProduct(std::move(product)), mMovePartialUpdates(movePartialUpdates)
{}

UpdateOperationList::~UpdateOperationList()
{
    // Undo in list order, which the vector's own destruction does not promise.
    for (auto& operation : mOperations)
        operation.reset();
}

void UpdateOperationList::append(const TransactionDefinition& transaction, const EncryptionKeys& keys)
{
    // The transaction's own versions select the summary, and with it the place where the update
    // file is looked up.
    append(SummaryRequest(mProduct, transaction.fromVersion, transaction.toVersion), transaction, keys);
}

void UpdateOperationList::append(const SummaryRequest& summary, const TransactionDefinition& transaction,
                                 const EncryptionKeys& keys)
{
    const std::string destination = mLayout.databasePath(transaction.destinationUri);
    const std::string source = transaction.sourceUri.empty()
                                   ? std::string()
                                   : mLayout.updateFilePath(summary, transaction.sourceUri);
    // The iterator is valid only until the list grows, so the helpers use it before they add an
    // operation.
    const auto found = std::find_if(mOperations.begin(), mOperations.end(), [&](const auto& operation) {
        return operation->getDestinationPath() == destination;
    });
    if (transaction.transactionType == kPartialUpdate)
        appendPartialUpdate(transaction, source, destination, found);
    else
        appendDatabasePart(transaction, source, keys, destination, found);
}

void UpdateOperationList::appendDatabasePart(const TransactionDefinition& transaction,
                                             const std::string& source, const EncryptionKeys& keys,
                                             const std::string& destination, Operations::iterator found)
{
    DatabaseUpdate* update = nullptr;
    if (found != mOperations.end()) {
        // The cast gives null for a partial update of the same file, which cannot take further
        // parts.
        update = dynamic_cast<DatabaseUpdate*>(found->get());
        if (!update)
            throw Exception::SanityError("Trying to append SQL update statements to non database update of " +
                                         destination);
    }
    // Made before the list is touched, so an unsupported type or compression leaves the list as it
    // was.
    auto part = makePart(transaction, source);
    // Rotating keeps the order of the others: a new part for A turns A, B, C into B, C, A. The
    // update pointer refers to the operation and not to its slot, so it stays valid.
    if (update) {
        // The database that received the latest part is always the last operation.
        std::rotate(found, found + 1, mOperations.end());
    } else {
        // The block and key id come from the first transaction for this destination; later parts
        // are added without changing them.
        const BuildingBlock block(UpdateRegion(mProduct, transaction.updateRegionId),
                                  transaction.buildingBlockId);
        auto created = std::make_unique<DatabaseUpdate>(destination, block, keys.keyIdOf(destination),
                                                        keys.getKeyProvider());
        update = created.get();
        mOperations.push_back(std::move(created));
    }
    update->addPart(std::move(part));
}

void UpdateOperationList::appendPartialUpdate(const TransactionDefinition& transaction,
                                              const std::string& source, const std::string& destination,
                                              Operations::iterator found)
{
    if (found != mOperations.end())
        throw Exception::SanityError("Trying to apply partial update on previously modified file " +
                                     destination);
    std::unique_ptr<UpdateOperation> operation;
    if (transaction.sourceUri.empty())
        operation = std::make_unique<PartialUpdateDelete>(destination);
    else if (mMovePartialUpdates)
        operation = std::make_unique<PartialUpdateMove>(destination, source);
    else
        operation = std::make_unique<PartialUpdateCopy>(destination, source);
    mOperations.push_back(std::move(operation));
}

// The compression type matters only for SQL files; a package is accepted whatever it says.
std::unique_ptr<DatabaseUpdate::Part> UpdateOperationList::makePart(const TransactionDefinition& transaction,
                                                                    const std::string& source)
{
    const uint64_t numOperations = sizeOf(transaction.numOperations);
    if (transaction.transactionType == kNupPackage)
        return std::make_unique<IncrementalUpdateNup>(source, numOperations);
    if (transaction.transactionType != kSqlFile)
        throw Exception::SanityError("Unsupported transaction type");
    if (transaction.compressionType == kUncompressed)
        return std::make_unique<IncrementalUpdateSql>(source, numOperations);
    if (transaction.compressionType == kXzCompressed)
        return std::make_unique<IncrementalUpdateSxz>(source, numOperations);
    throw Exception::SanityError("Unsupported compression type");
}

// The last operation is deferred whatever its destination, so with a single operation in the list
// execute() runs nothing and commit() does all the work.
bool UpdateOperationList::isDeferred(std::size_t index) const
{
    return index + 1 == mOperations.size() || mDeferred.count(mOperations[index]->getDestinationPath()) != 0;
}

uint64_t UpdateOperationList::deferredWeight() const
{
    uint64_t weight = 0;
    for (std::size_t i = 0; i < mOperations.size(); ++i)
        weight += isDeferred(i) ? mOperations[i]->weight() : 0;
    return weight;
}

void UpdateOperationList::execute(ProgressObserver& observer)
{
    if (mOperations.empty())
        return;
    // Counts just the operations executed here: weights 4, 3 and 2 with only the last one deferred
    // give 9 - 2 = 7.
    ProgressTracker tracker(observer, totalWeight() - deferredWeight());
    for (std::size_t i = 0; i < mOperations.size(); ++i) {
        if (isDeferred(i))
            continue;
        UpdateOperation& operation = *mOperations[i];
        ChildProgressObserver child(tracker, tracker.done(), operation.weight());
        operation.execute(child);
    }
}

void UpdateOperationList::commit(ProgressObserver& observer)
{
    if (mOperations.empty())
        return;
    // Deferred operations count twice, once for executing and once for committing: weights 4, 3
    // and 2 with only the last one deferred give 9 + 2 = 11.
    ProgressTracker tracker(observer, totalWeight() + deferredWeight());
    // All deferred operations are executed before the first commit, so a failure in one of them
    // comes while no operation of the list is committed yet.
    for (std::size_t i = 0; i < mOperations.size(); ++i) {
        if (!isDeferred(i))
            continue;
        UpdateOperation& operation = *mOperations[i];
        ChildProgressObserver child(tracker, tracker.done(), operation.weight());
        operation.execute(child);
    }
    // Commits in list order, which puts the database that received the latest part at the end if
    // the last append was such a part. When a commit throws, the operations before it stay
    // committed.
    for (const auto& operation : mOperations) {
        operation->commit();
        tracker.update(tracker.done() + operation->weight());
    }
}

// Belongs after commit(), since a deferred copy reads its fetched file only there.
void UpdateOperationList::cleanup()
{
    for (const auto& operation : mOperations)
        operation->cleanup();
}

uint64_t UpdateOperationList::totalWeight() const
{
    uint64_t sum = 0;
    for (const auto& operation : mOperations)
        sum += operation->weight();
    return sum;
}

} // namespace Veltor::Nds::Update
