/*
 * Turns an update plan into changes of the map, run by run. The plan is sorted and split into
 * runs, and all runs are checked before the first one is installed. Each run is then built from
 * the transactions that its summary databases list, executed, marked dirty, committed and, for a
 * region, verified. The check and the installation share the summary databases, which are opened
 * on first use and kept in a map, and one progress tracker spans all runs.
 */
#include "install/Installer.h"

#include "api/APIAdapter.h"
#include "api/LogFormat.h"
#include "databases/SummaryDatabase.h"
#include "install/EncryptionKeys.h"
#include "install/UpdateOperationList.h"
#include "plan/InstallOrder.h"
#include "plan/UpdatePlanWalker.h"
#include "progress/ChildProgressObserver.h"
#include "progress/ProgressObserverAdapter.h"

#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <map>
#include <memory>

namespace Veltor::Nds::Update {

namespace {

constexpr int64_t kMiB = 1048576;

// Counts and sizes from the catalog; negative ones weigh nothing, as everywhere else.
uint64_t stepWeight(const UpdateStep& step)
{
    // A partial step counts whole MiB, so 5242880 bytes weigh 5 and anything below 1048576 bytes
    // weighs 0; other steps count their operations.
    return sizeOf(step.partial ? step.dataSize / kMiB : step.numOperations);
}

uint64_t planWeight(const UpdatePlan& plan)
{
    uint64_t weight = 0;
    for (const UpdateStep& step : plan)
        weight = addSizes(weight, stepWeight(step));
    return weight;
}

// A transaction of a run and the summary that lists it.
struct RunTransaction
{
    SummaryRequest summary;
    TransactionDefinition definition;
};

// One building block of a run with the versions its transactions span.
struct RunBlock
{
    BuildingBlock block;
    // Comes from the block's first transaction and toVersion from its last, so 3 -> 4 followed by
    // 4 -> 5 is reported as 3 to 5.
    int fromVersion;
    int toVersion;
};

void logPlan(const std::vector<UpdatePlan>& runs)
{
    Log::debug() << "Update plan:";
    for (const UpdatePlan& run : runs) {
        for (const UpdateStep& s : run)
            Log::debug() << "  UR:" << s.updateRegionId << ", BB:" << s.buildingBlockId << ", "
                         << s.fromVersion << " -> " << s.toVersion;
        Log::debug() << "  --------------";
    }
}

std::string blockText(const UpdateRegion& region, const RunBlock& b)
{
    std::ostringstream text;
    text << " for " << region << " BB:" << b.block.getId() << " from version " << b.fromVersion << " to "
         << b.toVersion;
    return text.str();
}

} // namespace

// The state of one install call: observers, key material, open summaries and overall progress.
class Installer::Installation
{
public:
    Installation(Installer& installer, const UpdatePlan& plan)
        : mInstaller(installer), mObserver(installer.mConfig), mKeyProvider(installer.mConfig),
          mProgressAdapter(ProgressObserverAdapter::toUpdateObserver(installer.mConfig)),
          mKeys(mKeyProvider, installer.mProductDatabase.getEncryptionKeyIds()),
          mProgress(mProgressAdapter, planWeight(plan))
    {}

    void run(const std::vector<UpdatePlan>& runs)
    {
        // Covers the last run too, so a plan that is broken near its end is refused before the
        // first run changes a file.
        checkPlan(runs);
        for (const UpdatePlan& run : runs)
            installRun(run);
        // Sent outright, because runs without transactions and halves that were rounded down can
        // leave the tracker short of its total.
        mObserver.onUpdateProgress(100);
    }

private:
    void checkPlan(const std::vector<UpdatePlan>& runs);
    void installRun(const UpdatePlan& run);
    std::vector<RunTransaction> transactionsOf(const UpdatePlan& run, uint64_t& weight);
    SummaryDatabase& summary(const SummaryRequest& request);
    void markDirty(const UpdateRegion& region, int fromVersion, int targetVersion);
    void verifyRegion(const UpdateRegion& region, int targetVersion);

    Installer& mInstaller;
    // The declaration order matters from here: mKeys keeps a reference to mKeyProvider, and
    // mProgress is built on mProgressAdapter, so both must come after what they use.
    APIAdapter::UpdateObserver mObserver;
    APIAdapter::KeyProvider mKeyProvider;
    ProgressObserverAdapter mProgressAdapter;
    EncryptionKeys mKeys;
    ProgressTracker mProgress;
    std::map<std::string, std::unique_ptr<SummaryDatabase>> mSummaries;
};

SummaryDatabase& Installer::Installation::summary(const SummaryRequest& request)
{
    const std::string path = mInstaller.mLayout.summaryPath(request);
    // A new path gets an empty pointer here. If opening the database throws, the empty entry stays
    // and the next request for that path tries again.
    auto& open = mSummaries[path];
    if (!open)
        open = std::make_unique<SummaryDatabase>(path, request.getFromVersion(), request.getToVersion());
    return *open;
}

// Collects the run's transactions in step order and overwrites weight with the sum of the step
// weights, including steps for which the summary lists nothing. The region is taken from the first
// step, so all steps of a run must belong to the same region.
std::vector<RunTransaction> Installer::Installation::transactionsOf(const UpdatePlan& run, uint64_t& weight)
{
    std::vector<RunTransaction> transactions;
    weight = 0;
    for (const UpdateStep& step : run) {
        weight = addSizes(weight, stepWeight(step));
        const SummaryRequest request(mInstaller.mProduct, step.fromVersion, step.toVersion);
        std::vector<TransactionDefinition> definitions;
        summary(request).getTransactions(run.front().updateRegionId, step.buildingBlockId, definitions);
        for (TransactionDefinition& definition : definitions)
            transactions.push_back(RunTransaction{request, std::move(definition)});
    }
    return transactions;
}

// Takes the lower of the known and the target version, so a mark does not raise a version ahead of
// the commit. With the product at 7, the region at 5 and a target of 6, the product is recorded as
// 6 and the region as 5, both dirty.
void Installer::Installation::markDirty(const UpdateRegion& region, int fromVersion, int targetVersion)
{
    const Product& product = mInstaller.mProduct;
    const int productVersion = std::min(targetVersion, mInstaller.mRoot.getProductVersion(product).versionId);
    mInstaller.mRoot.setProductVersion(product, productVersion, true);
    Log::debug() << "Setting " << product << " to version " << productVersion << " (dirty)";
    const int regionVersion = std::min(targetVersion, fromVersion);
    mInstaller.mProductDatabase.setUpdateRegionVersion(region.getId(), regionVersion, true);
    Log::debug() << "Setting " << region << " to version " << regionVersion << " (dirty)";
}

// Does not write the target version itself: that must already be in the product database once the
// operations are committed. On a mismatch the version found is kept and its dirty mark cleared, so
// 5 (dirty) with a target of 6 becomes 5.
void Installer::Installation::verifyRegion(const UpdateRegion& region, int targetVersion)
{
    const VersionState state = mInstaller.mProductDatabase.getUpdateRegionVersion(region.getId());
    if (state.versionId == targetVersion && !state.dirty)
        return;
    Log::warning() << "Detected version mismatch for the update region " << region << ". "
                   << "Expected " << targetVersion << " but have " << state.versionId
                   << (state.dirty ? " (dirty)" : "");
    mInstaller.mProductDatabase.setUpdateRegionVersion(region.getId(), state.versionId, false);
    Log::debug() << "Setting " << region << " to version " << state.versionId;
}

// Everything that can be known to fail before a run changes anything: a broken run, a name that
// leaves its folder, a link on the way to a file.
void Installer::Installation::checkPlan(const std::vector<UpdatePlan>& runs)
{
    const FileLayout& layout = mInstaller.mLayout;
    for (const UpdatePlan& run : runs) {
        // Needs a run with at least one step, as back() has no meaning on an empty one.
        if (!run.back().isMetadata())
            throw Exception::SanityError("Update block does not end with metadata update");
        uint64_t weight = 0;
        for (const RunTransaction& transaction : transactionsOf(run, weight)) {
            layout.refuseLinks(layout.databasePath(transaction.definition.destinationUri));
            if (!transaction.definition.sourceUri.empty())
                layout.refuseLinks(
                    layout.updateFilePath(transaction.summary, transaction.definition.sourceUri));
        }
    }
}

// The operation list is local to this method, so an exception at any step destroys it, and that is
// what undoes the uncommitted operations.
void Installer::Installation::installRun(const UpdatePlan& run)
{
    const ClientConfig& config = mInstaller.mConfig;
    const int regionId = run.front().updateRegionId;
    const UpdateRegion region(mInstaller.mProduct, regionId);
    const int target = run.back().toVersion;
    const int from = mInstaller.mProductDatabase.getMaxBlockVersion(regionId);
    uint64_t weight = 0;
    const std::vector<RunTransaction> transactions = transactionsOf(run, weight);
    // Such a run ends without observer calls, version marks or progress.
    if (transactions.empty())
        return;

    Log::info() << "Started updating " << region << " from version " << from << " to " << target;
    if (regionId != kProductLevel)
        mObserver.onUpdateRegionStarted(region, from, target);

    UpdateOperationList operations(mInstaller.mLayout, mInstaller.mProduct, config.isMovePartialUpdates());
    // The Installer holds both databases open and writes the dirty marks to them between execute
    // and commit, so operations on these two files have to wait for commit.
    operations.deferDestinations(
        {mInstaller.mLayout.rootDatabasePath(), mInstaller.mProductDatabase.database().getPath()});
    std::vector<RunBlock> blocks;
    // Groups neighbouring transactions of one building block. Blocks 3, 3, 0 give i = 0 with j =
    // 2, then i = 2 with j = 3, hence two entries. The inner loop accepts at least transaction i
    // itself, so j - 1 is a valid index and the outer loop advances.
    for (std::size_t i = 0; i < transactions.size();) {
        const TransactionDefinition& first = transactions[i].definition;
        std::size_t j = i;
        for (; j < transactions.size() && transactions[j].definition.buildingBlockId == first.buildingBlockId;
             ++j)
            operations.append(transactions[j].summary, transactions[j].definition, mKeys);
        blocks.push_back({BuildingBlock(region, first.buildingBlockId), first.fromVersion,
                          transactions[j - 1].definition.toVersion});
        i = j;
    }

    // Execute and commit get one half each; an odd weight loses one unit, so 7 becomes 3 and 3.
    const uint64_t half = weight / 2;
    {
        ChildProgressObserver child(mProgress, mProgress.done(), half);
        operations.execute(child);
    }
    // The observer hears of the block starts after execute() has returned and of the finishes
    // after commit, so all starts of a run precede its first finish. Metadata blocks are only
    // logged.
    for (const RunBlock& b : blocks) {
        Log::info() << "Updates executed" << blockText(region, b);
        if (b.block.getId() != kMetadataBlock)
            mObserver.onBuildingBlockStarted(b.block, b.fromVersion, b.toVersion);
    }
    // Placed after execute, so a failure there leaves the versions unmarked, and before commit, so
    // a run cut off while committing can be recognised by its marks.
    markDirty(region, from, target);
    {
        ChildProgressObserver child(mProgress, mProgress.done(), half);
        operations.commit(child);
    }
    if (config.isDeleteAfterInstall())
        operations.cleanup();
    if (regionId != kProductLevel)
        verifyRegion(region, target);
    for (const RunBlock& b : blocks) {
        Log::info() << "Updates finalized" << blockText(region, b);
        if (b.block.getId() != kMetadataBlock)
            mObserver.onBuildingBlockFinished(b.block, b.fromVersion, b.toVersion);
    }
    Log::info() << "Finished updating " << region << " from version " << from << " to " << target;
    if (regionId != kProductLevel)
        mObserver.onUpdateRegionFinished(region, from, target);
}

// Relies on the declaration order: mLayout supplies the path for mRoot, and mRoot supplies the URI
// for mProductDatabase.
Installer::Installer(const ClientConfig& config, const Product& product)
    : mConfig(config), mLayout(config), mProduct(product), mRoot(writable(mLayout.rootDatabasePath()), false),
      mProductDatabase(product, writable(mLayout.databasePath(mRoot.getProductUri(product))), false)
{}

// May use only mLayout, since the constructor calls it before the databases exist.
std::string Installer::writable(std::string path) const
{
    mLayout.refuseLinks(path);
    return path;
}

void Installer::install(const UpdatePlan& plan, bool wholeProduct)
{
    if (!plan.empty()) {
        UpdatePlan sorted = plan;
        InstallOrder::sort(sorted);
        const std::vector<UpdatePlan> runs = InstallOrder::runs(sorted);
        if (Log::getLevel() == Log::LevelDebug)
            logPlan(runs);
        Installation(*this, sorted).run(runs);
    }
    // Records the highest block version in the product database rather than the plan's target, and
    // also does so for an empty plan. A run that throws skips this line.
    if (wholeProduct)
        mRoot.setProductVersion(mProduct, mProductDatabase.getMaxBlockVersion(), false);
}

} // namespace Veltor::Nds::Update
