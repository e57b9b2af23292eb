/*
 * Takes the steps of an update plan in version order and hands the resources they list to
 * visitResource, which a derived class supplies along with check. Steps with the same version pair
 * form a group, because one summary file serves one pair. For each group the summary must pass
 * check before it is opened as a database and asked for the resources of each step. A group whose
 * summary does not pass is skipped, yet its data size still counts as done.
 */
#include "UpdatePlanWalker.h"

#include "CatalogDatabase.h"
#include "ChildProgressObserver.h"
#include "ProgressTracker.h"
#include "SummaryDatabase.h"

#include <algorithm>

namespace Veltor::Nds::Update {

namespace {

// Versions come first, so that steps of one pair end up side by side; the grouping in walk relies
// on that. Steps 2-3, 1-2, 2-3 become 1-2, 2-3, 2-3 and open two summaries, not three.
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
    // An empty plan ends here, before the catalog is opened and without any progress report.
    if (plan.empty())
        return;
    CatalogDatabase catalog(product, mLayout.catalogPath(product));

    UpdatePlan steps = plan;
    std::stable_sort(steps.begin(), steps.end(), walkOrder);
    uint64_t total = 0;
    for (const UpdateStep& step : steps)
        total += sizeOf(step.dataSize);
    ProgressTracker tracker(progress, total);

    for (auto group = steps.begin(); group != steps.end();) {
        const auto groupEnd = std::find_if(
            group, steps.end(), [&group](const UpdateStep& step) { return !samePair(step, *group); });
        const SummaryRequest summary(product, group->fromVersion, group->toVersion);
        const Signature summarySignature = catalog.getChecksum(group->fromVersion, group->toVersion);
        // For the retriever this call is also what brings the summary to disk, so it has to come
        // before SummaryDatabase opens the path.
        if (!check(summary, mLayout.summaryPath(summary), summarySignature)) {
            for (auto step = group; step != groupEnd; ++step)
                tracker.update(tracker.done() + sizeOf(step->dataSize));
            group = groupEnd;
            continue;
        }
        SummaryDatabase database(mLayout.summaryPath(summary));
        for (auto step = group; step != groupEnd; ++step) {
            std::vector<TransactionResource> resources;
            database.getResources(step->updateRegionId, step->buildingBlockId, resources);
            for (const TransactionResource& resource : resources) {
                // Without a source URI there is nothing to visit, but the size still counts
                // towards the total.
                if (resource.sourceUri.empty()) {
                    tracker.update(tracker.done() + sizeOf(resource.dataSize));
                    continue;
                }
                if (skipProductLevel && step->updateRegionId == -1)
                    continue;
                const ResourceRequest request(product, step->fromVersion, step->toVersion,
                                              resource.sourceUri);
                // Read before the visit, so the end position does not depend on what the child
                // reports meanwhile: with 300 done and a weight of 200, the tracker ends at 500.
                const uint64_t offset = tracker.done();
                const uint64_t weight = sizeOf(resource.dataSize);
                ChildProgressObserver child(tracker, offset, weight);
                if (!visitResource(request, mLayout.resourcePath(request),
                                   Signature{resource.checksumType, resource.checksum}, weight, child))
                    break;
                tracker.update(offset + weight);
            }
        }
        group = groupEnd;
    }
    progress.onProgress(100);
}

} // namespace Veltor::Nds::Update
