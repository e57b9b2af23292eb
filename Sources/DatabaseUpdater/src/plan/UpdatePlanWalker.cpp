/*
 * Visits a plan summary by summary. walk() opens the catalog, sorts a copy of the steps so that
 * those with the same version pair stand together, and hands each group to walkSummary(), which
 * asks check() whether the summary may be opened. walkStep() then passes the listed files to
 * visitTransaction(), which by default goes on to visitResource(). One ProgressTracker, sized by
 * the plan's steps, is shared by all groups.
 */
#include "plan/UpdatePlanWalker.h"

#include "databases/CatalogDatabase.h"
#include "databases/SummaryDatabase.h"
#include "progress/ChildProgressObserver.h"
#include "progress/ProgressTracker.h"

#include <algorithm>

namespace Veltor::Nds::Update {

namespace {

// The version pair must be compared first: walk() finds a group as an unbroken row of equal pairs,
// and a pair split in two would have its summary checked and opened twice.
bool walkOrder(const UpdateStep& a, const UpdateStep& b)
{
    if (a.fromVersion != b.fromVersion)
        return a.fromVersion < b.fromVersion;
    if (a.toVersion != b.toVersion)
        return a.toVersion < b.toVersion;
    if (a.updateRegionId != b.updateRegionId)
        return a.updateRegionId < b.updateRegionId;
    return a.buildingBlockId < b.buildingBlockId;
}

bool samePair(const UpdateStep& a, const UpdateStep& b)
{
    return a.fromVersion == b.fromVersion && a.toVersion == b.toVersion;
}

} // namespace

void UpdatePlanWalker::walk(const Product& product, const UpdatePlan& plan, bool skipProductLevel) const
{
    walk(product, plan, NullProgressObserver::instance(), skipProductLevel);
}

void UpdatePlanWalker::walk(const Product& product, const UpdatePlan& plan, ProgressObserver& progress,
                            bool skipProductLevel) const
{
    // An empty plan opens no catalog and reports no progress, not even 100.
    if (plan.empty())
        return;
    // Opening may repair the catalog in place.
    mLayout.refuseLinks(mLayout.catalogPath(product));
    const std::unique_ptr<CatalogDatabase> catalog =
        CatalogDatabase::open(product, mLayout.catalogPath(product));

    UpdatePlan steps = plan;
    std::stable_sort(steps.begin(), steps.end(), walkOrder);
    uint64_t total = 0;
    for (const UpdateStep& step : steps)
        total = addSizes(total, sizeOf(step.dataSize));
    ProgressTracker tracker(progress, total);

    for (auto group = steps.cbegin(); group != steps.cend();) {
        // The step at group matches itself, so groupEnd lies at least one further and the loop
        // ends.
        const auto groupEnd = std::find_if(
            group, steps.cend(), [&group](const UpdateStep& step) { return !samePair(step, *group); });
        walkSummary(product, *catalog, group, groupEnd, tracker, skipProductLevel);
        group = groupEnd;
    }
    // The total comes from the plan's steps while the tracker mostly advances by the sizes in the
    // summaries, and skipped product-level files add nothing, so the tracker alone may not end at
    // 100.
    progress.onProgress(100);
}

void UpdatePlanWalker::walkSummary(const Product& product, CatalogDatabase& catalog,
                                   UpdatePlan::const_iterator begin, UpdatePlan::const_iterator end,
                                   ProgressTracker& tracker, bool skipProductLevel) const
{
    const SummaryRequest summary(product, begin->fromVersion, begin->toVersion);
    const std::string path = mLayout.summaryPath(summary);
    // A rejected summary does not stop the walk: the sizes of its steps count as done, so the
    // percentage keeps moving, and the next pair is visited.
    if (!check(summary, path, catalog.getChecksum(begin->fromVersion, begin->toVersion))) {
        for (auto step = begin; step != end; ++step)
            tracker.update(tracker.done() + sizeOf(step->dataSize));
        return;
    }
    const std::unique_ptr<SummaryDatabase> database = openSummary(summary, path);
    for (auto step = begin; step != end; ++step)
        walkStep(product, *database, *step, tracker, skipProductLevel);
}

void UpdatePlanWalker::walkStep(const Product& product, SummaryDatabase& summary, const UpdateStep& step,
                                ProgressTracker& tracker, bool skipProductLevel) const
{
    std::vector<TransactionDefinition> transactions;
    summary.getTransactions(step.updateRegionId, step.buildingBlockId, transactions);
    for (const TransactionDefinition& transaction : transactions) {
        // Without a source there is no file to visit, only its size to count.
        if (transaction.sourceUri.empty()) {
            tracker.update(tracker.done() + sizeOf(transaction.dataSize));
            continue;
        }
        // Product-level files stay out of a region's walk; other regions may still need them.
        if (skipProductLevel && step.isProductLevel())
            continue;
        const SummaryRequest summaryRequest(product, step.fromVersion, step.toVersion);
        const ResourceRequest request(product, step.fromVersion, step.toVersion, transaction.sourceUri,
                                      sizeOf(transaction.dataSize));
        // The child gets this file's share of the total. With 300 bytes done and a file of 200,
        // the tracker is set to 500 afterwards, whatever the visitor reported.
        const uint64_t offset = tracker.done();
        const uint64_t weight = sizeOf(transaction.dataSize);
        ChildProgressObserver child(tracker, offset, weight);
        // False ends only this step; walkSummary() goes on with the next one.
        if (!visitTransaction(request, mLayout.updateFilePath(summaryRequest, transaction.sourceUri),
                              transaction, child))
            return;
        tracker.update(offset + weight);
    }
}

std::unique_ptr<SummaryDatabase> UpdatePlanWalker::openSummary(const SummaryRequest& request,
                                                               const std::string& path) const
{
    return std::make_unique<SummaryDatabase>(path, request.getFromVersion(), request.getToVersion());
}

bool UpdatePlanWalker::visitTransaction(const ResourceRequest& request, const std::string& path,
                                        const TransactionDefinition& transaction,
                                        ProgressObserver& progress) const
{
    return visitResource(request, path, Signature{transaction.checksumType, transaction.checksum},
                         sizeOf(transaction.dataSize), progress);
}

} // namespace Veltor::Nds::Update
